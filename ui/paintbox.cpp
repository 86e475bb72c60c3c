#include "paintbox.h"

#include <QEvent>
#include <QHelpEvent>
#include <QPaintEvent>
#include <QToolTip>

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
            QToolTip::showText(help->globalPos(), text, this);
        }
        return true;
    }
    return QWidget::event(event);
}

PictureImage::PictureImage(QWidget* parent, PictureSheets sheets)
    : QWidget(parent), sheets_(std::move(sheets)) {}

const PictureSheets& PictureImage::Turned() const {
    if (!turned_) turned_ = turned_pictures(sheets_);
    return *turned_;
}

}  // namespace quendar
