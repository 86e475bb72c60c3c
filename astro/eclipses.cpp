// Eclipses and apsides from sun_position and moon_position.
//
// Eclipses happen only at new and full moon, and only at those whose Moon is
// near a node of its orbit.  The search walks through the syzygies of the
// range by Meeus's estimate of the phase (ch. 49, phase_root.h) and drops
// every one whose mean argument of latitude F rules an eclipse out
// (|sin F| > 0.42, after Meeus ch. 54): about three of every four syzygies
// cost nothing but that estimate.  Around each that remains, the Moon is
// evaluated 7 times, 0.1 day apart (by the fast recurrence of moon_internal.h,
// which gives the nutation too), and the Sun 3 times, 0.3 day apart; their
// geocentric equatorial positions are interpolated between by Lagrange's
// polynomials.  Over +-0.3 day these follow the series to about 1e-8 degree
// (the fastest terms of the Moon's series have periods of two weeks), so every
// contact, maximum and point of the shadow is a root or a minimum of a cheap
// function, found by Illinois' regula falsi and golden-section search.  All
// that depends on a syzygy is computed from its number alone, so a range split
// anywhere gives the same events.
//
// Apsides: Meeus's mean perigee and apogee (ch. 50) with the largest of his
// periodic terms, then parabolas through three distances of the Moon, 0.1,
// 0.01 and 0.001 day apart.
#include "eclipses.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <tuple>
#include <utility>

#include "angles.h"
#include "fpmath.h"
#include "horizon.h"
#include "instant_range.h"
#include "moon.h"
#include "moon_internal.h"
#include "phase_root.h"
#include "phases.h"
#include "search.h"

