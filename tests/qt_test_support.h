// What the off-screen widget tests share: waiting on the event loop, and a
// main that runs them in German with every warning of Qt failing the test
// that caused it.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QLocale>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <functional>

namespace quendar::test {

// Processes events until done() holds, for two minutes at most: a bound for
// a hang, not a speed (a loaded machine, one core, a sanitizer build).
inline bool wait_until(const std::function<bool()>& done) {
    QDeadlineTimer deadline(120'000);
    while (!done()) {
        if (deadline.hasExpired()) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

// The body of main for tests of the window on Qt's off-screen platform, in
// German (short dates dd.MM.yyyy).  Any warning from Qt (a failed
// connection, a bad geometry, a widget misused) fails the test that caused
// it; the off-screen platform's own notes on what it lacks (raising and
// grabbing the keyboard for the drop-down calendar) are no fault.  The
// setting of a picked place, if any test writes one, goes to a test
// location, and a user's own pick never reaches the tests.
inline int run_german_widget_tests(int argc, char** argv) {
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& message) {
        if (type == QtDebugMsg || type == QtInfoMsg) return;
        if (message.startsWith(QStringLiteral("This plugin does not support"))) return;
        ADD_FAILURE() << "Qt: " << message.toStdString();
    });
    qputenv("QT_QPA_PLATFORM", "offscreen");
    const QTemporaryDir runtime;  // for QStandardPaths, which warns without one
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    // A home of its own: the test location of the setting lies under the
    // home, where another test program may have left a pick, and Qt's file
    // dialogs write their state there.
    const QTemporaryDir home;
    qputenv("HOME", home.path().toLocal8Bit());
    QApplication application(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

}  // namespace quendar::test
