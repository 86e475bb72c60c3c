#include "angles.h"

#include <cstdint>
#include <limits>

#include "fpmath.h"

namespace quendar {

// Multiplying first makes pi_x -> 180 and pi_x / 2 -> 90 exact.
long double radians_to_degrees(long double x) { return (x * 180) / pi_x; }

long double tan_rad(long double x) { return tan_x(x); }

long double atan2_rad(long double y, long double x) { return atan2_x(y, x); }

long double asin_rad(long double x) {
    const long double square = x * x;
    return atan2_rad(x, sqrt_x(1 - square));
}

long double tan_deg(long double x) { return tan_rad(degrees_to_radians(normalize_360(x))); }

long double atan2_deg(long double y, long double x) { return radians_to_degrees(atan2_rad(y, x)); }
long double asin_deg(long double x) { return radians_to_degrees(asin_rad(x)); }

void detail::normalize_360_out_of_range() { throw EInvalidOp("normalize_360 außerhalb des Bereichs"); }

}  // namespace quendar
