#include "accessibility/announcement.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include "accessibility/sheetaccessible.h"
#include "place/place.h"

namespace quendar {

namespace {

// How long an announcement stays in the tree: far longer than a reader
// takes to ask for the text of a notification it has been told of, even on
// a busy machine.
constexpr int announcement_lifetime_ms = 10000;

// One announcement: a notification without a size, never seen on the
// screen, named with the text; a child of the window.
class Announcement : public QWidget {
    Q_OBJECT
public:
    Announcement(QWidget* window, const QString& text) : QWidget(window) {
        setFocusPolicy(Qt::NoFocus);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setGeometry(0, 0, 0, 0);
        hide();
        setAccessibleName(text);
    }
};

// What the window has announced: the pending text, the announcement shown,
// and the month it last showed.  A child of the window.
class Announcements : public QObject {
    Q_OBJECT
public:
    explicit Announcements(QWidget* window) : QObject(window), window_(window) {
        window->installEventFilter(this);
        pending_.setSingleShot(true);
        pending_.setInterval(0);
        connect(&pending_, &QTimer::timeout, this, [this] { show_now(text_); });
    }

    static Announcements* of(QWidget* window) {
        auto* found = window->findChild<Announcements*>(QString(), Qt::FindDirectChildrenOnly);
        return found ? found : new Announcements(window);
    }

    void send_later(const QString& text) {
        text_ = text;
        waits_for_window_ = false;
        if (!pending_.isActive()) pending_.start();
    }

    // Once the window is active (again): a dialog that has just closed
    // leaves it to the window system to activate the window, and a reader
    // then reads the window and its focused widget, which would come
    // before or after the text depending on how busy the machine is.
    void send_when_active(const QString& text) {
        if (window_->isActiveWindow()) return send_later(text);
        pending_.stop();
        text_ = text;
        waits_for_window_ = true;
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == window_ && event->type() == QEvent::WindowActivate && waits_for_window_)
            send_later(text_);
        return false;
    }

    void show_now(const QString& text) {
        withdraw();
        shown_ = new Announcement(window_, text);
        // Qt tells assistive technologies that it shows (ObjectShow,
        // AT-SPI's "showing"), which Orca reads for a notification.
        shown_->show();
        QAccessibleEvent event(shown_.data(), QAccessible::ObjectShow);
        detail::tell_observer(event);
        QTimer::singleShot(announcement_lifetime_ms, shown_.data(), [this, shown = shown_] {
            if (shown == shown_) withdraw();
        });
    }

    // Takes back the announcement shown and the one about to be.
    void withdraw() {
        pending_.stop();
        waits_for_window_ = false;
        // Deleted now: the tree no longer holds it, nor its text.
        delete shown_.data();
        shown_.clear();
    }

    QString month;  // the title of the month the window last showed

private:
    QWidget* window_;
    QPointer<Announcement> shown_;
    QTimer pending_;
    QString text_;
    bool waits_for_window_ = false;  // text_ is shown once the window is active
};

}  // namespace

void announce(QWidget* window, const QString& text) { Announcements::of(window)->send_later(text); }

void announce_month(QWidget* window, const QString& title, const QString& text, bool sheet_reads_it) {
    Announcements* announcements = Announcements::of(window);
    if (announcements->month == title) return;
    announcements->month = title;
    announcements->withdraw();
    if (sheet_reads_it || !window->isActiveWindow()) return;
    announcements->send_later(text);
}

void announce_place(QWidget* window, const std::optional<Place>& place, const QString& zone_id) {
    // After the dialog "Ort": once the window is active again, so that
    // Orca reads the window and its focused widget first, then this (over
    // the end of what it reads of the focused widget).
    Announcements::of(window)->send_when_active(
        place ? QStringLiteral("Ort: %1").arg(place->label.isEmpty() ? place->name : place->label)
              : QStringLiteral("Kein Ort: die Zeiten sind die der Zeitzone %1.").arg(zone_id));
}

QAccessibleInterface* announcement_accessible(QWidget* widget) {
    if (!qobject_cast<Announcement*>(widget)) return nullptr;
    return new QAccessibleWidget(widget, QAccessible::Notification);
}

}  // namespace quendar

#include "announcement.moc"
