// Moonrise and moonset at a place on the Earth, the almanacs' way: the
// instant at which the Moon's upper limb, seen from the place (topocentric,
// on the ellipsoid at sea level), stands on the horizon with the standard
// refraction of 34'.
//
// Instants are TDateTime values in Terrestrial Time (TT) like those of
// principal_phases; UT = TT - delta_t gives the clock.  The events are the
// roots of this library's own Moon to about a second; what the theory, Delta T
// and the real horizon do to them is in the README.
//
// EConvertError, with a German message, for a latitude outside -90..90, a NaN
// or infinite latitude or longitude, an instant outside the years 1 to 9999
// (`to` may be 2958466, 10000-01-01, the end of the range) and to < from.
// from == to gives no events.  Any finite longitude is taken modulo 360.
#pragma once

#include <vector>

#include "datetime.h"
#include "geoplace.h"

namespace quendar {

enum class HorizonCrossing { Rise = 0, Set = 1 };

// A moonrise or moonset and its instant in TT, like PhaseEvent.
struct HorizonEvent {
    HorizonCrossing crossing;
    TDateTime instant;
};

// Every moonrise and moonset at `place` with from <= instant < to (TT), in time order.
std::vector<HorizonEvent> moon_rises_and_sets(const GeoPlace& place, TDateTime from, TDateTime to);

// The function whose zeros are moonrise and moonset at place: topocentric
// altitude of the Moon's centre plus its topocentric semi-diameter plus the
// 34' of refraction, degrees, at tt, straight from moon_position (no
// interpolation).  Positive while the upper limb is above the horizon.
long double moon_upper_limb_altitude(const GeoPlace& place, TDateTime tt);

}  // namespace quendar
