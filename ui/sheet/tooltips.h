// Tooltips that show their text as it is and stay inside the window.
//
// Text from files and from the user (a place's label, a file name) reaches
// tooltips; Qt renders a tooltip as rich text whenever its first line looks
// like HTML (Qt::mightBeRichText), so such text is escaped first.
//
// Qt places a tooltip below right of the pointer and keeps it on the screen
// as far as it knows the window's place there.  On X11 it knows it; a
// Wayland client does not (the compositor places the window), and Qt 6.4
// then keeps a tooltip near a window's right edge inside a screen that it
// takes to start at the window's corner: the tooltip, a popup placed
// relative to the window, runs off the real screen.  So the tooltips here
// are kept inside the window itself, which holds them on the screen on both
// wherever the window lies on it.
#pragma once

#include <QPoint>
#include <QRect>
#include <QString>

class QWidget;

namespace quendar {

// text as Qt shows it literally: unchanged where Qt would show it as plain
// text anyway, else escaped into a paragraph that keeps its line breaks and
// spaces.
QString plain_tooltip(const QString& text);

// Where a tooltip of text, asked for at global_pos over widget, goes so that
// it lies inside widget's window: global_pos, moved left and up as far as
// needed (the position Qt's QToolTip::showText takes, which puts the tooltip
// a little below right of it).
QPoint tooltip_position(const QWidget* widget, QPoint global_pos, const QString& text);

// Shows text (plain_tooltip) as widget's tooltip inside its window, while
// the pointer stays in rect (widget coordinates; as QToolTip::showText
// without one if empty).
void show_tooltip(QWidget* widget, QPoint global_pos, const QString& text, QRect rect = {});

// Shows widget's own toolTip() the same way from now on.
void keep_tooltip_in_window(QWidget* widget);

}  // namespace quendar
