// Moonrise and moonset as the zeros of a continuous function of time, the
// altitude of the Moon's upper limb with the 34' of refraction, searched
// over the whole range at once rather than day by day.
//
// The Moon (ELP-2000/82 main terms with nutation, moon_position by angle
// addition, see moon_internal.h) is evaluated on a fixed
// grid of TT, every 6 hours (apparent_track.h); right ascension, declination, distance, Delta T
// and the equation of the equinoxes are interpolated between the grid points
// by cubics through four of them.  Over 6 hours the Moon's coordinates are
// smooth enough for a cubic to follow them to a fraction of an arc second,
// under 0.1 s of the events (the tests compare with the uninterpolated
// function).  Everything that varies with the Earth's rotation, the mean
// sidereal time and the hour angle, is computed exactly at every instant.
//
// The search (search.h) steps through the range with steps that cannot jump over a
// zero, from a bound M on the function's rate: |g(t)| / M.  Where that step
// would be shorter than 20 minutes it takes 20 minutes and checks with a
// bound K on the curvature whether two zeros can hide in between (the Moon
// grazing the horizon: a rise and a set minutes apart); if they can, it looks
// for the function's extremum there.  Each crossing is then narrowed down to
// two adjacent TDateTime values, so that the instant does not depend on where
// the search started (a range split anywhere gives the same events).
#include "riseset.h"

#include <cmath>

#include "angles.h"
#include "apparent_track.h"
#include "fpmath.h"
#include "horizon.h"
#include "instant_range.h"
#include "moon.h"
#include "search.h"

namespace quendar {

namespace {

using detail::ApparentSample;

// The Moon's topocentric altitude and semi-diameter at tt, as sines.
struct UpperLimb {
    long double sin_altitude;       // of the centre, over the geodetic horizon
    long double sin_semi_diameter;  // topocentric
};

UpperLimb upper_limb(const Observer& observer, TDateTime tt, const ApparentSample& moon) {
    const long double jd_ut = datetime_to_jd(tt) - moon.delta_t_days;
    const long double sidereal_time = apparent_sidereal_time(jd_ut, moon.equation_of_equinoxes);
    const long double hour_angle = sidereal_time + observer.longitude - moon.right_ascension;
    const long double sin_parallax = earth_equatorial_radius_km / moon.distance;
    const MeridianVector v = topocentric_vector(observer, hour_angle, moon.declination, sin_parallax);
    // r', the topocentric distance in units of the geocentric one.
    const long double r = sqrt_x(v.x * v.x + v.y * v.y + v.z * v.z);
    return {sin_altitude(observer, v), moon_radius_in_earth_radii * sin_parallax / r};
}

// The function g(t) = sin h' + sin(s + 34') whose sign is that of
// h' + s + 34' (h' the topocentric altitude, s the semi-diameter): positive
// while the upper limb is above the horizon, from the Moon interpolated
// between its places every 6 hours (apparent_track.h).
class UpperLimbFunction {
public:
    explicit UpperLimbFunction(const Observer& observer)
        : observer_(observer), cos_refraction_(cos_deg(horizon_refraction)),
          sin_refraction_(sin_deg(horizon_refraction)) {}

    long double operator()(TDateTime tt) {
        const UpperLimb limb = upper_limb(observer_, tt, moon_.at(tt));
        const long double sin_s = limb.sin_semi_diameter;
        const long double cos_s = sqrt_x(1 - sin_s * sin_s);
        return limb.sin_altitude + (sin_s * cos_refraction_ + cos_s * sin_refraction_);
    }

private:
    Observer observer_;
    long double cos_refraction_, sin_refraction_;
    detail::MoonTrack moon_;
};

// The search's bounds on g (a sine, so in radians) for any position of the
// Moon: its rate is at most the hour angle's 6.05 rad/day (347 deg/day) times
// cos(latitude) plus the Moon's own motion in declination (0.13 rad/day at
// most) and the parallax's change; its second derivative at most
// 6.05^2 cos(latitude) plus small terms of the declination's and the
// parallax's change.  Both with margin.  Steps of at least 20 minutes, where
// the curvature decides whether the Moon grazes the horizon in between (a
// rise and a set minutes apart), and at most a day.
detail::ScanBounds rise_set_bounds(const GeoPlace& place) {
    const long double cos_latitude = std::fabs(cos_deg(place.latitude));
    return {6.3L * cos_latitude + 0.45L, 45 * cos_latitude + 1, 1.0L / 72, 1};
}

}  // namespace

long double moon_upper_limb_altitude(const GeoPlace& place, TDateTime tt) {
    check_place(place);
    check_instant(tt, "Zeitpunkt");
    const UpperLimb limb = upper_limb(observer_at(place), tt, detail::moon_sample(tt));
    return asin_deg(limb.sin_altitude) + asin_deg(limb.sin_semi_diameter) + horizon_refraction;
}

std::vector<HorizonEvent> moon_rises_and_sets(const GeoPlace& place, TDateTime from, TDateTime to) {
    check_place(place);
    check_range(from, to);
    if (from == to) return {};
    UpperLimbFunction upper_limb_above(observer_at(place));
    std::vector<HorizonEvent> events;
    detail::scan_roots(upper_limb_above, from, to, rise_set_bounds(place), [&](TDateTime instant, bool rising) {
        events.push_back({rising ? HorizonCrossing::Rise : HorizonCrossing::Set, instant});
    });
    return events;
}

}  // namespace quendar
