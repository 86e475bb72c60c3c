// Moonrise and moonset as the zeros of a continuous function of time, the
// altitude of the Moon's upper limb with the 34' of refraction, searched
// over the whole range at once rather than day by day.
//
// The Moon (ELP-2000/82 main terms with nutation, moon_position by angle
// addition, see moon_internal.h) is evaluated on a fixed
// grid of TT, every 6 hours; right ascension, declination, distance, Delta T
// and the equation of the equinoxes are interpolated between the grid points
// by cubics through four of them.  Over 6 hours the Moon's coordinates are
// smooth enough for a cubic to follow them to a fraction of an arc second,
// under 0.1 s of the events (the tests compare with the uninterpolated
// function).  Everything that varies with the Earth's rotation, the mean
// sidereal time and the hour angle, is computed exactly at every instant.
//
// The search steps through the range with steps that cannot jump over a
// zero, from a bound M on the function's rate: |g(t)| / M.  Where that step
// would be shorter than 20 minutes it takes 20 minutes and checks with a
// bound K on the curvature whether two zeros can hide in between (the Moon
// grazing the horizon: a rise and a set minutes apart); if they can, it looks
// for the function's extremum there.  Each crossing is then narrowed down to
// two adjacent TDateTime values, so that the instant does not depend on where
// the search started (a range split anywhere gives the same events).
#include "riseset.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "angles.h"
#include "fpmath.h"
#include "horizon.h"
#include "instant_range.h"
#include "moon.h"
#include "moon_internal.h"
#include "phases.h"

namespace quendar {

namespace {

constexpr long double seconds_per_day = 86400;

// The Moon and the slowly varying parts of the sidereal time at one instant:
// what the grid holds and what interpolation gives.
struct MoonSample {
    long double right_ascension;        // degrees, apparent geocentric
    long double declination;            // degrees, apparent geocentric
    long double distance;               // km, centre to centre
    long double delta_t_days;           // TT - UT
    long double equation_of_equinoxes;  // degrees
};

// Delta T in days.  delta_t accepts the years 1 to 9999 only; the grid
// points that interpolation needs just outside them take the value at the
// end (Delta T changes by 0.03 s a day there).
long double delta_t_days_at(TDateTime tt) {
    const TDateTime inside = std::clamp(tt, first_instant, std::nextafter(end_instant, 0.0));
    return delta_t(inside) / seconds_per_day;
}

MoonSample moon_sample(TDateTime tt) {
    SkyPosition moon;
    long double nutation_longitude, true_obliquity;
    detail::moon_position_by_recurrence(moon, nutation_longitude, true_obliquity, tt);
    return {moon.right_ascension, moon.declination, moon.distance, delta_t_days_at(tt),
            equation_of_the_equinoxes(nutation_longitude, true_obliquity)};
}

// The Moon's topocentric altitude and semi-diameter at tt, as sines.
struct UpperLimb {
    long double sin_altitude;       // of the centre, over the geodetic horizon
    long double sin_semi_diameter;  // topocentric
};

UpperLimb upper_limb(const Observer& observer, TDateTime tt, const MoonSample& moon) {
    const long double jd_ut = datetime_to_jd(tt) - moon.delta_t_days;
    const long double sidereal_time = apparent_sidereal_time(jd_ut, moon.equation_of_equinoxes);
    const long double hour_angle = sidereal_time + observer.longitude - moon.right_ascension;
    const long double sin_parallax = earth_equatorial_radius_km / moon.distance;
    const MeridianVector v = topocentric_vector(observer, hour_angle, moon.declination, sin_parallax);
    // r', the topocentric distance in units of the geocentric one.
    const long double r = sqrt_x(v.x * v.x + v.y * v.y + v.z * v.z);
    return {sin_altitude(observer, v), moon_radius_in_earth_radii * sin_parallax / r};
}


// The Moon on the grid of TT multiples of 6 hours, interpolated between, and
// the function g(t) = sin h' + sin(s + 34') whose sign is that of
// h' + s + 34' (h' the topocentric altitude, s the semi-diameter): positive
// while the upper limb is above the horizon.  Grid points are computed when
// first needed and kept in a small ring, since the search moves forward.
class MoonTrack {
public:
    explicit MoonTrack(const Observer& observer)
        : observer_(observer), cos_refraction_(cos_deg(horizon_refraction)),
          sin_refraction_(sin_deg(horizon_refraction)) {
        for (Node& node : ring_) node.index = std::numeric_limits<std::int64_t>::min();
    }

