// What assistive technologies (screen readers, through AT-SPI on Linux) see
// of the window beyond Qt's own controls: the month sheet as a list named by
// the month's title whose items are its days, each named with the day's
// tooltip text as it reads aloud (spoken_text in germantexts.h), and the
// phase line as a list of its entries.
//
// The sheet is a list, not a table.  A day's name already says its weekday
// and date ("Mittwoch, 16. Dezember 2026, ..."), so the row and column that
// a reader adds to a table cell tell nothing new.  Orca (43, Debian 12)
// reads, by default, a whole row of a table whenever a cell takes the focus,
// and the cell's coordinates: seven three-line day texts for every step of
// the arrow keys, where the list reads the one day.  A table would also need
// the empty cells before the 1st and after the last day.  The picked day is
// the list's selected item, and while the sheet has the focus, its focused
// one: moving it sends a focus event, so that the reader reads the new day.
//
// Each month is a list of its own, the one child of the sheet's widget (an
// unnamed container, which readers pass over), and each of its days an
// object of its own.  A reader reads an object that takes the focus, and
// the list around it when that list is not the one of the object that had
// the focus before; it does not read an object again that already has the
// focus, whatever its new name.  So when PageDown in the focused sheet goes
// from the 16th of one month to the 16th of the next, Orca reads the new
// month's title and then the new day, once, as when Tab enters the sheet.
// The lists of the last months shown stay valid (out of the tree) for a
// while, so that the reader can still ask the day it leaves where it was.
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

// Makes sheet, the widget that shows the month sheet, accessible: the list
// of its month is named with its accessibleName() (the window keeps the
// month's title there), the list's items are the days that cells describes.
// To be called before anything asks for the sheet's interface, right after
// the sheet is made.
void make_sheet_accessible(QWidget* sheet, SheetCells cells);

// Tells assistive technologies that the sheet shows another month (a new
// list with its days), or the same month computed anew (its days' names
// have changed).  Cheap when no assistive technology listens.
void sheet_cells_changed(QWidget* sheet);

// The picked day moved, within the month or to another: it is the sheet's
// selected day, and, while the sheet has the focus, the focused one, which
// a reader then reads.  To be called after sheet_cells_changed for a new
// month.  Cheap when no assistive technology listens.
void sheet_day_picked(QWidget* sheet);

// The sheet took the focus: names its picked day as focused.
void sheet_day_focused(QWidget* sheet);

// Every event that the window sends to assistive technologies about the
// sheet, its days and its announcements goes to observer first, and is sent
// as if one listened (for tests: Qt delivers nothing while no assistive
// technology is active, as on the offscreen platform).  An empty observer
// ends it.
void observe_accessibility_events(std::function<void(QAccessibleEvent*)> observer);

namespace detail {
// Whether an assistive technology or the tests' observer listens.
bool accessibility_listened();
// Sends event to assistive technologies and to the observer.
void notify_accessibility(QAccessibleEvent& event);
// Tells the observer alone of an event that Qt sends itself.
void tell_observer(QAccessibleEvent& event);
}  // namespace detail

}  // namespace quendar
