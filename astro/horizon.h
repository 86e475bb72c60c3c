// Sidereal time, the observer on the Earth's ellipsoid and altitudes over the
// horizon (Meeus, Astronomical Algorithms, ch. 11, 12, 13 and 40): the pieces
// from which moon_rises_and_sets is built, declared for their tests.
//
// Time scales: a TDateTime or Julian Day named *_tt is Terrestrial Time (the
// time of the theories, as moon_position reads it), one named *_ut is
// Universal Time (UT1), the time of the Earth's rotation; UT = TT - delta_t.
// Angles in degrees.
#pragma once

#include "datetime.h"
#include "geoplace.h"

namespace quendar {

// The ellipsoid of Meeus ch. 11 (IAU 1976): equatorial radius in km and
// flattening.  The same radius turns distance into horizontal parallax.
inline constexpr long double earth_equatorial_radius_km = 6378.14L;
inline constexpr long double earth_flattening = 1 / 298.257L;
// The Moon's radius in equatorial radii of the Earth, as the almanacs take it.
inline constexpr long double moon_radius_in_earth_radii = 0.272481L;
// Standard refraction at the horizon, degrees (34').
inline constexpr long double horizon_refraction = 34.0L / 60;

// Greenwich mean sidereal time in degrees, [0, 360], at the Julian Day jd_ut
// (Meeus 12.4, any instant, not only 0h).
long double greenwich_mean_sidereal_time(long double jd_ut);

// The equation of the equinoxes, nutation in longitude times the cosine of
// the true obliquity (degrees): from the two given in degrees, or from
// nutation_and_obliquity at tt.
long double equation_of_the_equinoxes(long double nutation_longitude, long double true_obliquity);
long double equation_of_the_equinoxes(TDateTime tt);

// Greenwich apparent sidereal time in degrees, [0, 360]: the mean sidereal
// time at the Julian Day jd_ut plus the equation of the equinoxes (degrees)
// of the same instant (the rise and set search passes an interpolated one).
long double apparent_sidereal_time(long double jd_ut, long double equation_of_equinoxes);

// A place on the ellipsoid: its geodetic latitude and its geocentric
// position in equatorial radii (Meeus 11, rho sin phi' and rho cos phi').
struct Observer {
    long double sin_latitude, cos_latitude;  // geodetic latitude
    long double rho_sin_phi, rho_cos_phi;    // Meeus 11
    long double longitude;                   // degrees, east positive
};

// The observer at geodetic latitude and longitude (degrees) and height
// (metres above the ellipsoid).  The latitude must lie in -90..90.
Observer observer_on_ellipsoid(long double latitude, long double longitude, long double height_m = 0);
// The observer at a place at sea level; the longitude, any finite number,
// reduced exactly to (-360, 360).  The place must be checked.
Observer observer_at(const GeoPlace& place);

// A body seen from the observer, in the frame of the observer's meridian:
// x towards the point where the meridian meets the equator, z towards the
// north celestial pole, y towards the west (hour angles grow from x to y).
// The unit is the body's geocentric distance, so the vector's length is the
// topocentric distance in units of the geocentric one (r').
struct MeridianVector {
    long double x, y, z;
};

// The topocentric vector of a body at geocentric apparent hour angle and
// declination (degrees) with horizontal parallax pi given as sin pi
// (equatorial radius / distance; 0 for a body at infinity).  The same
// parallax as Meeus 40.2 and 40.3: the topocentric hour angle is
// atan2(y, x), the declination atan2(z, hypot(x, y)).
MeridianVector topocentric_vector(const Observer& observer, long double hour_angle, long double declination,
                                  long double sin_parallax);

// Sine of the altitude of the direction v over the horizon of the geodetic
// vertical (Meeus 13.6 with the geodetic latitude).
long double sin_altitude(const Observer& observer, const MeridianVector& v);

}  // namespace quendar
