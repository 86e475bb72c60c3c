// What assistive technologies (screen readers, through AT-SPI on Linux) see
// of the window beyond Qt's own controls: the month sheet as a list named by
// the month's title whose items are its days, each named with the day's
// tooltip text, and the phase line as a list of its entries.
//
// The sheet is a list, not a table.  A day's name already says its weekday
// and date ("Mittwoch, 16. Dezember 2026 ..."), so the row and column that a
// reader adds to a table cell tell nothing new.  Orca (43, Debian 12) reads,
// by default, a whole row of a table whenever a cell takes the focus, and
// the cell's coordinates: seven three-line day texts for every step of the
// arrow keys, where the list reads the one day.  A table would also need
// the empty cells before the 1st and after the last day.  The picked day is the list's selected item, and while the sheet
// has the focus, its focused one: moving it sends a focus event, so that
// the reader reads the new day.
#pragma once

#include <QRect>
#include <QString>
#include <QWidget>

#include <functional>

class QAccessibleEvent;

namespace quendar {

// What the sheet shows, as its window knows it.
struct SheetCells {
    std::function<int()> count;            // days on the sheet; 0 while it shows none
    std::function<QRect(int day)> rect;    // cell of day 1..count(), in the sheet's coordinates
    std::function<QString(int day)> text;  // the day's tooltip text
    std::function<int()> picked;           // the picked day 1..count(); 0 for none
};

// Installs the factory of these interfaces (once; later calls do nothing).
// Qt asks for a widget's interface once and keeps it, as soon as an
// assistive technology listens even while the widget is being built: so
// this has to come before the widgets are made.
void install_accessibility_factory();

// Makes sheet, the widget that shows the month sheet, accessible: its name is
// its accessibleName() (the window keeps the month's title there), its
// children are the days that cells describes.  To be called before anything
// asks for the sheet's interface, right after the sheet is made.
void make_sheet_accessible(QWidget* sheet, SheetCells cells);

// Tells assistive technologies that the sheet shows another month: the days'
// names have changed, and days may have come or gone.  Cheap when no
// assistive technology listens.
void sheet_cells_changed(QWidget* sheet);

// The picked day moved, within the month or to another: it is the sheet's
// selected day, and, while the sheet has the focus, the focused one, which
// a reader then reads.  To be called after sheet_cells_changed for a new
// month.  Cheap when no assistive technology listens.
void sheet_day_picked(QWidget* sheet);

// The sheet took the focus: names its picked day as focused.
void sheet_day_focused(QWidget* sheet);

// Tells a reader text, once the events queued now have been handled
// (several calls in the meantime tell the last text once).  Qt 6.4, Debian 12's, has no announcement
// event (QAccessibleAnnouncementEvent came with 6.8) and cannot mark a live
// region; its AT-SPI bridge sends a changed name or description as a
// reference to the object, not as the text, which Orca 43 does not speak.
// Orca does speak a notification that is shown: the text is the name of a
// notification of window, without a size (never seen), shown anew for each
// text.
void announce(QWidget* window, const QString& text);

// Every event that the window sends to assistive technologies about the
// sheet and its days goes to observer first, and is sent as if one listened
// (for tests: Qt delivers nothing while no assistive technology is active,
// as on the offscreen platform).  An empty observer ends it.
void observe_accessibility_events(std::function<void(QAccessibleEvent*)> observer);

}  // namespace quendar
