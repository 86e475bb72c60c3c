// A faster evaluation of the Moon's position for the rise and set search,
// which needs it every 6 hours.  Not part of the library's interface.
#pragma once

#include "moon.h"

namespace quendar::detail {

// moon_position, and the nutation in longitude and the true obliquity
// (degrees) of nutation_and_obliquity at the same instant, from the same
// series, but with each term's sine and cosine formed from those of the
// fundamental arguments by angle addition instead of one reduction and
// sine per term: about a fifth of the cost.  Equal to moon_position and
// nutation_and_obliquity to about 1e-12 degree (the tests compare them over
// the years 1 to 9999), not to the last bit.
void moon_position_by_recurrence(SkyPosition& position, long double& nutation_longitude,
                                 long double& true_obliquity, TDateTime instant);

}  // namespace quendar::detail
