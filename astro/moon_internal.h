// Faster evaluations of the Moon's position for the rise and set search,
// which needs it every 6 hours, of the Sun's for the sky of a place, and of
// the Sun's and the Moon's longitudes for the phase search.  Not part of the
// library's interface.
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

// The apparent longitude of sun_position, degrees, from
// earth_heliocentric_fast and the nutation in longitude by recurrence:
// equal to sun_position's to about 1e-11 degree (the tests compare them over
// the years 1 to 9999), not to the last bit.  For the phase search, which
// needs no more than the longitude.
long double sun_longitude_fast(TDateTime instant);

// sun_position from earth_heliocentric_fast: the same steps from the Earth to
// the apparent Sun, equal to sun_position to about 1e-11 degree (the tests
// compare them over the years 1 to 9999), a fifth of the cost.  For the Sun
// of the day's sky (apparent_track.h), which the searches and the track
// interpolate between its places once a day.
void sun_position_fast(SkyPosition& position, TDateTime instant);

// The apparent longitude of moon_position alone, degrees, by the recurrence
// of moon_position_by_recurrence: equal to moon_position's to about 1e-12
// degree, without the latitude, the distance and the obliquity.
long double moon_longitude_by_recurrence(TDateTime instant);

}  // namespace quendar::detail
