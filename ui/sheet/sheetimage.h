// The month sheet as the window shows it: composed from the model's ages
// once per month, size and device pixel ratio, and kept for every repaint
// until one of them changes.
#pragma once

#include <QImage>
#include <QSize>

#include "model/monthmodel.h"
#include "sheet/monthsheet.h"

namespace quendar {

class SheetImage {
public:
    // Whether the kept image shows model's month, as it is computed now, at
    // size and ratio.
    bool holds(const MonthModel& model, QSize size, qreal ratio) const;
    // Composes the model's month with pictures (the turned ones for a
    // southern place) unless it is held.  The image is null when the month's
    // ages failed: the sheet is left blank then.  Throws what the
    // composition throws; nothing is kept then.
    const QImage& update(const MonthModel& model, const PictureSheets& pictures, QSize size, qreal ratio);
    const QImage& image() const { return image_; }

private:
    QImage image_;
    quint64 generation_ = 0;
    QSize size_;
    qreal ratio_ = 0;
    bool composed_ = false;
};

}  // namespace quendar
