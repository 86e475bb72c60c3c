// Angle arithmetic in extended precision: conversions between degrees and
// radians, trigonometric functions of degrees, and the reduction of an angle
// to one turn.
//
// Every argument and result is a long double (x87 80-bit extended).  The
// functions of degrees reduce their argument with normalize_360 before they
// convert it, so the underlying sine, cosine and tangent only ever see
// arguments in [0, 2 pi].
//
// The sine and cosine of degrees and the two steps before them are inline:
// the Moon's and the nutation's series call them once per term, and a call
// passes its long double through memory both ways.
#pragma once

#include <cstdint>
#include <limits>

#include "fpmath.h"

namespace quendar {

// The extended value nearest to pi.
inline constexpr long double pi_x = 3.14159265358979323846264338327950288L;

// (x / 180) * pi: degrees_to_radians(180) is exactly pi_x.
inline long double degrees_to_radians(long double x);
// (x * 180) / pi: radians_to_degrees(pi_x) is exactly 180.
long double radians_to_degrees(long double x);

// Tangent of x radians.
long double tan_rad(long double x);
// Angle of the point (x, y) from the positive abscissa, radians in [-pi, pi];
// ordinate first.  atan2_rad(0, 0) is 0.
long double atan2_rad(long double y, long double x);
// Arc sine as atan2_rad(x, sqrt(1 - x * x)), radians in [-pi/2, pi/2].
// EInvalidOp for |x| > 1.
long double asin_rad(long double x);

// Sine, cosine and tangent of x degrees, after normalize_360.
inline long double sin_deg(long double x);
inline long double cos_deg(long double x);
long double tan_deg(long double x);
// atan2_rad in degrees, in [-180, 180]; not reduced to one turn.
long double atan2_deg(long double y, long double x);
// asin_rad in degrees, in [-90, 90].  EInvalidOp for |x| > 1.
long double asin_deg(long double x);

// x reduced to one turn: x - 360 k with k = round(x / 360) (ties to even),
// plus 360 if the remainder is negative.  The result lies in [0, 360], and is
// 360 only when a tiny negative remainder rounds up (-1e-20 gives 360).
// Values in [0, 360) come back unchanged.  EInvalidOp for a NaN, an infinity
// or |x| so large that x / 360 or k * 360 leaves the 64-bit integer range.
inline long double normalize_360(long double x);

// --- Inline definitions ---------------------------------------------------

namespace detail {

// Raises the EInvalidOp of normalize_360 for a turn count too large.
[[noreturn, gnu::cold]] void normalize_360_out_of_range();

}  // namespace detail

// Dividing first makes the common angles exact: 180 -> pi_x, 90 -> pi_x / 2,
// 360 -> 2 pi_x.
inline long double degrees_to_radians(long double x) { return (x / 180) * pi_x; }

inline long double sin_deg(long double x) { return sin_x(degrees_to_radians(normalize_360(x))); }
inline long double cos_deg(long double x) { return cos_x(degrees_to_radians(normalize_360(x))); }

inline long double normalize_360(long double x) {
    const long double q = x / 360;
    const std::int64_t k = round_to_int64(q);
    // k * 360 must stay inside int64_t; beyond that no turn count is exact.
    constexpr std::int64_t k_max = std::numeric_limits<std::int64_t>::max() / 360;
    if (k > k_max || k < -k_max) [[unlikely]]
        detail::normalize_360_out_of_range();
    const std::int64_t m = k * 360;
    long double r = x - static_cast<long double>(m);
    // Adds 360 at most once (|r| <= 180 here); a loop only to read "until not negative".  A tiny
    // negative r gives exactly 360 by rounding, the one result outside [0, 360) (see above).
    while (r < 0) r = r + 360;
    return r;
}

}  // namespace quendar
