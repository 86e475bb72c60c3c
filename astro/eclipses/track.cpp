// The syzygy track's out-of-line parts: Delta T at its centre, and the walk
// over the syzygies that may bring an eclipse (see eclipses/track.h).
#include "eclipses/track.h"

#include <cstdint>

#include "instant_range.h"
#include "phase_root.h"
#include "phases.h"

namespace quendar::detail {

// Delta T in days; the nodes just outside the years 1 to 9999 take the value
// at the end (as riseset.cpp does).
long double delta_t_days_at(long double tt) {
    const TDateTime inside =
        std::clamp(static_cast<TDateTime>(tt), first_instant, std::nextafter(end_instant, 0.0));
    return delta_t(inside) / seconds_per_day;
}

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

[[noreturn]] void no_contact(const char* what, long double t) {
    throw EInvalidOp(std::string(what) + " ohne Lösung bei " + datetime_text(static_cast<TDateTime>(t)));
}

}  // namespace quendar::detail
