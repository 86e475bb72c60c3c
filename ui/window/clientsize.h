// The window's one size, and what it does when it is made larger anyway.
//
// The month sheet and its panel are laid out for one client size (865 x 622
// at 1x).  On X11 the window says so (its minimum and maximum size are that
// size, and it asks for no maximize button), and window managers keep it.
// Qt 6.4's own title bar on Wayland (the "bradient" decoration, which Qt
// draws where the compositor draws none, as under weston or GNOME) offers
// maximize whatever the window's size hints say, and a compositor may also
// maximize or tile a window by a key.  A Wayland client must then take the
// size the compositor configures for a maximized or full-screen window:
// weston ends the connection of a client that answers with another
// ("xdg_surface geometry (871 x 655) does not match the configured
// maximized state"), and Qt clamps a configured size to the window's
// maximum size before it answers.  So on Wayland the window has its size as
// a minimum only.
//
// Whenever the window is larger than its client size (maximized, tiled,
// full screen, or resized by a window manager that ignores the size hints),
// the content keeps its size and lies in the middle of the window, on the
// window's background; back at its size, it is where it was.
#pragma once

#include <QSize>

class QWidget;

namespace quendar {

// Gives window its client size as above, and keeps its child widgets, laid
// out for that size from the window's top left corner, centred in any larger
// window.  To be called in place of setFixedSize.
void fix_client_size(QWidget* window, QSize size);

}  // namespace quendar