    long double limb(TDateTime tt) {
        const UpperLimb limb = upper_limb(observer_, tt, interpolate(tt));
        const long double sin_s = limb.sin_semi_diameter;
        const long double cos_s = sqrt_x(1 - sin_s * sin_s);
        return limb.sin_altitude + (sin_s * cos_refraction_ + cos_s * sin_refraction_);
    }

private:
    static constexpr int points_per_day = 4;

    struct Node {
        std::int64_t index;
        MoonSample moon;
    };

    const MoonSample& node(std::int64_t index) {
        Node& slot = ring_[static_cast<std::uint64_t>(index) % ring_.size()];
        if (slot.index != index) {
            slot.index = index;
            // index / 4 is exact in a double.
            slot.moon = moon_sample(static_cast<TDateTime>(index) / points_per_day);
        }
        return slot.moon;
    }

    // Lagrange's cubic through the grid points k - 1 .. k + 2, for t between
    // k and k + 1 (in grid steps); the right ascension unwrapped around k's.
    MoonSample interpolate(TDateTime tt) {
        const double scaled = tt * points_per_day;  // exact
        const double k = std::floor(scaled);
        const long double p = scaled - k;  // exact, in [0, 1)
        const std::int64_t index = static_cast<std::int64_t>(k);
        const long double weights[4] = {
            -p * (p - 1) * (p - 2) / 6,
            (p + 1) * (p - 1) * (p - 2) / 2,
            -(p + 1) * p * (p - 2) / 2,
            (p + 1) * p * (p - 1) / 6,
        };
        const long double ra_k = node(index).right_ascension;
        MoonSample sum{0, 0, 0, 0, 0};
        for (int j = 0; j < 4; ++j) {
            const MoonSample& m = node(index - 1 + j);
            long double ra = m.right_ascension;
            if (ra - ra_k > 180) ra = ra - 360;
            if (ra - ra_k < -180) ra = ra + 360;
            const long double w = weights[j];
            sum.right_ascension = sum.right_ascension + w * ra;
            sum.declination = sum.declination + w * m.declination;
            sum.distance = sum.distance + w * m.distance;
            sum.delta_t_days = sum.delta_t_days + w * m.delta_t_days;
            sum.equation_of_equinoxes = sum.equation_of_equinoxes + w * m.equation_of_equinoxes;
        }
        return sum;
    }

    Observer observer_;
    long double cos_refraction_, sin_refraction_;
    // A search step spans at most one day, four grid intervals, and needs
    // the points one before and two after: 7 points, and a few to spare.
    std::array<Node, 16> ring_;
};

bool above(long double g) { return g >= 0; }

// The shortest step of the search and the longest (days).
constexpr long double short_step = 1.0L / 72;  // 20 minutes
constexpr long double long_step = 1;

class RiseSetSearch {
public:
    RiseSetSearch(const GeoPlace& place, TDateTime from, TDateTime to)
        : track_(observer_at(place)), from_(from), to_(to) {
        // Bounds on g (a sine, so in radians) for any position of the Moon:
        // its rate is at most the hour angle's 6.05 rad/day (347 deg/day)
        // times cos(latitude) plus the Moon's own motion in declination
        // (0.13 rad/day at most) and the parallax's change; its second
        // derivative at most 6.05^2 cos(latitude) plus small terms of the
        // declination's and the parallax's change.  Both with margin.
        const long double cos_latitude = std::fabs(cos_deg(place.latitude));
        max_rate_ = 6.3L * cos_latitude + 0.45L;
        max_curvature_ = 45 * cos_latitude + 1;
    }

