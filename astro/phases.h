// The principal phases of the Moon, Delta T and the illuminated fraction of
// the Moon's disc (Meeus, Astronomical Algorithms, ch. 10, 48, 49).
//
// Instants are TDateTime values read as moon_age reads them: Terrestrial Time
// (TT, Meeus's TD), no time zone.  delta_t converts them to Universal Time.
#pragma once

#include <vector>

#include "datetime.h"

namespace quendar {

enum class Quarter { NewMoon = 0, FirstQuarter = 1, FullMoon = 2, LastQuarter = 3 };

// A principal phase and its instant in TT.
struct PhaseEvent {
    Quarter quarter;
    TDateTime instant;
};

// Every principal phase with from <= instant < to, in time order.
std::vector<PhaseEvent> principal_phases(TDateTime from, TDateTime to);

// Delta T = TT - UT, seconds.
long double delta_t(TDateTime t);

// Illuminated fraction of the Moon's disc, 0..1.
long double illuminated_fraction(TDateTime t);

}  // namespace quendar
