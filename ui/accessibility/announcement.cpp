#include "accessibility/announcement.h"

#include <QAccessible>
#include <QAccessibleWidget>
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
        if (!pending_.isActive()) pending_.start();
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
};

}  // namespace

void announce(QWidget* window, const QString& text) { Announcements::of(window)->send_later(text); }

void withdraw_announcement(QWidget* window) { Announcements::of(window)->withdraw(); }

void announce_month(QWidget* window, const QString& title, const QString& text, bool sheet_reads_it) {
    Announcements* announcements = Announcements::of(window);
    if (announcements->month == title) return;
    announcements->month = title;
    announcements->withdraw();
    if (sheet_reads_it || !window->isActiveWindow()) return;
    announcements->send_later(text);
}

void announce_place(QWidget* window, const std::optional<Place>& place, const QString& zone_id) {
    // After the dialog "Ort": Qt has activated the window again and named
    // its focused widget by now, so Orca reads the window, then this over
    // the end of it.
    Announcements::of(window)->send_later(
        place ? QStringLiteral("Ort: %1").arg(place->label.isEmpty() ? place->name : place->label)
              : QStringLiteral("Kein Ort: die Zeiten sind die der Zeitzone %1.").arg(zone_id));
}

QAccessibleInterface* announcement_accessible(QWidget* widget) {
    if (!qobject_cast<Announcement*>(widget)) return nullptr;
    return new QAccessibleWidget(widget, QAccessible::Notification);
}

}  // namespace quendar

#include "announcement.moc"
