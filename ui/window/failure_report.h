// Reports the errors of the window's event handlers in a message box titled
// "Quendar" with an error icon, without getting in the way of what the user
// types or scrolls into the date picker.
//
//  * The box waits until the picker has had no input for quiet_time: it never
//    opens in the middle of typing a date or of a run of wheel steps, and all
//    the failures of such a burst share one box, which shows the last message.
//    The quiet time counts from the end of an input's handling, not from its
//    arrival: handling a keystroke (a new month's sheet) may itself take
//    longer than quiet_time on a slow or loaded machine, and the keystrokes
//    typed meanwhile wait behind it.
//  * The box is not modal and is shown without taking the keyboard focus, so
//    no keystroke meant for the picker can land in it, and the window stays
//    usable while it is open.  It never runs a nested event loop.
//  * There is at most one box: a failure reported while it is open replaces
//    its text.
#pragma once

#include <QMessageBox>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <chrono>
#include <optional>
#include <utility>

#include "model/shield.h"

namespace quendar {

class FailureReport : public QObject {
    Q_OBJECT
public:
    // How long the picker has to be left alone before a box opens: longer
    // than the pause between two keystrokes of a typed date.
    static constexpr std::chrono::milliseconds quiet_time{600};

    // The box belongs to window.
    explicit FailureReport(QWidget* window);
    // input is a widget whose input the box waits out (the date picker, with
    // its inner line edit).
    void watch(QWidget* input);

    void report(const QString& message);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Posted when an input arrives, so that it runs once the input is handled.
    void input_handled();
    void show_pending();

    QWidget* window_;
    QTimer quiet_;
    std::optional<QString> pending_;
    bool handling_input_ = false;  // an input has arrived and is being handled
    QMessageBox* box_ = nullptr;  // made at the first report; a child of window_
};

// Runs work where Qt calls the window (model/shield.h), so that no exception
// leaves it: an exception is reported to report (if any) and stops work
// there; whatever work has drawn or set so far stays.  Returns whether work
// ran through.
template <class Work>
bool shielded(FailureReport* report, Work&& work) noexcept {
    return shielded_by(
        [report](const QString& message) {
            if (report) report->report(message);
        },
        std::forward<Work>(work));
}

}  // namespace quendar
