#include "sheet/canvas.h"

#include <QFontMetrics>
#include <cmath>

namespace quendar {

QImage new_bitmap(int width, int height, qreal device_pixel_ratio) {
    const int device_width = static_cast<int>(std::lround(width * device_pixel_ratio));
    const int device_height = static_cast<int>(std::lround(height * device_pixel_ratio));
    QImage bitmap(device_width, device_height, QImage::Format_RGB32);
    bitmap.setDevicePixelRatio(device_pixel_ratio);
    bitmap.fill(Qt::white);
    return bitmap;
}

Canvas::Canvas(QPaintDevice& target) : painter_(&target) {
    // Pictures are copied at their own size except at fractional ratios,
    // where the 2x sheet has to be scaled down.
    painter_.setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter_.setBackgroundMode(Qt::TransparentMode);
}

void Canvas::set_font(const QFont& font) {
    painter_.setFont(font);
}

void Canvas::Rectangle(int x1, int y1, int x2, int y2) {
    if (x2 <= x1 || y2 <= y1) return;
    // Filled rectangles on whole logical pixels: no antialiasing, no pen
    // geometry, and at any device pixel ratio the outline stays one logical
    // pixel on the inner edge of the rectangle.
    const int width = x2 - x1, height = y2 - y1;
    if (brush_style == BrushStyle::Solid && width > 2 && height > 2)
        painter_.fillRect(QRect(x1 + 1, y1 + 1, width - 2, height - 2), brush_color);
    painter_.fillRect(QRect(x1, y1, width, 1), pen_color);
    painter_.fillRect(QRect(x1, y2 - 1, width, 1), pen_color);
    painter_.fillRect(QRect(x1, y1, 1, height), pen_color);
    painter_.fillRect(QRect(x2 - 1, y1, 1, height), pen_color);
}

void Canvas::TextOut(int x, int y, const QString& text) {
    const QFontMetrics metrics = painter_.fontMetrics();
    if (brush_style == BrushStyle::Solid)
        painter_.fillRect(QRect(x, y, metrics.horizontalAdvance(text), metrics.height()), brush_color);
    painter_.setPen(font_color);
    painter_.drawText(QPoint(x, y + metrics.ascent()), text);
}

int Canvas::TextWidth(const QString& text) const {
    return painter_.fontMetrics().horizontalAdvance(text);
}

void Canvas::CopyRect(const QRect& dest, const QImage& picture, const QRect& source) {
    const qreal ratio = picture.devicePixelRatio();
    const QRectF device_source(source.left() * ratio, source.top() * ratio, source.width() * ratio,
                               source.height() * ratio);
    painter_.drawImage(QRectF(dest), picture, device_source);
}

}  // namespace quendar
