// Quendar's start as the program does it (pquendar), quitting once its first
// frame is painted and the event loop is idle.  See startup.h.
#include <QApplication>

#include "startup.h"
#include "window/uquendar.h"

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quendar"));
    QApplication::setApplicationDisplayName(QStringLiteral("Quendar"));
    quendar::TForm1 form;
    new QuitWhenIdle(quendar::parts(form).Paintbox1);
    form.show();
    return QApplication::exec();
}
