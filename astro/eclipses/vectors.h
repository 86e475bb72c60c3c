// Three-vectors for the eclipses' geometry: geocentric equatorial
// coordinates of date, in equatorial Earth radii unless a caller says
// otherwise.  Internal to the eclipse files.
//
// angle_between(a, b)      radians, by atan2 of |a x b| and a . b, so that
//                          it keeps its digits for tiny angles (the discs'
//                          distance at a central eclipse) where acos of the
//                          normalised dot product would lose them;
// asin_clamped, acos_clamped  radians, of a value that rounding may have
//                          carried just past 1;
// equatorial_vector(ra, dec, r)  ra and dec in degrees (apparent, of date),
//                          r in any unit: the vector in that unit.
#pragma once

#include <algorithm>

#include "angles.h"
#include "fpmath.h"

namespace quendar::detail {

struct Vec {
    long double x, y, z;
};
inline Vec operator+(Vec a, Vec b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline Vec operator-(Vec a, Vec b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline Vec operator-(Vec a) { return {-a.x, -a.y, -a.z}; }
inline Vec operator*(long double s, Vec a) { return {s * a.x, s * a.y, s * a.z}; }
inline long double dot(Vec a, Vec b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline Vec cross(Vec a, Vec b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
inline long double norm(Vec a) { return sqrt_x(dot(a, a)); }

// Angle between two directions, radians, accurate also when it is tiny.
inline long double angle_between(Vec a, Vec b) { return atan2_x(norm(cross(a, b)), dot(a, b)); }

// arcsin and arccos of a value that rounding may have carried just past 1.
inline long double asin_clamped(long double x) { return asin_rad(std::clamp(x, -1.0L, 1.0L)); }
inline long double acos_clamped(long double x) {
    const long double c = std::clamp(x, -1.0L, 1.0L);
    return atan2_x(sqrt_x(1 - c * c), c);
}

// Geocentric equatorial vector (of date) from right ascension and
// declination in degrees and a distance.
inline Vec equatorial_vector(long double right_ascension, long double declination, long double distance) {
    const long double cos_dec = cos_deg(declination);
    return {distance * cos_dec * cos_deg(right_ascension), distance * cos_dec * sin_deg(right_ascension),
            distance * sin_deg(declination)};
}

}  // namespace quendar::detail
