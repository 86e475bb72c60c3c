// The syzygy track's out-of-line parts: the walk over the syzygies that may
// bring an eclipse, and the failure of a contact (see eclipses/track.h).
#include "eclipses/track.h"

#include <cstdint>

#include "constants.h"
#include "instant_range.h"
#include "phase_root.h"

namespace quendar::detail {

namespace {

// No eclipse when |sin F| > 0.42 at the syzygy, F the Moon's mean argument
// of latitude (Meeus 47.5 at the estimated instant).  Meeus (ch. 54) takes
// 0.36 for his mean Moon; this library's Moon has eclipses up to 0.384 (a
// penumbral one of 2281 at 0.361), measured over the years 1 to 9999.
bool eclipse_possible(long double tt) {
    const long double T = (jd_offset + tt - j2000_jd) / days_per_century;
    const long double F = moon_argument_of_latitude(T);
    return std::fabs(sin_deg(F)) <= 0.42L;
}

}  // namespace

// The estimated instants (TT) of the new moons (quarter 0) or full moons
// (quarter 2) within `margin` days of [from, to) that may bring an eclipse.
std::vector<long double> eclipse_seasons(TDateTime from, TDateTime to, int quarter, long double margin) {
    std::vector<long double> centres;
    for_each_phase_estimate(from, to, margin, static_cast<Quarter>(quarter), [&](std::int64_t, long double start) {
        if (eclipse_possible(start)) centres.push_back(start);
    });
    return centres;
}

[[noreturn]] void no_contact(const char* what, long double t) {
    throw EInvalidOp(std::string(what) + " ohne Lösung bei " + datetime_text(static_cast<TDateTime>(t)));
}

}  // namespace quendar::detail
