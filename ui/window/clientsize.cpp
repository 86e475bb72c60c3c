#include "window/clientsize.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPoint>
#include <QWidget>

#include <algorithm>

namespace quendar {

namespace {

// Moves the window's child widgets so that the client area of their layout
// lies in the middle of the window.
class CentredClient : public QObject {
public:
    CentredClient(QWidget* window, QSize size) : QObject(window), window_(window), size_(size) {
        window->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == window_ && event->type() == QEvent::Resize) centre();
        return false;
    }

private:
    void centre() {
        const QSize window = window_->size();
        const QPoint offset(std::max(0, (window.width() - size_.width()) / 2),
                            std::max(0, (window.height() - size_.height()) / 2));
        const QPoint by = offset - offset_;
        if (by.isNull()) return;
        offset_ = offset;
        for (QObject* child : window_->children()) {
            auto* widget = qobject_cast<QWidget*>(child);
            if (widget && !widget->isWindow()) widget->move(widget->pos() + by);
        }
    }

    QWidget* window_;
    QSize size_;
    QPoint offset_;  // of the children from where their layout puts them
};

bool on_wayland() { return QGuiApplication::platformName().startsWith(QLatin1String("wayland")); }

}  // namespace

void fix_client_size(QWidget* window, QSize size) {
    if (on_wayland()) {
        window->setMinimumSize(size);
        window->resize(size);
    } else {
        window->setFixedSize(size);
    }
    new CentredClient(window, size);
}

}  // namespace quendar
