// Solar eclipses seen from one place: solar_eclipses_at of eclipses.h.
//
// solar_eclipses_at(place, from, to)
//                          place: geodetic latitude and east longitude,
//                          degrees, on the ellipsoid at height 0; from, to:
//                          TT, TDateTime (days).  The contacts and the
//                          maximum (TT) of the topocentric discs, the
//                          magnitude and obscuration at the maximum, and the
//                          Sun's geometric altitude (degrees, no refraction)
//                          at the contacts and the maximum.
//
// Reference: Meeus, Astronomical Algorithms, ch. 40 (topocentric places) and
// 54; the Explanatory Supplement, ch. 8, for the local circumstances.
//
// Notes: the least distance of the discs is sought on a grid of 36 minutes
// first, since the parallax bends the Moon's path within the track.  An
// eclipse counts when the Sun is in the almanacs' daylight at some moment of
// it (the centre above -50'), so an eclipse that begins before sunrise
// belongs to the place.
#include <algorithm>
#include <cmath>
#include <optional>

#include "constants.h"
#include "eclipses/solar.h"
#include "instant_range.h"

namespace quendar {

using namespace detail;

namespace {


// Sun and Moon seen from an observer on the ellipsoid.
class LocalView {
public:
    LocalView(const SyzygyTrack& track, const Observer& observer) : track_(track), observer_(observer) {}

    struct Sight {
        DiscsSeen discs;
        long double sun_sin_altitude;
    };

    Sight at(long double tt) const {
        const Bodies b = track_.at(tt);
        const long double jd_ut = jd_offset + tt - track_.delta_t_days();
        const long double local_sidereal_time =
            apparent_sidereal_time(jd_ut, b.equation_of_equinoxes) + observer_.longitude;
        const Seen moon = seen(b.moon, local_sidereal_time), sun = seen(b.sun, local_sidereal_time);
        Sight s;
        s.discs.distance = angle_between(moon.direction, sun.direction);
        s.discs.sun = asin_clamped(sun_radius / sun.distance);
        s.discs.moon_penumbral = asin_clamped(k_penumbra / moon.distance);
        s.discs.moon_umbral = asin_clamped(k_umbra / moon.distance);
        s.sun_sin_altitude = sin_altitude(observer_, {sun.direction.x, sun.direction.y, sun.direction.z});
        return s;
    }

private:
    struct Seen {
        Vec direction;         // in the observer's meridian frame
        long double distance;  // topocentric, Earth radii
    };

    // A geocentric vector (Earth radii) as seen from the observer.
    Seen seen(Vec v, long double local_sidereal_time) const {
        const long double distance = norm(v);
        const long double right_ascension = atan2_deg(v.y, v.x);
        const long double declination = atan2_deg(v.z, std::hypot(v.x, v.y));
        const MeridianVector m =
            topocentric_vector(observer_, local_sidereal_time - right_ascension, declination, 1 / distance);
        const Vec direction{m.x, m.y, m.z};
        return {direction, norm(direction) * distance};
    }

    const SyzygyTrack& track_;
    Observer observer_;
};

long double altitude_degrees(long double sin_altitude) { return asin_deg(std::clamp(sin_altitude, -1.0L, 1.0L)); }

std::optional<LocalSolarEclipse> local_eclipse_near(const SyzygyTrack& track, const Observer& observer) {
    const LocalView view(track, observer);
    const auto separation = [&](long double t) { return view.at(t).discs.distance; };
    // The least distance of the discs on a grid, then between its neighbours:
    // the parallax bends the Moon's path, but not within 36 minutes.
    constexpr long double grid = 0.025L;
    const long double greatest = minimum_on_grid(separation, track.begin(), track.end(), grid, time_tolerance);
    const LocalView::Sight max = view.at(greatest);
    const auto outer = [&](long double t) {
        const DiscsSeen d = view.at(t).discs;
        return d.distance - (d.sun + d.moon_penumbral);
    };
    const long double outer0 = outer(greatest);
    if (!(outer0 < 0)) return std::nullopt;

    LocalSolarEclipse e;
    const long double begin = contact(outer, greatest, outer0, -1, grid, track.begin());
    const long double end = contact(outer, greatest, outer0, +1, grid, track.end());
    // Daylight at some time of the eclipse: at the contacts, the maximum, or
    // at the Sun's highest in between.
    const auto sun_sin_altitude = [&](long double t) { return view.at(t).sun_sin_altitude; };
    const long double sin_begin = sun_sin_altitude(begin), sin_end = sun_sin_altitude(end);
    long double highest = std::max({sin_begin, sin_end, max.sun_sin_altitude});
    const long double sin_daylight = sin_deg(sun_daylight_altitude);
    if (!(highest > sin_daylight)) {
        const long double t = detail::minimum_within([&](long double u) { return -sun_sin_altitude(u); }, begin, end, 1e-5L);
        highest = std::max(highest, sun_sin_altitude(t));
        if (!(highest > sin_daylight)) return std::nullopt;
    }
    e.begin = static_cast<TDateTime>(begin);
    e.greatest = static_cast<TDateTime>(greatest);
    e.end = static_cast<TDateTime>(end);
    e.magnitude = eclipse_magnitude(max.discs);
    e.obscuration = obscuration(max.discs);
    e.sun_altitude_begin = altitude_degrees(sin_begin);
    e.sun_altitude_greatest = altitude_degrees(max.sun_sin_altitude);
    e.sun_altitude_end = altitude_degrees(sin_end);
    e.kind = SolarEclipseKind::Partial;
    if (central_phase(max.discs)) {
        e.kind = max.discs.moon_umbral > max.discs.sun ? SolarEclipseKind::Total : SolarEclipseKind::Annular;
        const auto inner = [&](long double t) {
            const DiscsSeen d = view.at(t).discs;
            return d.distance - std::fabs(d.moon_umbral - d.sun);
        };
        const long double inner0 = inner(greatest);
        e.central_begin = static_cast<TDateTime>(contact(inner, greatest, inner0, -1, grid, begin));
        e.central_end = static_cast<TDateTime>(contact(inner, greatest, inner0, +1, grid, end));
    }
    return e;
}

}  // namespace

std::vector<LocalSolarEclipse> solar_eclipses_at(const GeoPlace& place, TDateTime from, TDateTime to) {
    check_place(place);
    check_range(from, to);
    std::vector<LocalSolarEclipse> eclipses;
    if (from == to) return eclipses;
    const Observer observer = observer_at(place);
    for (const long double new_moon : eclipse_seasons(from, to, 0, season_margin)) {
        const SyzygyTrack track(new_moon);
        if (!solar_eclipse_near(track).penumbra_may_touch) continue;
        const std::optional<LocalSolarEclipse> e = local_eclipse_near(track, observer);
        if (e && in_range(e->greatest, from, to)) eclipses.push_back(*e);
    }
    return eclipses;
}

}  // namespace quendar
