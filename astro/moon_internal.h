// The Moon's position together with the nutation that made it apparent, for
// the rise and set search, which needs the nutation again for the sidereal
// time.  Not part of the library's interface.
#pragma once

#include "moon.h"

namespace quendar::detail {

// moon_position, also giving the nutation in longitude and the true obliquity
// (degrees) of nutation_and_obliquity at the same instant: one evaluation of
// the nutation series instead of two.  The position is moon_position's to the
// last bit.
void moon_position_and_nutation(SkyPosition& position, long double& nutation_longitude,
                                long double& true_obliquity, TDateTime instant);

}  // namespace quendar::detail
