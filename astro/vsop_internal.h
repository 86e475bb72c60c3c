// A faster sum of the VSOP87D Earth for the phase search, which needs the
// Sun's longitude once per phase.  Not part of the library's interface.
#pragma once

#include "datetime.h"

namespace quendar::detail {

// earth_heliocentric (L and B in degrees, R in au, FK5, equinox of date) from
// the same 2,425 terms, but each periodic term's cosine in double precision
// by a short polynomial instead of in extended precision; the constant terms
// and the sums over the powers of tau stay in extended precision.  Equal to
// earth_heliocentric to about 1e-11 degree, not to the last bit (the tests
// compare sun_longitude_fast, built on it, with sun_position over the years 1
// to 9999).
void earth_heliocentric_fast(TDateTime t, long double& L, long double& B, long double& R);

// A value and a bound on its error: the true value lies within bound of it.
struct BoundedValue {
    long double value, bound;
};

// The Earth's heliocentric longitude of earth_heliocentric before its FK5
// correction, radians, unreduced, from the terms of the VSOP87D series whose
// amplitude is at least 1e-7 rad (125 of the 1,080 periodic terms) in double
// precision.  The bound is what the terms left out can add at t (the sum of
// their amplitudes times |tau|^p) with a margin for the rounding; about
// 6e-6 rad in this century, 6e-4 rad at the year 9999.  For the pictures'
// estimate of the Moon's age (moon_age_estimate), at a fiftieth of the cost.
BoundedValue earth_longitude_estimate(TDateTime t);

}  // namespace quendar::detail
