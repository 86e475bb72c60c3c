// Delta T = TT - UT, the difference between the theories' time and the
// clock's (Meeus, Astronomical Algorithms, ch. 10), by the polynomials of
// Espenak and Meeus.
#pragma once

#include "datetime.h"

namespace quendar {

// Delta T = TT - UT in seconds at the instant t, from the polynomials of
// Espenak and Meeus (NASA/TP-2006-214141) in the decimal year
// y = 2000 + (t - 36540.5) / 365.2425.  Before 1600 and after the present the
// polynomials are extrapolations: uncertain by minutes in 2200 and by hours
// at the ends of the range (about 214,000 s, 2.5 days, in 9999).  Adjacent
// polynomials meet with steps of at most 0.3 s.  t may be given in TT or UT:
// the two differ by Delta T itself, which moves the result by 0.4 s at most
// (in 9999).
long double delta_t(TDateTime t);

}  // namespace quendar
