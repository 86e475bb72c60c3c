// The canvas of the compatibility layer (docs/compatibility.md), hence the
// classic names of its operations (Rectangle, TextOut, CopyRect).
//
// The canvas is a small drawing layer over QPainter with the semantics the
// month sheet is laid out for: integer pixel geometry, one-pixel outlines
// that lie inside the rectangle, text placed by the top-left corner of its
// character cell, and pictures copied pixel for pixel.
//
// All coordinates are logical pixels.  A bitmap made with a device pixel
// ratio above 1 keeps the logical geometry and simply has more device pixels
// per logical pixel, so lines, text and pictures stay sharp.
#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPaintDevice>
#include <QPainter>
#include <QRect>
#include <QString>

namespace quendar {

// A new bitmap of width x height logical pixels at the given device pixel
// ratio, white all over.
QImage new_bitmap(int width, int height, qreal device_pixel_ratio = 1.0);

class Canvas {
public:
    enum class BrushStyle { Solid, Clear };

    // Draws on target for the lifetime of the canvas (for a widget: only
    // inside its paint event).  The initial state is a solid white brush, a
    // black pen and black text.
    explicit Canvas(QPaintDevice& target);
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    QColor brush_color{Qt::white};
    BrushStyle brush_style = BrushStyle::Solid;
    QColor pen_color{Qt::black};
    QColor font_color{Qt::black};

    void set_font(const QFont& font);

    // Outlines columns x1 and x2 - 1 and rows y1 and y2 - 1 in the pen colour
    // and fills the inside with the brush (unless the brush is clear).
    // Column x2 and row y2 are not touched.
    void Rectangle(int x1, int y1, int x2, int y2);

    // Draws text with the top-left corner of its character cell at (x, y) in
    // the font colour.  With a solid brush the cell behind the text is filled
    // first; with a clear brush nothing but the glyphs is drawn.
    void TextOut(int x, int y, const QString& text);

    // Advance width of text in the current font, in logical pixels.
    int TextWidth(const QString& text) const;

    // Copies the source rectangle of picture into dest.  Both rectangles are
    // in logical pixels; the source is read at the picture's own device pixel
    // ratio, so equal logical sizes at equal ratios copy pixel for pixel.
    void CopyRect(const QRect& dest, const QImage& picture, const QRect& source);

private:
    QPainter painter_;
};

}  // namespace quendar
