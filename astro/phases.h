// The principal phases of the Moon and the illuminated fraction of the
// Moon's disc (Meeus, Astronomical Algorithms, ch. 48, 49), built on
// sun_position and moon_position; Delta T in delta_t.h.
//
// Instants are TDateTime values read as moon_age reads them: a linear count of
// days in Terrestrial Time (TT, Meeus's TD), no time zone.  delta_t gives the
// correction to Universal Time.  Every function accepts the instants of the
// years 1 to 9999 (TDateTime -693593 up to, not including, 2958466) and raises
// EConvertError, with a German message, for anything else: NaN, infinities and
// instants outside that range.
#pragma once

#include <cstdint>
#include <vector>

#include "datetime.h"
#include "delta_t.h"  // delta_t, declared here before it had a header of its own

namespace quendar {

enum class Quarter { NewMoon = 0, FirstQuarter = 1, FullMoon = 2, LastQuarter = 3 };

// A principal phase, its instant in TT and its lunation: Meeus's k (ch. 49),
// 0 for the new moon of 6 January 2000 and its three quarters, one more for
// each synodic month after.  The lunation names a phase however its instant
// is refined, so it serves as a stable identity (the export's UIDs).
struct PhaseEvent {
    Quarter quarter;
    TDateTime instant;
    std::int64_t lunation = 0;
};

// Every principal phase with from <= instant < to, in time order.  A phase is
// the instant at which the elongation of moon_age, normalize_360(Moon's
// longitude - Sun's longitude), passes 0, 90, 180 or 270 degrees (the
// definition of the almanacs).  The instants are the roots of this library's
// own Sun and Moon to well under a second; the theory itself is good to about
// a minute (see README).  `to` may be 2958466 (10000-01-01), the end of the
// range; EConvertError also when to < from.  from == to gives no phases.
std::vector<PhaseEvent> principal_phases(TDateTime from, TDateTime to);

// Illuminated fraction k of the Moon's disc at t, 0 to 1, as seen from the
// centre of the Earth (Meeus 48.1 to 48.3 with the apparent positions of
// sun_position and moon_position).  Near 0 at new moon, 1 at full moon.
long double illuminated_fraction(TDateTime t);

}  // namespace quendar
