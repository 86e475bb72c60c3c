// Start-up of a window, timed from outside as a whole process: the program
// starts, shows its window, paints it once, and quits when the event loop
// has nothing left to do.  startup_quendar and startup_bare_window are two
// such programs; time them in turn with any process timer, for example
//
//   /usr/bin/time -f '%U %S' build/bench/startup_quendar
//   /usr/bin/time -f '%U %S' build/bench/startup_bare_window
//
// under the same display (a virtual X server, QT_QPA_PLATFORM=xcb), and
// compare the CPU time (user + system).
#pragma once

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QTimer>
#include <QWidget>

// Quits the application once `painted` has been painted and the events
// queued behind that paint are handled.
class QuitWhenIdle : public QObject {
public:
    explicit QuitWhenIdle(QWidget* painted) : QObject(painted) { painted->installEventFilter(this); }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint && !quitting_) {
            quitting_ = true;
            QTimer::singleShot(0, QCoreApplication::instance(), &QCoreApplication::quit);
        }
        return false;
    }

private:
    bool quitting_ = false;
};
