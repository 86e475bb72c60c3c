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

}  // namespace quendar::detail
