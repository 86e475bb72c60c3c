// Lunar eclipses: lunar_eclipses of eclipses.h.
//
// lunar_eclipses(from, to)  from, to: TT, TDateTime (days).  For each full
//                          moon of eclipse_seasons, the instant (TT) of the
//                          least angular distance of the Moon's apparent
//                          geocentric place from the point opposite the
//                          Sun's (greatest eclipse), the magnitudes there
//                          (units of the Moon's diameter), and the contacts
//                          (TT) with penumbra and umbra as roots of that
//                          distance less the sum or difference of the radii.
//
// Reference: the Explanatory Supplement to the Astronomical Almanac (1992),
// ch. 8 (Chauvenet's shadow: the parallax times 0.998340 for the flattening,
// the radii enlarged by 1.02 for the atmosphere); Meeus, Astronomical
// Algorithms, ch. 54.
//
// Notes: the Moon's radius here is the penumbral k, 0.272488, for every
// contact, as the catalogues take it.  Danjon's enlargement, which some
// sources use, gives smaller magnitudes (see eclipses.h).
#include <optional>
#include <tuple>
#include <utility>

#include "eclipses.h"
#include "eclipses/track.h"
#include "instant_range.h"

namespace quendar {

using namespace detail;

namespace {

// The Sun's horizontal parallax at 1 au, radians.
constexpr long double sun_parallax_au = 8.794L * arcsecond;
// The almanacs' shadow of the Earth: the parallax reduced for the flattening
// and the whole enlarged by a fiftieth for the atmosphere.
constexpr long double shadow_flattening = 0.998340L;
constexpr long double shadow_enlargement = 1.02L;

// The Moon against the Earth's shadow at one instant, radians.
struct ShadowGeometry {
    long double distance;   // of the Moon's centre from the shadow's axis
    long double umbra, penumbra;  // radii of the shadow at the Moon's distance
    long double moon;       // the Moon's semi-diameter
};

ShadowGeometry shadow_geometry(const Bodies& b) {
    const long double moon_distance = norm(b.moon), sun_distance_au = norm(b.sun) * earth_equatorial_radius_km / km_per_au;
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

}  // namespace quendar
