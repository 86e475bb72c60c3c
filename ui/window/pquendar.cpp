// Quendar: a month of the Gregorian calendar with the phase of the Moon on
// every day.
#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QMessageBox>
#include <QTranslator>

#include <exception>
#include <memory>

#include "place/placedirectory.h"
#include "window/uquendar.h"

int main(int argc, char* argv[]) {
    quendar::use_german_place_names();  // before any thread: it sets LANGUAGE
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
    quendar::Form1 = form.get();
    form->show();
    const int status = QApplication::exec();
    quendar::Form1 = nullptr;
    return status;
}
