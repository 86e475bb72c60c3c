#include "window/compat/paintbox.h"

#include <QEvent>
#include <QHelpEvent>
#include <QPaintEvent>
#include <QToolTip>

#include "sheet/tooltips.h"

namespace quendar {

PaintBox::PaintBox(QWidget* parent) : QWidget(parent) {
    setFocusPolicy(Qt::NoFocus);
}

void PaintBox::Draw(int x, int y, const QImage& picture) {
    if (painter_) {
        painter_->drawImage(QPoint(x, y), picture);
        return;
    }
    pending_ = Placed{picture, QPoint(x, y)};
    update();
}

void PaintBox::DrawFocusRing(const QRect& cell) {
    if (!painter_) return;
    static const QColor ring(255, 196, 0), edge(0, 0, 0);
    // The cell's left and top edges are grid lines; so are the pixels just
    // past its right and bottom (SheetGeometry::cell).
    const QRect inside = cell.adjusted(1, 1, -1, -1);
    painter_->save();
    painter_->setRenderHint(QPainter::Antialiasing, false);
    painter_->setPen(Qt::NoPen);
    const auto frame = [&](const QRect& outer, int width, const QColor& colour) {
        const QRect inner = outer.adjusted(width, width, -width, -width);
        painter_->setBrush(colour);
        painter_->drawRect(QRect(outer.left(), outer.top(), outer.width(), width));
        painter_->drawRect(QRect(outer.left(), inner.bottom() + 1, outer.width(), width));
        painter_->drawRect(QRect(outer.left(), inner.top(), width, inner.height()));
        painter_->drawRect(QRect(inner.right() + 1, inner.top(), width, inner.height()));
    };
    const QRect amber = inside.adjusted(1, 1, -1, -1);
    frame(amber, 2, ring);
    frame(amber.adjusted(2, 2, -2, -2), 1, edge);
    painter_->restore();
}

void PaintBox::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (pending_) {
        // update() marked the whole box, so this event repaints all of it:
        // the kept picture reaches the screen in one piece.
        const Placed placed = std::move(*pending_);
        pending_.reset();
        if (!placed.picture.isNull()) painter.drawImage(placed.at, placed.picture);
        return;
    }
    if (!OnPaint) return;
    painter_ = &painter;
    // The handler guards itself; reset the painter whatever happens.
    struct Reset {
        QPainter*& p;
        ~Reset() { p = nullptr; }
    } reset{painter_};
    OnPaint(this);
}

bool PaintBox::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const QString text = OnToolTip ? OnToolTip(help->pos()) : QString();
        if (text.isEmpty()) {
            QToolTip::hideText();
            event->ignore();
        } else {
            show_tooltip(this, help->globalPos(), text);
        }
        return true;
    }
    return QWidget::event(event);
}

PictureImage::PictureImage(Loader load) : load_(std::move(load)) {
    sheets_[0][0] = load_(1);
}

const QImage& PictureImage::sheet(int scale, bool turned) const {
    QImage& kept = sheets_[turned][scale - 1];
    if (kept.isNull()) kept = turned ? turned_pictures(sheet(scale, false), scale) : load_(scale);
    return kept;
}

const PictureSheets& PictureImage::Picture() const {
    if (!both_) both_ = PictureSheets{sheet(1, false), sheet(2, false)};
    return *both_;
}

PictureSheets PictureImage::ForRatio(qreal device_pixel_ratio, bool turned) const {
    return PictureSheets{sheet(1, turned), device_pixel_ratio > 1 ? sheet(2, turned) : QImage()};
}

}  // namespace quendar
