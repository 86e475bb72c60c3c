// The pieces of sky.h that its tests check on their own: the position angle
// of the Moon's bright limb, precession and the constellation of a position.
// Not part of the library's interface.
#pragma once

#include <string>

namespace quendar::detail {

// The position angle of the midpoint of the Moon's bright limb, degrees in
// [0, 360), counted from the north point of the disc through east (Meeus
// 48.5), from the Sun's and the Moon's right ascension and declination
// (degrees, of the same equinox).
long double bright_limb_position_angle(long double sun_right_ascension, long double sun_declination,
                                       long double moon_right_ascension, long double moon_declination);

// Right ascension and declination (degrees) precessed from the equinox of
// the Julian Day jd_from to that of jd_to: Meeus 21.2 to 21.4, the rigorous
// method with the IAU 1976 angles zeta, z and theta.  Right ascension in
// [0, 360).
void precess(long double& right_ascension, long double& declination, long double jd_from, long double jd_to);

// The Julian Day of B1875.0, the equinox of the constellation boundaries.
inline constexpr long double b1875_jd = 2405889.258550475L;

// The IAU abbreviation of the constellation that holds the position
// (degrees) of the equinox of B1875.0: the first row of Roman's table with
// dec >= dec_low and ra_low <= ra < ra_high.
const char* constellation_b1875(long double right_ascension, long double declination);

}  // namespace quendar::detail