    std::vector<HorizonEvent> run() {
        // Start one TDateTime before `from`, so that an event exactly at
        // `from` is a change of sign too.
        double a = std::nextafter(from_, -std::numeric_limits<double>::infinity());
        long double ga = track_.limb(a);
        while (a < to_) {
            const long double safe_step = std::fabs(ga) / max_rate_;
            const bool forced = safe_step < short_step;
            const long double step = std::min(std::max(safe_step, short_step), long_step);
            double b = static_cast<double>(a + step);
            if (b <= a) b = std::nextafter(a, to_);
            b = std::min(b, to_);
            const long double gb = track_.limb(b);
            if (above(ga) != above(gb)) {
                add(a, ga, b, gb);
            } else if (forced) {
                // g keeps its sign at both ends; two zeros in between need
                // room for g to get there and back at the bounded rate, and
                // more bend than the curvature bound allows for the chord.
                const long double width = b - a;
                const long double nearer = std::min(std::fabs(ga), std::fabs(gb));
                if (std::fabs(ga) + std::fabs(gb) <= max_rate_ * width &&
                    nearer <= max_curvature_ * width * width / 8)
                    find_grazing_pair(a, ga, b, gb);
            }
            a = b;
            ga = gb;
        }
        return std::move(events_);
    }

private:
    // The crossing between a and b, narrowed down to the first TDateTime at
    // which g has b's sign: regula falsi with the Illinois modification,
    // bisection when that stalls.
    void add(double a, long double ga, double b, long double gb) {
        const bool rising = above(gb);
        int kept = 0;  // +1 when the last step kept a, -1 when it kept b
        for (int i = 0;; ++i) {
            const double next = std::nextafter(a, b);
            if (next >= b) break;
            double m = i < 40 ? static_cast<double>(a + (b - a) * (ga / (ga - gb))) : a + (b - a) / 2;
            if (!(m > a && m < b)) m = a + (b - a) / 2;
            if (!(m > a && m < b)) m = next;
            const long double gm = track_.limb(m);
            if (above(gm) == rising) {
                b = m, gb = gm;
                if (kept == 1) ga = ga / 2;
                kept = 1;
            } else {
                a = m, ga = gm;
                if (kept == -1) gb = gb / 2;
                kept = -1;
            }
        }
        if (b >= from_ && b < to_)
            events_.push_back({rising ? HorizonCrossing::Rise : HorizonCrossing::Set, b});
    }

    // Golden-section search for the extremum of g between a and b towards
    // the other sign, stopped as soon as g reaches that sign: then the Moon
    // crosses the horizon twice in between.
    void find_grazing_pair(double a, long double ga, double b, long double gb) {
        const bool side = above(ga);
        const long double sign = side ? 1 : -1;  // the extremum is the minimum of sign * g
        const long double inverse_phi = 0.61803398874989484820L;
        long double lo = a, hi = b;
        long double c = hi - (hi - lo) * inverse_phi, d = lo + (hi - lo) * inverse_phi;
        long double gc = track_.limb(static_cast<double>(c)), gd = track_.limb(static_cast<double>(d));
        for (int i = 0; i < 40 && above(gc) == side && above(gd) == side && hi - lo > 1e-8L; ++i) {
            if (sign * gc < sign * gd) {
                hi = d, d = c, gd = gc;
                c = hi - (hi - lo) * inverse_phi;
                gc = track_.limb(static_cast<double>(c));
            } else {
                lo = c, c = d, gc = gd;
                d = lo + (hi - lo) * inverse_phi;
                gd = track_.limb(static_cast<double>(d));
            }
        }
        const bool at_c = above(gc) != side;
        if (!at_c && above(gd) == side) return;
        const double middle = static_cast<double>(at_c ? c : d);
        const long double g_middle = at_c ? gc : gd;
        if (!(middle > a && middle < b)) return;
        add(a, ga, middle, g_middle);
        add(middle, g_middle, b, gb);
    }

    MoonTrack track_;
    TDateTime from_, to_;
    long double max_rate_, max_curvature_;
    std::vector<HorizonEvent> events_;
};

}  // namespace

long double moon_upper_limb_altitude(const GeoPlace& place, TDateTime tt) {
    check_place(place);
    check_instant(tt, "Zeitpunkt");
    const UpperLimb limb = upper_limb(observer_at(place), tt, moon_sample(tt));
    return asin_deg(limb.sin_altitude) + asin_deg(limb.sin_semi_diameter) + horizon_refraction;
}

std::vector<HorizonEvent> moon_rises_and_sets(const GeoPlace& place, TDateTime from, TDateTime to) {
    check_place(place);
    check_range(from, to);
    if (from == to) return {};
    return RiseSetSearch(place, from, to).run();
}

}  // namespace quendar