namespace quendar {

namespace {

// --- Constants ---------------------------------------------------------------

constexpr long double seconds_per_day = 86400;
constexpr long double arcsecond = pi_x / (180 * 3600);  // radians
// sun_position gives R (au, VSOP87) times this many km.
constexpr long double au_km = 149597869;
// The Moon's radius in equatorial Earth radii: for the penumbra, the first and
// last contacts and the lunar eclipses; and for the umbra of solar eclipses.
constexpr long double k_penumbra = 0.272488L;
constexpr long double k_umbra = 0.272281L;
// The Sun's semi-diameter and horizontal parallax at 1 au, radians.
constexpr long double sun_semi_diameter_au = 959.63L * arcsecond;
constexpr long double sun_parallax_au = 8.794L * arcsecond;
// The Sun's radius in equatorial Earth radii, from its semi-diameter at 1 au.
const long double sun_radius = sun_semi_diameter_au * au_km / earth_equatorial_radius_km;
// The almanacs' shadow of the Earth: the parallax reduced for the flattening
// and the whole enlarged by a fiftieth for the atmosphere.
constexpr long double shadow_flattening = 0.998340L;
constexpr long double shadow_enlargement = 1.02L;
// The Sun's centre at sunrise and sunset, degrees: 34' of refraction and 16'
// of semi-diameter below the horizon.
constexpr long double daylight_altitude = -50.0L / 60;

// --- Vectors -----------------------------------------------------------------

struct Vec {
    long double x, y, z;
};
Vec operator+(Vec a, Vec b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vec operator-(Vec a, Vec b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec operator-(Vec a) { return {-a.x, -a.y, -a.z}; }
Vec operator*(long double s, Vec a) { return {s * a.x, s * a.y, s * a.z}; }
long double dot(Vec a, Vec b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vec cross(Vec a, Vec b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
long double norm(Vec a) { return sqrt_x(dot(a, a)); }

// Angle between two directions, radians, accurate also when it is tiny.
long double angle_between(Vec a, Vec b) { return atan2_x(norm(cross(a, b)), dot(a, b)); }

// arcsin and arccos of a value that rounding may have carried just past 1.
long double asin_clamped(long double x) { return asin_rad(std::clamp(x, -1.0L, 1.0L)); }
long double acos_clamped(long double x) {
    const long double c = std::clamp(x, -1.0L, 1.0L);
    return atan2_x(sqrt_x(1 - c * c), c);
}

// Geocentric equatorial vector (of date) from right ascension and
// declination in degrees and a distance.
Vec equatorial_vector(long double right_ascension, long double declination, long double distance) {
    const long double cos_dec = cos_deg(declination);
    return {distance * cos_dec * cos_deg(right_ascension), distance * cos_dec * sin_deg(right_ascension),
            distance * sin_deg(declination)};
}

constexpr long double time_tolerance = 1e-9L;  // days, 0.1 ms

// --- Sun and Moon around a syzygy -----------------------------------------------

// Delta T in days; the nodes just outside the years 1 to 9999 take the value
// at the end (as riseset.cpp does).
long double delta_t_days_at(long double tt) {
    const TDateTime inside =
        std::clamp(static_cast<TDateTime>(tt), first_instant, std::nextafter(end_instant, 0.0));
    return delta_t(inside) / seconds_per_day;
}

// The apparent geocentric places of Sun and Moon as vectors in equatorial
// Earth radii, and the equation of the equinoxes (degrees), at one instant.
struct Bodies {
    Vec moon, sun;
    long double equation_of_equinoxes;
};

// Sun and Moon within 0.3 day of a syzygy, interpolated.
class SyzygyTrack {
public:
    static constexpr int moon_nodes = 7;
    static constexpr long double moon_step = 0.1L;  // days
    static constexpr long double sun_step = 0.3L;   // days, nodes at -1, 0, 1 steps
    static constexpr long double half_width = 0.3L;

    explicit SyzygyTrack(long double centre) : centre_(centre), delta_t_days_(delta_t_days_at(centre)) {
        for (int j = 0; j < moon_nodes; ++j) {
            SkyPosition moon;
            long double nutation_longitude, true_obliquity;
            const TDateTime t = static_cast<TDateTime>(centre + (j - 3) * moon_step);
            detail::moon_position_by_recurrence(moon, nutation_longitude, true_obliquity, t);
            moon_[j] = equatorial_vector(moon.right_ascension, moon.declination,
                                         moon.distance / earth_equatorial_radius_km);
            equinoxes_[j] = equation_of_the_equinoxes(nutation_longitude, true_obliquity);
        }
        for (int j = 0; j < 3; ++j) {
            SkyPosition sun;
            sun_position(sun, static_cast<TDateTime>(centre + (j - 1) * sun_step));
            sun_[j] = equatorial_vector(sun.right_ascension, sun.declination, sun.distance / earth_equatorial_radius_km);
        }
    }

    long double centre() const { return centre_; }
    long double begin() const { return centre_ - half_width; }
    long double end() const { return centre_ + half_width; }
    long double delta_t_days() const { return delta_t_days_; }

    Bodies at(long double t) const {
        // Lagrange's weights for the nodes -3 .. 3 (Moon) and -1 .. 1 (Sun).
        const long double p = (t - centre_) / moon_step;
        long double w[moon_nodes];
        for (int j = 0; j < moon_nodes; ++j) {
            long double product = 1;
            for (int i = 0; i < moon_nodes; ++i)
                if (i != j) product = product * (p - (i - 3)) / (j - i);
            w[j] = product;
        }
        Bodies b{{0, 0, 0}, {0, 0, 0}, 0};
        for (int j = 0; j < moon_nodes; ++j) {
            b.moon = b.moon + w[j] * moon_[j];
            b.equation_of_equinoxes = b.equation_of_equinoxes + w[j] * equinoxes_[j];
        }
        const long double q = (t - centre_) / sun_step;
        b.sun = (q * (q - 1) / 2) * sun_[0] + (1 - q * q) * sun_[1] + (q * (q + 1) / 2) * sun_[2];
        return b;
    }

private:
    long double centre_, delta_t_days_;
    Vec moon_[moon_nodes];
    long double equinoxes_[moon_nodes];
    Vec sun_[3];
};

// --- The syzygies ------------------------------------------------------------

constexpr long double synodic_month = 29.530588861L;   // days, Meeus 49.1
constexpr long double new_moon_2000 = 2451550.09766L;  // JDE of the mean new moon k = 0

// No eclipse when |sin F| > 0.42 at the syzygy, F the Moon's mean argument
// of latitude (Meeus 47.5 at the estimated instant).  Meeus (ch. 54) takes
// 0.36 for his mean Moon; this library's Moon has eclipses up to 0.384 (a
// penumbral one of 2281 at 0.361), measured over the years 1 to 9999.
bool eclipse_possible(long double tt) {
    const long double T = (jd_offset + tt - 2451545) / 36525;
    const long double F =
        93.2720993L + T * (483202.0175273L + T * (-0.0034029L + T * (-1.0L / 3526000 + T / 863310000)));
    return std::fabs(sin_deg(F)) <= 0.42L;
}

// The estimated instants (TT) of the new moons (quarter 0) or full moons
// (quarter 2) within `margin` days of [from, to) that may bring an eclipse.
std::vector<long double> eclipse_seasons(TDateTime from, TDateTime to, int quarter, long double margin) {
    std::vector<long double> centres;
    const long double quarters_since_2000 = (datetime_to_jd(from) - new_moon_2000) / synodic_month * 4;
    std::int64_t n = round_to_int64(std::floor(quarters_since_2000)) - 4;
    n = n - (((n - quarter) % 4) + 4) % 4;  // n = quarter modulo 4
    for (;; n += 4) {
        const long double start = detail::estimated_phase(n);
        if (start >= to + margin) break;
        if (start < from - margin) continue;
        if (eclipse_possible(start)) centres.push_back(start);
    }
    return centres;
}

// Margin around [from, to) for the syzygies: every maximum, even a local one
// that the parallax moves by a few hours, lies within the track's 0.3 day.
constexpr long double season_margin = SyzygyTrack::half_width + 0.05L;

bool in_range(long double t, TDateTime from, TDateTime to) {
    const TDateTime instant = static_cast<TDateTime>(t);
    return instant >= from && instant < to;
}

[[noreturn]] void no_contact(const char* what, long double t) {
    throw EInvalidOp(std::string(what) + " ohne Lösung bei " + datetime_text(static_cast<TDateTime>(t)));
}

// The root of f on the side of t0 (where f < 0) towards `direction` (+1
// later, -1 earlier), within the track: steps of `step` days outwards until f
// turns positive, then regula falsi in the last step.
template <class F>
long double contact(F f, long double t0, long double f0, int direction, long double step, long double limit) {
    long double a = t0, fa = f0;
    for (;;) {
        long double b = a + direction * step;
        if (direction > 0 ? b > limit : b < limit) b = limit;
        const long double fb = f(b);
        if (fb >= 0) return detail::root_within(f, a, fa, b, fb, time_tolerance);
        if (b == limit) no_contact("Finsternis", t0);
        a = b, fa = fb;
    }
}

// --- Lunar eclipses ------------------------------------------------------------

// The Moon against the Earth's shadow at one instant, radians.
struct ShadowGeometry {
    long double distance;   // of the Moon's centre from the shadow's axis
    long double umbra, penumbra;  // radii of the shadow at the Moon's distance
    long double moon;       // the Moon's semi-diameter
};

ShadowGeometry shadow_geometry(const Bodies& b) {
    const long double moon_distance = norm(b.moon), sun_distance_au = norm(b.sun) * earth_equatorial_radius_km / au_km;
    const long double moon_parallax = asin_clamped(1 / moon_distance);
    const long double sun_semi_diameter = sun_semi_diameter_au / sun_distance_au;
    const long double sun_parallax = sun_parallax_au / sun_distance_au;
    ShadowGeometry g;
    g.distance = angle_between(b.moon, -b.sun);
    g.umbra = shadow_enlargement * (shadow_flattening * moon_parallax - sun_semi_diameter + sun_parallax);
    g.penumbra = shadow_enlargement * (shadow_flattening * moon_parallax + sun_semi_diameter + sun_parallax);
    g.moon = asin_clamped(k_penumbra / moon_distance);
    return g;
}

std::optional<LunarEclipse> lunar_eclipse_near(long double full_moon) {
    const SyzygyTrack track(full_moon);
    const auto geometry = [&](long double t) { return shadow_geometry(track.at(t)); };
    const long double greatest =
        detail::minimum_within([&](long double t) { return geometry(t).distance; }, track.begin(), track.end(), time_tolerance);
    const ShadowGeometry g = geometry(greatest);
    const long double penumbral_magnitude = (g.penumbra + g.moon - g.distance) / (2 * g.moon);
    if (!(penumbral_magnitude > 0)) return std::nullopt;
    LunarEclipse e;
    e.greatest = static_cast<TDateTime>(greatest);
    e.penumbral_magnitude = penumbral_magnitude;
    e.umbral_magnitude = (g.umbra + g.moon - g.distance) / (2 * g.moon);
    e.kind = e.umbral_magnitude >= 1  ? LunarEclipseKind::Total
             : e.umbral_magnitude > 0 ? LunarEclipseKind::Partial
                                      : LunarEclipseKind::Penumbral;
    // The contacts: the Moon's distance from the axis equal to the shadow's
    // radius plus (outer contacts) or minus (inner) its own.
    const auto contacts = [&](auto radius) {
        const auto f = [&](long double t) {
            const ShadowGeometry s = geometry(t);
            return s.distance - radius(s);
        };
        const long double f0 = f(greatest);
        return std::pair{static_cast<TDateTime>(contact(f, greatest, f0, -1, 0.05L, track.begin())),
                         static_cast<TDateTime>(contact(f, greatest, f0, +1, 0.05L, track.end()))};
    };
    std::tie(e.penumbral_begin, e.penumbral_end) =
        contacts([](const ShadowGeometry& s) { return s.penumbra + s.moon; });
    if (e.kind != LunarEclipseKind::Penumbral) {
        const auto [begin, end] = contacts([](const ShadowGeometry& s) { return s.umbra + s.moon; });
        e.partial_begin = begin, e.partial_end = end;
    }
    if (e.kind == LunarEclipseKind::Total) {
        const auto [begin, end] = contacts([](const ShadowGeometry& s) { return s.umbra - s.moon; });
        e.total_begin = begin, e.total_end = end;
    }
    return e;
}

// --- Solar eclipses: the shadow on the Earth ------------------------------------

// Sun and Moon seen from the point p (equatorial Earth radii, geocentric).
struct DiscsSeen {
    long double distance;  // between the centres, radians
    long double sun;       // the Sun's semi-diameter
    long double moon_penumbral, moon_umbral;  // the Moon's, with k_penumbra and k_umbra
};

DiscsSeen discs_seen(const Bodies& b, Vec p) {
    const Vec moon = b.moon - p, sun = b.sun - p;
    const long double moon_distance = norm(moon);
    return {angle_between(moon, sun), asin_clamped(sun_radius / norm(sun)), asin_clamped(k_penumbra / moon_distance),
            asin_clamped(k_umbra / moon_distance)};
}

// The catalogues' magnitude: the ratio of the apparent diameters during an
// annular or total phase, else the part of the Sun's diameter covered.
bool central_phase(const DiscsSeen& d) { return d.distance < std::fabs(d.moon_umbral - d.sun); }
long double diameter_covered(const DiscsSeen& d) { return (d.sun + d.moon_penumbral - d.distance) / (2 * d.sun); }
long double eclipse_magnitude(const DiscsSeen& d) {
    if (central_phase(d)) return d.moon_umbral / d.sun;
    return diameter_covered(d);
}

// The part of the Sun's disc covered (planar discs).
long double obscuration(const DiscsSeen& d) {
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

// The global circumstances; also the least distance of the axis, for the
// local search.
struct SolarSearch {
    std::optional<SolarEclipse> eclipse;
    bool penumbra_may_touch;  // a generous test for the local search
};

SolarSearch solar_eclipse_near(const SyzygyTrack& track) {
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

// --- Solar eclipses: from one place ---------------------------------------------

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
    long double best = track.begin(), best_value = separation(best);
    for (long double t = track.begin() + grid; t <= track.end() + grid / 2; t = t + grid) {
        const long double v = separation(t);
        if (v < best_value) best = t, best_value = v;
    }
    const long double greatest = detail::minimum_within(separation, std::max(track.begin(), best - grid),
                                            std::min(track.end(), best + grid), time_tolerance);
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
    const long double sin_daylight = sin_deg(daylight_altitude);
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

// --- Apsides ----------------------------------------------------------------------

// Meeus ch. 50: the mean perigee (k integer) or apogee (k + 1/2), JDE.
constexpr long double mean_apsis_epoch = 2451534.6698L;
constexpr long double anomalistic_month = 27.55454989L;

// One periodic term c sin(d D + m M + f F), days.
struct ApsisTerm {
    long double coefficient;
    std::int8_t D, M, F;
};
// The largest terms of Meeus's tables 50.A: a start value within about an
// hour of the extremum; the parabolas do the rest.
constexpr ApsisTerm perigee_terms[] = {
    {-1.6769L, 2, 0, 0}, {0.4589L, 4, 0, 0},  {-0.1856L, 6, 0, 0},  {0.0883L, 8, 0, 0},
    {-0.0773L, 2, -1, 0}, {0.0502L, 0, 1, 0}, {-0.0460L, 10, 0, 0}, {0.0422L, 4, -1, 0},
    {-0.0256L, 6, -1, 0}, {0.0253L, 12, 0, 0}, {0.0237L, 1, 0, 0},  {0.0162L, 8, -1, 0},
    {-0.0145L, 14, 0, 0}, {0.0129L, 0, 0, 2},
};
constexpr ApsisTerm apogee_terms[] = {
    {0.4392L, 2, 0, 0}, {0.0684L, 4, 0, 0},  {0.0456L, 0, 1, 0},  {0.0426L, 2, -1, 0},
    {0.0212L, 0, 0, 2}, {-0.0189L, 1, 0, 0}, {0.0144L, 6, 0, 0},  {0.0113L, 4, -1, 0},
};

// Estimated instant (TT, TDateTime) of the apsis j: perigee for even j,
// apogee for odd, k = j / 2 in Meeus's numbering.
long double estimated_apsis(std::int64_t j) {
    const long double k = static_cast<long double>(j) / 2;
    const long double T = k / 1325.55L;
    long double jde = mean_apsis_epoch + anomalistic_month * k +
                      T * T * (-0.0006691L + T * (-0.000001098L + T * 0.0000000052L));
    const long double D = 171.9179L + 335.9106046L * k + T * T * (-0.0100383L + T * (-0.00001156L + T * 0.000000055L));
    const long double M = 347.3477L + 27.1577721L * k + T * T * (-0.0008130L - 0.0000010L * T);
    const long double F = 316.6109L + 364.5287911L * k + T * T * (-0.0125053L - 0.0000148L * T);
    const bool perigee = j % 2 == 0;
    const ApsisTerm* terms = perigee ? perigee_terms : apogee_terms;
    const std::size_t count = perigee ? std::size(perigee_terms) : std::size(apogee_terms);
    for (std::size_t i = 0; i < count; ++i)
        jde = jde + terms[i].coefficient * sin_deg(terms[i].D * D + terms[i].M * M + terms[i].F * F);
    return jde - jd_offset;
}

long double moon_distance(long double tt) {
    SkyPosition moon;
    long double nutation_longitude, true_obliquity;
    detail::moon_position_by_recurrence(moon, nutation_longitude, true_obliquity, static_cast<TDateTime>(tt));
    return moon.distance;
}

// The extremum of the Moon's distance near `start`: the vertex of the
// parabola through three distances h apart, for h = 0.1, 0.01 and 0.001 day
// (the cubic term moves the vertex by about 0.1 h^2 / day, under a second at
// the last).  A start value more than a day off repeats the widest step.
LunarApsis apsis_near(long double start, Apsis kind) {
    long double t = start;
    const long double steps[] = {0.1L, 0.01L, 0.001L};
    for (int round = 0, i = 0; i < 3; ++round) {
        if (round > 20) throw EInvalidOp("Apsis ohne Lösung bei " + datetime_text(static_cast<TDateTime>(start)));
        const long double h = steps[i];
        const long double before = moon_distance(t - h), middle = moon_distance(t), after = moon_distance(t + h);
        const long double curvature = before - 2 * middle + after;
        const bool right_kind = kind == Apsis::Perigee ? curvature > 0 : curvature < 0;
        long double shift = right_kind ? h * (before - after) / (2 * curvature) : 0;
        if (!right_kind || std::fabs(shift) > 1) {
            // Not near the extremum yet: move a day towards it.
            const bool later = kind == Apsis::Perigee ? after < before : after > before;
            shift = later ? 1 : -1;
        } else if (std::fabs(shift) <= 2 * h) {
            ++i;
        }
        t = t + shift;
    }
    return {kind, static_cast<TDateTime>(t), moon_distance(t)};
}

}  // namespace

std::vector<LunarEclipse> lunar_eclipses(TDateTime from, TDateTime to) {
    check_range(from, to);
    std::vector<LunarEclipse> eclipses;
    if (from == to) return eclipses;
    for (const long double full_moon : eclipse_seasons(from, to, 2, season_margin)) {
        const std::optional<LunarEclipse> e = lunar_eclipse_near(full_moon);
        if (e && in_range(e->greatest, from, to)) eclipses.push_back(*e);
    }
    return eclipses;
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

std::vector<LunarApsis> lunar_apsides(TDateTime from, TDateTime to) {
    check_range(from, to);
    std::vector<LunarApsis> apsides;
    if (from == to) return apsides;
    // Meeus's corrections move an apsis by less than 2.5 days from the mean.
    constexpr long double margin = 3;
    std::int64_t j = round_to_int64(std::floor((datetime_to_jd(from) - mean_apsis_epoch) / anomalistic_month * 2)) - 2;
    for (;; ++j) {
        const long double start = estimated_apsis(j);
        if (start >= to + margin) break;
        if (start < from - margin) continue;
        const LunarApsis a = apsis_near(start, j % 2 == 0 ? Apsis::Perigee : Apsis::Apogee);
        if (a.instant >= from && a.instant < to) apsides.push_back(a);
    }
    return apsides;
}

}  // namespace quendar
