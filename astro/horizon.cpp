#include "horizon.h"

#include <cmath>

#include "angles.h"
#include "fpmath.h"
#include "moon.h"

namespace quendar {

long double greenwich_mean_sidereal_time(long double jd_ut) {
    // Meeus 12.4: days and centuries of UT from J2000.0.
    const long double d = jd_ut - 2451545;
    const long double T = d / 36525;
    return normalize_360(280.46061837L + 360.98564736629L * d + T * T * (0.000387933L - T / 38710000));
}

long double equation_of_the_equinoxes(long double nutation_longitude, long double true_obliquity) {
    return nutation_longitude * cos_deg(true_obliquity);
}

long double equation_of_the_equinoxes(TDateTime tt) {
    long double nutation_longitude, true_obliquity;
    nutation_and_obliquity(nutation_longitude, true_obliquity, tt);
    return equation_of_the_equinoxes(nutation_longitude, true_obliquity);
}

long double apparent_sidereal_time(long double jd_ut, long double equation_of_equinoxes) {
    return normalize_360(greenwich_mean_sidereal_time(jd_ut) + equation_of_equinoxes);
}

Observer observer_at(const GeoPlace& place) {
    return observer_on_ellipsoid(place.latitude, std::fmod(place.longitude, 360.0L));
}

Observer observer_on_ellipsoid(long double latitude, long double longitude, long double height_m) {
    // Meeus 11: u is the reduced latitude, tan u = (1 - f) tan phi, written
    // with atan2 so that the poles need no infinite tangent.
    const long double sin_phi = sin_deg(latitude), cos_phi = cos_deg(latitude);
    const long double b_over_a = 1 - earth_flattening;
    const long double u = atan2_x(b_over_a * sin_phi, cos_phi);
    const long double height = height_m / (earth_equatorial_radius_km * 1000);
    Observer observer;
    observer.sin_latitude = sin_phi;
    observer.cos_latitude = cos_phi;
    observer.rho_sin_phi = b_over_a * sin_x(u) + height * sin_phi;
    observer.rho_cos_phi = cos_x(u) + height * cos_phi;
    observer.longitude = longitude;
    return observer;
}

MeridianVector topocentric_vector(const Observer& observer, long double hour_angle, long double declination,
                                  long double sin_parallax) {
    // The body at unit geocentric distance less the observer, whose distance
    // from the centre in these units is rho sin pi.
    // cos_deg and sin_deg, with one reduction for both.
    const long double h = degrees_to_radians(normalize_360(hour_angle));
    const long double d = degrees_to_radians(normalize_360(declination));
    const long double cos_dec = cos_x(d);
    return {cos_dec * cos_x(h) - observer.rho_cos_phi * sin_parallax, cos_dec * sin_x(h),
            sin_x(d) - observer.rho_sin_phi * sin_parallax};
}

long double sin_altitude(const Observer& observer, const MeridianVector& v) {
    // The geodetic zenith is (cos phi, 0, sin phi) in the meridian frame.
    const long double length = sqrt_x(v.x * v.x + v.y * v.y + v.z * v.z);
    return (observer.cos_latitude * v.x + observer.sin_latitude * v.z) / length;
}

}  // namespace quendar
