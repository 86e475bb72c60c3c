// Quendar: a month of the Gregorian calendar with the phase of the Moon on
// every day.
#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QMessageBox>
#include <QSettings>
#include <QTranslator>

#include <exception>
#include <memory>

#include "place/placedirectory.h"
#include "window/uquendar.h"

int main(int argc, char* argv[]) {
    quendar::use_german_place_names();  // before any thread: it sets LANGUAGE
    // Quendar keeps one setting, the picked place (its own ini file).  Qt's
    // file dialog keeps state of its own (the last folder, the history, the
    // view) in QSettings' native format for the organization "QtProject",
    // ~/.config/QtProject.conf, written whenever a dialog closes, cancelled
    // or not.  That format's user files go where no file can be made: the
    // dialog starts from the documents folder every time instead.  The
    // place's setting is in the ini format, which this does not move.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("/dev/null"));
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quendar"));
    QApplication::setApplicationDisplayName(QStringLiteral("Quendar"));
    // Ties the window to its desktop entry (and so to its icon) on Wayland.
    QGuiApplication::setDesktopFileName(QStringLiteral("io.github.quendar.Quendar"));
    // Qt's own dialogs (the save dialog and its questions) speak German like
    // the rest of Quendar, whatever the locale.
    QTranslator qt_german;
    if (qt_german.load(QLocale(QLocale::German, QLocale::Germany), QStringLiteral("qtbase"), QStringLiteral("_"),
                       QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qt_german);

    std::unique_ptr<quendar::TForm1> form;
    try {
        form = std::make_unique<quendar::TForm1>();
    } catch (const std::exception& e) {
        QMessageBox::critical(nullptr, QStringLiteral("Quendar"), QString::fromUtf8(e.what()));
        return 1;
    }
    form->show();
    return QApplication::exec();
}
