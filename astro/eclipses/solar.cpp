// Solar eclipses on the Earth as a whole: solar_eclipses of eclipses.h.
//
// solar_eclipses(from, to)  from, to: TT, TDateTime (days).  For each new
//                          moon of eclipse_seasons: greatest eclipse (TT),
//                          the least distance of the shadow's axis from the
//                          Earth's centre; gamma (equatorial Earth radii,
//                          signed by the side of the equator); the point
//                          where the axis meets the ellipsoid (geodetic
//                          latitude, east longitude, degrees, through the
//                          sidereal time of UT = TT - Delta T) and the
//                          magnitude seen there; the kind, Hybrid when the
//                          central line is total in part and annular in part.
//
// Reference: the Explanatory Supplement to the Astronomical Almanac (1992),
// ch. 8; Meeus, Astronomical Algorithms, ch. 54.
//
// Notes: where the axis misses the Earth, greatest_at is the point of the
// Earth nearest to it, on the horizon there.  The hybrid test samples the
// central line at 17 instants: the surface is nearest the Moon at
// mid-track, so an eclipse can be total in its middle only.
#include <cmath>
#include <optional>

#include "eclipses/solar.h"
#include "instant_range.h"

namespace quendar {

using namespace detail;

DiscsSeen detail::discs_seen(const Bodies& b, Vec p) {
    const Vec moon = b.moon - p, sun = b.sun - p;
    const long double moon_distance = norm(moon);
    return {angle_between(moon, sun), asin_clamped(sun_radius / norm(sun)), asin_clamped(k_penumbra / moon_distance),
            asin_clamped(k_umbra / moon_distance)};
}

// The catalogues' magnitude: the ratio of the apparent diameters during an
// annular or total phase, else the part of the Sun's diameter covered.
bool detail::central_phase(const DiscsSeen& d) { return d.distance < std::fabs(d.moon_umbral - d.sun); }
long double detail::diameter_covered(const DiscsSeen& d) {
    return (d.sun + d.moon_penumbral - d.distance) / (2 * d.sun);
}
long double detail::eclipse_magnitude(const DiscsSeen& d) {
    if (central_phase(d)) return d.moon_umbral / d.sun;
    return diameter_covered(d);
}

// The part of the Sun's disc covered (planar discs).
long double detail::obscuration(const DiscsSeen& d) {
    const long double R = d.sun, r = d.moon_penumbral, s = d.distance;
    if (s >= R + r) return 0;
    if (central_phase(d)) return d.moon_umbral >= d.sun ? 1 : (d.moon_umbral / d.sun) * (d.moon_umbral / d.sun);
    if (s <= std::fabs(R - r)) return r >= R ? 1 : (r / R) * (r / R);
    const long double a = r * r * acos_clamped((s * s + r * r - R * R) / (2 * s * r));
    const long double c = R * R * acos_clamped((s * s + R * R - r * r) / (2 * s * R));
    const long double k = (-s + r + R) * (s + r - R) * (s - r + R) * (s + r + R);
    const long double lens = a + c - sqrt_x(std::max(0.0L, k)) / 2;
    return std::clamp(lens / (pi_x * R * R), 0.0L, 1.0L);
}

namespace {

// z of a geocentric vector scaled so that the Earth's ellipsoid becomes the
// unit sphere, and back.
constexpr long double polar_axis = 1 - earth_flattening;
Vec to_sphere(Vec v) { return {v.x, v.y, v.z / polar_axis}; }
Vec from_sphere(Vec v) { return {v.x, v.y, v.z * polar_axis}; }

// The shadow's axis against the Earth at one instant.
struct AxisGeometry {
    Vec foot;             // the axis' point nearest to the Earth's centre (Earth radii)
    long double scaled;   // that distance with the ellipsoid scaled to the unit sphere
    Vec surface;          // where the axis meets the ellipsoid, or the point nearest to it
};

AxisGeometry axis_geometry(const Bodies& b) {
    AxisGeometry a;
    const Vec direction = b.moon - b.sun;  // from the Sun through the Moon
    const Vec g = (1 / norm(direction)) * direction;
    a.foot = b.moon - dot(b.moon, g) * g;
    // The same line in the space where the ellipsoid is the unit sphere.
    const Vec moon = to_sphere(b.moon), gs0 = to_sphere(g);
    const Vec gs = (1 / norm(gs0)) * gs0;
    const Vec foot = moon - dot(moon, gs) * gs;
    a.scaled = norm(foot);
    if (a.scaled < 1)
        a.surface = from_sphere(foot - sqrt_x(1 - a.scaled * a.scaled) * gs);  // the side facing the Moon
    else
        a.surface = from_sphere((1 / a.scaled) * foot);
    return a;
}

// Geodetic latitude and east longitude of the point p (on the ellipsoid) at
// the instant tt.
GeoPlace geographic(const SyzygyTrack& track, long double tt, Vec p, long double equation_of_equinoxes) {
    const long double jd_ut = jd_offset + tt - track.delta_t_days();
    const long double sidereal_time = apparent_sidereal_time(jd_ut, equation_of_equinoxes);
    const long double latitude = atan2_deg(p.z / (polar_axis * polar_axis), std::hypot(p.x, p.y));
    long double longitude = normalize_360(atan2_deg(p.y, p.x) - sidereal_time);
    if (longitude > 180) longitude = longitude - 360;
    return {latitude, longitude};
}

}  // namespace

SolarSearch detail::solar_eclipse_near(const SyzygyTrack& track) {
    SolarSearch result{std::nullopt, false};
    const long double greatest = detail::minimum_within([&](long double t) { return norm(axis_geometry(track.at(t)).foot); },
                                            track.begin(), track.end(), time_tolerance);
    const Bodies b = track.at(greatest);
    const AxisGeometry axis = axis_geometry(b);
    // The penumbra's radius in the fundamental plane exceeds the Moon's own
    // radius by the cone's spread over the Moon's distance (about 0.55 Earth
    // radii in all); the test allows for more than that.
    const long double gamma_abs = norm(axis.foot);
    const long double spread = norm(b.moon) * (sun_radius + k_penumbra) / norm(b.sun - b.moon);
    result.penumbra_may_touch = gamma_abs < 1 + k_penumbra + spread + 0.02L;
    const DiscsSeen seen = discs_seen(b, axis.surface);
    const bool central_axis = axis.scaled < 1;
    if (!central_axis && !(seen.distance < seen.sun + seen.moon_penumbral)) return result;

    SolarEclipse e;
    e.greatest = static_cast<TDateTime>(greatest);
    e.gamma = axis.foot.z < 0 ? -gamma_abs : gamma_abs;
    // When the axis misses the Earth, the catalogues give the part of the
    // Sun's diameter covered at the limb point (Explanatory Supplement: the
    // Besselian (L1 - Delta) / (L1 + L2) there), also when the umbra or the
    // antumbra reaches that point: 1.014, not the ratio of the diameters
    // 1.057, for the non-central total eclipse of 19 May 1928.
    e.magnitude = central_axis ? eclipse_magnitude(seen) : diameter_covered(seen);
    e.greatest_at = geographic(track, greatest, axis.surface, b.equation_of_equinoxes);
    if (central_axis || central_phase(seen)) {
        e.kind = seen.moon_umbral > seen.sun ? SolarEclipseKind::Total : SolarEclipseKind::Annular;
    } else {
        e.kind = SolarEclipseKind::Partial;
    }
    if (central_axis) {
        // Along the central line, from where the axis first meets the Earth
        // to where it leaves: total where the umbra's vertex lies below the
        // surface, annular where above.  The surface is nearest the Moon at
        // mid-track, so both ends are looked at, and points in between.
        const auto outside = [&](long double t) { return axis_geometry(track.at(t)).scaled - 1; };
        const long double f0 = axis.scaled - 1;
        const long double first = contact(outside, greatest, f0, -1, 0.05L, track.begin());
        const long double last = contact(outside, greatest, f0, +1, 0.05L, track.end());
        bool total = false, annular = false;
        constexpr int samples = 16;
        for (int i = 0; i <= samples; ++i) {
            const long double t = first + (last - first) * i / samples;
            const Bodies bt = track.at(t);
            const DiscsSeen s = discs_seen(bt, axis_geometry(bt).surface);
            (s.moon_umbral > s.sun ? total : annular) = true;
        }
        if (total && annular) e.kind = SolarEclipseKind::Hybrid;
    }
    result.eclipse = e;
    return result;
}

std::vector<SolarEclipse> solar_eclipses(TDateTime from, TDateTime to) {
    check_range(from, to);
    std::vector<SolarEclipse> eclipses;
    if (from == to) return eclipses;
    for (const long double new_moon : eclipse_seasons(from, to, 0, season_margin)) {
        const SolarSearch s = solar_eclipse_near(SyzygyTrack(new_moon));
        if (s.eclipse && in_range(s.eclipse->greatest, from, to)) eclipses.push_back(*s.eclipse);
    }
    return eclipses;
}

}  // namespace quendar
