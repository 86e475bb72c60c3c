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
// The marks of a ratio are made by make(), never when they are drawn.
class QuarterMarks {
public:
    static constexpr int mark_size = 16;

    QuarterMarks() = default;
    // sheets(ratio) gives the picture sheets that ratio needs: the 1x sheet
    // for 1, the 2x sheet besides for 2.
    explicit QuarterMarks(std::function<PictureSheets(qreal ratio)> sheets);

    // Makes the marks of the ratio's scale unless they are made: decodes,
    // turns and cuts the pictures.  Throws what sheets throws; nothing is
    // kept of a failure.
    void make(qreal device_pixel_ratio);
    // The mark of the ratio's scale, or, where only the other scale's are
    // made, that one (drawn at mark_size all the same); a null image before
    // any make().
    const QImage& at(Quarter quarter, qreal device_pixel_ratio) const;

private:
    std::function<PictureSheets(qreal)> sheets_;
    std::array<std::array<QImage, 4>, 2> marks_;  // [ratio above 1][quarter]
};

// One entry of the line: mark, short text; sized to fit them.
class PhaseEntry : public QWidget {
    Q_OBJECT
public:
    // note: an eclipse at the phase, ringed round its mark and named in the
    // full text.
    PhaseEntry(QWidget* parent, const QuarterMarks& marks, const LocalPhase& phase, const PhaseNote& note = {});

    const QString& text() const { return text_; }
    // The tooltip: the phase's date, time and eclipse in full.
    const QString& full_text() const { return full_text_; }
    QSize sizeHint() const override;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    const QuarterMarks& marks_;
    Quarter quarter_;
    PhaseNote::Eclipse eclipse_;
    QString text_;
    QString full_text_;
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

    // The marks the entries show: turned for the southern sky, or not.  The
    // marks of the line's device pixel ratio are made here, with the phases
    // and when the window moves to another screen, so that a paint only
    // draws them.
    void set_marks(QuarterMarks marks);
    const QuarterMarks& marks() const { return marks_; }

signals:
    // The marks could not be made (the picture sheets failed to load): the
    // entries draw their texts without them.  Once per set of marks.
    void failed(const QString& message);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void make_marks();

    QuarterMarks marks_;
    bool screen_watched_ = false;
    bool mark_failure_reported_ = false;
};

}  // namespace quendar
