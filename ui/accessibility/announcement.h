// What the window tells a screen reader without moving the focus: a new
// month shown, a place picked.
//
// Qt 6.4, Debian 12's, has no announcement event (QAccessibleAnnouncementEvent
// came with 6.8) and cannot mark a live region; its AT-SPI bridge sends a
// changed name or description as a reference to the object, not as the
// text, which Orca 43 does not speak.  Orca does speak a notification that
// is shown: each announcement is a notification of its own, a child of the
// window without a size (never seen), named with the text and shown.  It is
// taken back (removed from the tree) when the next announcement comes, when
// the window shows another month, and after a while, so that no
// notification with a stale text stays for a reader to find.
#pragma once

#include <QString>

#include <optional>

class QAccessibleInterface;
class QWidget;

namespace quendar {

struct Place;

// Tells a reader text, once the events queued now have been handled
// (several calls in the meantime tell the last text once).
void announce(QWidget* window, const QString& text);

// The window shows the month titled title, described by text (its title and
// principal phases).  Another month than the one shown before is announced,
// unless the sheet reads it (the focused sheet reads the new month's title
// and the new day) or the window is not the active one (at start, where the
// picker, described by the same text, has the focus); the same month again
// (computed for another place) is not.  Any announcement of the month
// before is taken back.
void announce_month(QWidget* window, const QString& title, const QString& text, bool sheet_reads_it);

// Confirms the place the window now shows: "Ort: Wien, Österreich", or
// that there is none and the times are those of zone_id.
void announce_place(QWidget* window, const std::optional<Place>& place, const QString& zone_id);

// The interface of an announcement's widget, or null for any other widget
// (for the accessibility factory).
QAccessibleInterface* announcement_accessible(QWidget* widget);

}  // namespace quendar
