// The root finder behind principal_phases, declared for its tests.  Not part
// of the library's interface.
#pragma once

#include <cstdint>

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

}  // namespace quendar::detail
