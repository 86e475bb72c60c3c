// The line in the bottom panel that lists the shown month's principal
// phases: for each a small photograph of its phase, its day and its clock
// time.  Each entry carries its full text as tooltip and accessible name.
#pragma once

#include <QImage>
#include <QList>
#include <QString>
#include <QWidget>

#include <array>
#include <functional>
#include <vector>

#include "model/germantexts.h"
#include "model/monthevents.h"
#include "model/skytexts.h"
#include "sheet/monthsheet.h"

namespace quendar {

// The marks of the four quarters: pictures 0, 7, 14 and 21, cut round to
// their discs (transparent outside) and reduced to mark_size logical pixels,
// at device pixel ratios 1 and 2, each from the picture sheet of its scale.
// The marks of a ratio are made when first asked for.
class QuarterMarks {
public:
    static constexpr int mark_size = 16;

    QuarterMarks() = default;
    // sheets(ratio) gives the picture sheets that ratio needs: the 1x sheet
    // for 1, the 2x sheet besides for 2.
    explicit QuarterMarks(std::function<PictureSheets(qreal ratio)> sheets);

    const QImage& at(Quarter quarter, qreal device_pixel_ratio) const;

private:
    std::function<PictureSheets(qreal)> sheets_;
    mutable std::array<std::array<QImage, 4>, 2> marks_;  // [ratio above 1][quarter]
};
// The marks of sheets, both given.
QuarterMarks make_quarter_marks(const PictureSheets& sheets);

// One entry of the line: mark, short text; sized to fit them.
class PhaseEntry : public QWidget {
    Q_OBJECT
public:
    // note: an eclipse at the phase, ringed round its mark and named in the
    // full text.
    PhaseEntry(QWidget* parent, const QuarterMarks& marks, const LocalPhase& phase, const PhaseNote& note = {});

    const QString& text() const { return text_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const QuarterMarks& marks_;
    Quarter quarter_;
    PhaseNote::Eclipse eclipse_;
    QString text_;
};

class PhaseLine : public QWidget {
    Q_OBJECT
public:
    PhaseLine(QWidget* parent, QuarterMarks marks);

    // Shows phases, in their order, from the left; an empty list empties the
    // line.  month_title ("Dezember 2026") goes into the accessible name.
    // notes, if given, holds one note for each phase.
    void set_phases(const QString& month_title, const std::vector<LocalPhase>& phases,
                    const std::vector<PhaseNote>& notes = {});

    QList<PhaseEntry*> entries() const;

    // The marks the entries show: turned for the southern sky, or not.
    void set_marks(QuarterMarks marks);
    const QuarterMarks& marks() const { return marks_; }

    // An entry could not get its mark (the picture sheets failed to load):
    // it draws its text without one, and the line reports the error once per
    // set of marks.
    void mark_failed(const QString& message);

signals:
    void failed(const QString& message);

private:
    QuarterMarks marks_;
    bool mark_failure_reported_ = false;
};

}  // namespace quendar
