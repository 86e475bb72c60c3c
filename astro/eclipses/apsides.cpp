// The Moon's perigees and apogees: lunar_apsides of eclipses.h.
//
// lunar_apsides(from, to)  from, to: TT, TDateTime (days).  The extrema of
//                          the Moon's geocentric distance (km, centre to
//                          centre, moon_position's main terms of ELP-2000/82)
//                          and their instants (TT).
//
// Reference: Meeus, Astronomical Algorithms, ch. 50 (the mean apsides and
// the largest periodic terms of table 50.A, for the start values).
//
// Notes: the distance near an apsis changes so slowly that terms the series
// leaves out move the instant by minutes; the instants are those of this
// theory, not of a full ephemeris (see eclipses.h).
#include <cmath>
#include <cstdint>
#include <iterator>
#include <optional>

#include "angles.h"
#include "eclipses.h"
#include "fpmath.h"
#include "instant_range.h"
#include "moon.h"
#include "moon_internal.h"
#include "search.h"

namespace quendar {

namespace {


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

// The extremum of the Moon's distance near `start` (search.h): the vertex of
// the parabola through three distances h apart, for h = 0.1, 0.01 and
// 0.001 day (the cubic term moves the vertex by about 0.1 h^2 / day, under a
// second at the last).  A start value more than a day off moves a day at a
// time.
LunarApsis apsis_near(long double start, Apsis kind) {
    static constexpr long double steps[] = {0.1L, 0.01L, 0.001L};
    const std::optional<long double> t =
        detail::extremum_by_parabolas(moon_distance, start, kind == Apsis::Perigee ? -1 : 1, steps, 1, 20);
    if (!t) throw EInvalidOp("Apsis ohne Lösung bei " + datetime_text(static_cast<TDateTime>(start)));
    return {kind, static_cast<TDateTime>(*t), moon_distance(*t)};
}

}  // namespace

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
