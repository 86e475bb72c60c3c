// The line in the bottom panel that lists the shown month's principal
// phases: for each a small photograph of its phase, its day and its clock
// time.  Each entry carries its full text as tooltip and accessible name.
#pragma once

#include <QImage>
#include <QList>
#include <QString>
#include <QWidget>

#include <array>
#include <vector>

#include "germantexts.h"
#include "monthphases.h"

namespace quendar {

// The marks of the four quarters: pictures 0, 7, 14 and 21 of the 2x
// picture sheet, cut round to their discs (transparent outside) and reduced
// to mark_size logical pixels, at device pixel ratios 1 and 2.
struct QuarterMarks {
    static constexpr int mark_size = 16;
    std::array<QImage, 4> normal, large;

    const QImage& at(Quarter quarter, qreal device_pixel_ratio) const;
};
QuarterMarks make_quarter_marks(const QImage& large_sheet);

// One entry of the line: mark, short text; sized to fit them.
class PhaseEntry : public QWidget {
    Q_OBJECT
public:
    PhaseEntry(QWidget* parent, const QuarterMarks& marks, const LocalPhase& phase);

    const QString& text() const { return text_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const QuarterMarks& marks_;
    Quarter quarter_;
    QString text_;
};

class PhaseLine : public QWidget {
    Q_OBJECT
public:
    PhaseLine(QWidget* parent, QuarterMarks marks);

    // Shows phases, in their order, from the left; an empty list empties the
    // line.  month_title ("Dezember 2026") goes into the accessible name.
    void set_phases(const QString& month_title, const std::vector<LocalPhase>& phases);

    QList<PhaseEntry*> entries() const;

    // The marks the entries show: turned for the southern sky, or not.
    void set_marks(QuarterMarks marks);
    const QuarterMarks& marks() const { return marks_; }

private:
    QuarterMarks marks_;
};

}  // namespace quendar
