// The two window components of the compatibility layer (docs/compatibility.md)
// on which the sheet is written: PaintBox, a widget drawn by a handler, and
// PictureImage, the holder of the picture sheets.
#pragma once

#include <QImage>
#include <QPainter>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QWidget>

#include <array>
#include <functional>
#include <optional>

#include "sheet/monthsheet.h"

namespace quendar {

// A widget whose content is drawn by a handler: in its paint event it calls
// OnPaint, which draws through Draw.
class PaintBox : public QWidget {
    Q_OBJECT
public:
    explicit PaintBox(QWidget* parent);

    std::function<void(QObject* sender)> OnPaint;
    // Text of the tooltip at a point; empty for none.
    std::function<QString(QPoint)> OnToolTip;

    // Draws picture with its top-left corner at (x, y).  Inside OnPaint it
    // paints at once.  Elsewhere the box keeps its own copy (QImage shares
    // the pixels, so this is cheap) and shows it, whole, at the paint event
    // that update() schedules, without calling OnPaint for it; a null
    // picture leaves the box blank.
    void Draw(int x, int y, const QImage& picture);
    // Inside OnPaint: draws the keyboard focus ring inside cell, over what is
    // drawn already, in two colours that stand out on black and on the light
    // Moon: a 2-pixel amber frame one pixel inside the cell's edge, and a
    // black line inside that.  Does nothing outside OnPaint.
    void DrawFocusRing(const QRect& cell);

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;

private:
    struct Placed {
        QImage picture;
        QPoint at;
    };
    QPainter* painter_ = nullptr;   // during OnPaint
    std::optional<Placed> pending_;  // a Draw from outside a paint event
};

// The holder of the picture sheets, a plain value: loaded from the program's
// resources (or by the given loader, for tests), the 1x sheet at once, the 2x
// sheet and the sheets turned for the southern sky when first asked for (a
// window at 1x in the north never decodes more than the 1x sheet).  Throws
// what the loader throws (load_picture_sheet: std::runtime_error), at
// construction for the 1x sheet, and when a sheet is first asked for.
class PictureImage {
public:
    using Loader = std::function<QImage(int scale)>;
    explicit PictureImage(Loader load = load_picture_sheet);
    // Both sheets.
    const PictureSheets& Picture() const;
    // What a sheet or a mark at the device pixel ratio needs: the 1x sheet,
    // and the 2x sheet for ratios above 1 (null otherwise); turned for the
    // southern sky or not.
    PictureSheets ForRatio(qreal device_pixel_ratio, bool turned) const;

private:
    const QImage& sheet(int scale, bool turned) const;

    Loader load_;
    // [turned][scale - 1]
    mutable std::array<std::array<QImage, 2>, 2> sheets_;
    mutable std::optional<PictureSheets> both_;
};

}  // namespace quendar
