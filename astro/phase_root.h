// The root finder behind principal_phases, declared for its tests.  Not part
// of the library's interface.
#pragma once

#include "phases.h"

namespace quendar::detail {

// The instant (TT) at which normalize_360(Moon's longitude - Sun's longitude)
// of moon_position and sun_position equals 90 q degrees for the quarter q,
// from a start value within a few days of it (beyond about ten days the
// iteration may reach the same quarter of another lunation).  To well under
// 0.1 s.  EInvalidOp if the iteration fails to settle (not seen).
long double phase_root(long double start, Quarter quarter);

}  // namespace quendar::detail
