// The two window components of the compatibility layer (docs/compatibility.md)
// on which the sheet is written: PaintBox, a widget drawn by a handler, and
// PictureImage, the hidden holder of the picture sheets.
#pragma once

#include <QImage>
#include <QPainter>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

#include "monthsheet.h"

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

// The hidden holder of the picture sheets.
class PictureImage : public QWidget {
    Q_OBJECT
public:
    PictureImage(QWidget* parent, PictureSheets sheets);
    const PictureSheets& Picture() const { return sheets_; }
    // The same pictures, each turned for the southern sky; made when first
    // asked for.
    const PictureSheets& Turned() const;

private:
    PictureSheets sheets_;
    mutable std::optional<PictureSheets> turned_;
};

}  // namespace quendar
