// A body's apparent geocentric place, with the slowly varying parts of the
// sidereal time, on a fixed grid of TT and interpolated between: the cheap
// Moon and Sun of the searches and the day's track.  Internal to the
// astronomy library.
//
// Over 6 hours the Moon's coordinates, and over a day the Sun's, are smooth
// enough for a cubic through four grid points to follow them to a fraction of
// an arc second (the tests compare with the uninterpolated positions).
// Everything that varies with the Earth's rotation, the mean sidereal time
// and the hour angle, is computed exactly at every instant by the caller.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>

#include "constants.h"
#include "datetime.h"
#include "delta_t.h"
#include "instant_range.h"

namespace quendar::detail {

// A body and the slowly varying parts of the sidereal time at one instant:
// what the grid holds and what interpolation gives.
struct ApparentSample {
    long double right_ascension;        // degrees, apparent geocentric
    long double declination;            // degrees, apparent geocentric
    long double distance;               // km, centre to centre
    long double delta_t_days;           // TT - UT
    long double equation_of_equinoxes;  // degrees
};

// Delta T in days.  delta_t accepts the years 1 to 9999 only; the grid
// points that interpolation needs just outside them take the value at the
// end (Delta T changes by 0.03 s a day there).
inline long double delta_t_days_at(TDateTime tt) {
    const TDateTime inside = std::clamp(tt, first_instant, std::nextafter(end_instant, 0.0));
    return delta_t(inside) / seconds_per_day;
}

// The body of Sample(tt) on the grid of TT multiples of 1 / points_per_day
// days, interpolated between.  Grid points are computed when first needed
// and kept in a small ring, since searches move forward.
template <ApparentSample (*Sample)(TDateTime), int points_per_day>
class ApparentTrack {
public:
    ApparentTrack() {
        for (Node& node : ring_) node.index = std::numeric_limits<std::int64_t>::min();
    }

    // Lagrange's cubic through the grid points k - 1 .. k + 2, for t between
    // k and k + 1 (in grid steps); the right ascension unwrapped around k's.
    ApparentSample at(TDateTime tt) {
        const double scaled = tt * points_per_day;  // exact for 4 points a day; for 1 trivially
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
        ApparentSample sum{0, 0, 0, 0, 0};
        for (int j = 0; j < 4; ++j) {
            const ApparentSample& m = node(index - 1 + j);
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

private:
    struct Node {
        std::int64_t index;
        ApparentSample sample;
    };

    const ApparentSample& node(std::int64_t index) {
        Node& slot = ring_[static_cast<std::uint64_t>(index) % ring_.size()];
        if (slot.index != index) {
            slot.index = index;
            // index / points_per_day is exact in a double for 1, 2 and 4.
            slot.sample = Sample(static_cast<TDateTime>(index) / points_per_day);
        }
        return slot.sample;
    }

    // A search step spans at most one day, four grid intervals of the Moon,
    // and needs the points one before and two after: 7 points, and a few to
    // spare.
    std::array<Node, 16> ring_;
};

// The Moon of moon_position_by_recurrence with its nutation (moon_internal.h).
ApparentSample moon_sample(TDateTime tt);
// The Sun of sun_position_fast (moon_internal.h), within 1e-11 degree of
// sun_position.
ApparentSample sun_sample(TDateTime tt);

// The Moon every 6 hours, as moonrise and moonset and the day's track use it.
using MoonTrack = ApparentTrack<moon_sample, 4>;
// The Sun once a day.
using SunTrack = ApparentTrack<sun_sample, 1>;

}  // namespace quendar::detail
