// The root finder behind principal_phases, declared for its tests, and the
// walk over the principal phases that principal_phases and the eclipses
// share.  Not part of the library's interface.
#pragma once

#include <cmath>
#include <cstdint>
#include <optional>

#include "constants.h"
#include "fpmath.h"
#include "moon.h"
#include "phases.h"

namespace quendar::detail {

// The instant (TT) at which normalize_360(Moon's longitude - Sun's longitude)
// of moon_position and sun_position equals 90 q degrees for the quarter q,
// from a start value within a few days of it (beyond about ten days the
// iteration may reach the same quarter of another lunation).  To well under
// 0.1 s.  EInvalidOp if the iteration fails to settle (not seen).
long double phase_root(long double start, Quarter quarter);

// Meeus's estimate (ch. 49: the mean phase with its periodic corrections,
// the quarters' W included) of the principal phase n, counted from the new
// moon of 2000-01-06 (n = 4k in Meeus's lunation number k), as a TDateTime in
// TT: the start value of phase_root.
long double estimated_phase(std::int64_t n);

// visit(n, estimate) for every principal phase n (numbered as for
// estimated_phase) whose estimate, a TDateTime in TT, lies within `margin`
// days of [from, to), in time order; with `only` set, for that quarter's
// phases alone (the new or the full moons of the eclipses).  The estimates
// lie within two days of the mean phases by which the walk starts, so it
// starts a whole lunation early and every phase of the range is met.
// The mean lunation number k of an instant (JDE, TT): Meeus 49.1 read
// backwards, JDE = 2451550.09766 + 29.530588861 k, without its terms in T^2
// and above, which stay under a day in the years 1 to 9999.
inline long double mean_lunation(long double jde) { return (jde - new_moon_2000_jde) / synodic_month; }

template <class Visit>
void for_each_phase_estimate(TDateTime from, TDateTime to, long double margin, std::optional<Quarter> only,
                             Visit&& visit) {
    const long double quarters_since_2000 = mean_lunation(datetime_to_jd(from)) * 4;
    std::int64_t n = round_to_int64(std::floor(quarters_since_2000)) - 4;
    if (only) n = n - (((n - static_cast<int>(*only)) % 4) + 4) % 4;  // n = the quarter modulo 4
    const int step = only ? 4 : 1;
    for (;; n += step) {
        const long double start = estimated_phase(n);
        if (start >= to + margin) break;
        if (start < from - margin) continue;
        visit(n, start);
    }
}

}  // namespace quendar::detail
