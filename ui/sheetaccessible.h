// What assistive technologies (screen readers, through AT-SPI on Linux) see
// of the window beyond Qt's own controls: the month sheet as a list named by
// the month's title whose items are its days, each named with the day's
// tooltip text, and the phase line as a list of its entries.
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

// Every event that the window sends to assistive technologies about the
// sheet and its days goes to observer first, and is sent as if one listened
// (for tests: Qt delivers nothing while no assistive technology is active,
// as on the offscreen platform).  An empty observer ends it.
void observe_accessibility_events(std::function<void(QAccessibleEvent*)> observer);

}  // namespace quendar
