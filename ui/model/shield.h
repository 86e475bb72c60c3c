// The one shield for code that Qt calls (a slot, an event handler, a lambda
// connected to a signal, a callback of the accessibility or the tooltip): no
// exception may leave it, or Qt ends the program.  The window's shield
// (window/failure_report.h) and the export's flow both use it.
#pragma once

#include <QString>

#include <exception>
#include <utility>

#include "model/germantexts.h"

namespace quendar {

// Runs work; an exception stops it there and its German message
// (message_of) goes to on_failure.  Whatever work has done so far stays.
// Should on_failure itself throw (out of memory), nothing more is done.
// Returns whether work ran through.
template <class OnFailure, class Work>
bool shielded_by(OnFailure&& on_failure, Work&& work) noexcept {
    try {
        std::forward<Work>(work)();
        return true;
    } catch (...) {
        try {
            std::forward<OnFailure>(on_failure)(message_of(std::current_exception()));
        } catch (...) {
            // Not even the message could be made or shown: nothing more can
            // be done here.
        }
        return false;
    }
}

}  // namespace quendar
