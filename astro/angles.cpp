#include "angles.h"

#include <cstdint>
#include <limits>

#include "fpmath.h"

namespace quendar {

// Dividing first makes the common angles exact: 180 -> pi_x, 90 -> pi_x / 2,
// 360 -> 2 pi_x.
long double degrees_to_radians(long double x) { return (x / 180) * pi_x; }

// Multiplying first makes pi_x -> 180 and pi_x / 2 -> 90 exact.
long double radians_to_degrees(long double x) { return (x * 180) / pi_x; }

long double tan_rad(long double x) { return tan_x(x); }

long double atan2_rad(long double y, long double x) { return atan2_x(y, x); }

long double asin_rad(long double x) {
    const long double square = x * x;
    return atan2_rad(x, sqrt_x(1 - square));
}

long double sin_deg(long double x) { return sin_x(degrees_to_radians(normalize_360(x))); }
long double cos_deg(long double x) { return cos_x(degrees_to_radians(normalize_360(x))); }
long double tan_deg(long double x) { return tan_rad(degrees_to_radians(normalize_360(x))); }

long double atan2_deg(long double y, long double x) { return radians_to_degrees(atan2_rad(y, x)); }
long double asin_deg(long double x) { return radians_to_degrees(asin_rad(x)); }

long double normalize_360(long double x) {
    const long double q = x / 360;
    const std::int64_t k = round_to_int64(q);
    // k * 360 must stay inside int64_t; beyond that no turn count is exact.
    constexpr std::int64_t k_max = std::numeric_limits<std::int64_t>::max() / 360;
    if (k > k_max || k < -k_max) throw EInvalidOp("normalize_360 außerhalb des Bereichs");
    const std::int64_t m = k * 360;
    long double r = x - static_cast<long double>(m);
    // Adds 360 at most once (|r| <= 180 here); a loop only to read "until not negative".  A tiny
    // negative r gives exactly 360 by rounding, the one result outside [0, 360) (angles.h).
    while (r < 0) r = r + 360;
    return r;
}

}  // namespace quendar
