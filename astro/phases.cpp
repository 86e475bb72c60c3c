#include "phases.h"

#include <cmath>
#include <cstdint>

#include "angles.h"
#include "constants.h"
#include "fpmath.h"
#include "instant_range.h"
#include "moon.h"
#include "moon_internal.h"
#include "phase_root.h"
#include "search.h"

namespace quendar {

namespace {

// Signed difference a - b of two angles, degrees in (-180, 180].
long double angle_difference(long double a, long double b) {
    const long double d = normalize_360(a - b);
    return d > 180 ? d - 360 : d;
}

// --- Start values: the mean phases and their periodic corrections (Meeus ch. 49) ---

// One periodic correction c E^e sin(m M + mp M' + f F + o Omega), days, with
// its coefficient c for new moon, full moon and the quarters (Meeus's three
// tables after 49.1, side by side; 0 where a table lacks the argument).  The
// argument M' + 2 M takes E^0 at new and full moon but E^2 at the quarters, so
// it has two rows.  The quarters add their own correction W in code.
struct PhaseTerm {
    long double new_moon, full_moon, quarter;
    std::int8_t e_power, M, Mprime, F, Omega;
};
constexpr PhaseTerm phase_terms[] = {
    {-0.40720L, -0.40614L, -0.62801L, 0, 0, 1, 0, 0},  // M'
    {0.17241L, 0.17302L, 0.17172L, 1, 1, 0, 0, 0},     // M
    {0.01608L, 0.01614L, 0.00862L, 0, 0, 2, 0, 0},     // 2M'
    {0.01039L, 0.01043L, 0.00804L, 0, 0, 0, 2, 0},     // 2F
    {0.00739L, 0.00734L, 0.00454L, 1, -1, 1, 0, 0},    // M' - M
    {-0.00514L, -0.00515L, -0.01183L, 1, 1, 1, 0, 0},  // M' + M
    {0.00208L, 0.00209L, 0.00204L, 2, 2, 0, 0, 0},     // 2M
    {-0.00111L, -0.00111L, -0.00180L, 0, 0, 1, -2, 0}, // M' - 2F
    {-0.00057L, -0.00057L, -0.00070L, 0, 0, 1, 2, 0},  // M' + 2F
    {0.00056L, 0.00056L, 0.00027L, 1, 1, 2, 0, 0},     // 2M' + M
    {-0.00042L, -0.00042L, -0.00040L, 0, 0, 3, 0, 0},  // 3M'
    {0.00042L, 0.00042L, 0.00032L, 1, 1, 0, 2, 0},     // M + 2F
    {0.00038L, 0.00038L, 0.00032L, 1, 1, 0, -2, 0},    // M - 2F
    {-0.00024L, -0.00024L, -0.00034L, 1, -1, 2, 0, 0}, // 2M' - M
    {-0.00017L, -0.00017L, -0.00017L, 0, 0, 0, 0, 1},  // Omega
    {-0.00007L, -0.00007L, 0, 0, 2, 1, 0, 0},          // M' + 2M
    {0, 0, -0.00028L, 2, 2, 1, 0, 0},                  // M' + 2M, quarters
    {0.00004L, 0.00004L, 0.00002L, 0, 0, 2, -2, 0},    // 2M' - 2F
    {0.00004L, 0.00004L, 0.00003L, 0, 3, 0, 0, 0},     // 3M
    {0.00003L, 0.00003L, 0.00003L, 0, 1, 1, -2, 0},    // M' + M - 2F
    {0.00003L, 0.00003L, 0.00004L, 0, 0, 2, 2, 0},     // 2M' + 2F
    {-0.00003L, -0.00003L, -0.00004L, 0, 1, 1, 2, 0},  // M' + M + 2F
    {0.00003L, 0.00003L, 0.00002L, 0, -1, 1, 2, 0},    // M' - M + 2F
    {-0.00002L, -0.00002L, -0.00005L, 0, -1, 1, -2, 0}, // M' - M - 2F
    {-0.00002L, -0.00002L, -0.00002L, 0, 1, 3, 0, 0},  // 3M' + M
    {0.00002L, 0.00002L, 0, 0, 0, 4, 0, 0},            // 4M'
    {0, 0, 0.00004L, 0, -2, 1, 0, 0},                  // M' - 2M
};

// The planetary arguments A1 ... A14 (degrees, phase + rate k) and their
// coefficients (days), common to all phases.  A1 has a T^2 term besides.
struct PlanetaryTerm {
    long double phase, rate, coefficient;
};
constexpr PlanetaryTerm planetary_terms[] = {
    {299.77L, 0.107408L, 0.000325L}, {251.88L, 0.016321L, 0.000165L}, {251.83L, 26.651886L, 0.000164L},
    {349.42L, 36.412478L, 0.000126L}, {84.66L, 18.206239L, 0.000110L}, {141.74L, 53.303771L, 0.000062L},
    {207.14L, 2.453732L, 0.000060L},  {154.84L, 7.306860L, 0.000056L}, {34.52L, 27.261239L, 0.000047L},
    {207.19L, 0.121824L, 0.000042L},  {291.34L, 1.844379L, 0.000040L}, {161.72L, 24.198154L, 0.000037L},
    {239.56L, 25.513099L, 0.000035L}, {331.55L, 3.592518L, 0.000023L},
};

// Quarter number n counts principal phases from the new moon of 2000-01-06:
// n = 4k in Meeus's lunation number k.
long double lunation(std::int64_t n) { return static_cast<long double>(n) / 4; }

Quarter quarter_of(std::int64_t n) { return static_cast<Quarter>(((n % 4) + 4) % 4); }
std::int64_t floor_div(std::int64_t n, std::int64_t d) { return (n - ((n % d) + d) % d) / d; }

// TDateTime (TT) of the mean phase n: Meeus 49.1, moved to where the mean
// elongation D of this library's Moon (Meeus 47.2) is 90 n degrees.  The D
// implied by 49.1 has a T^2 term 0.00025 deg/century^2 more negative; by the
// year 9999 that alone would put it three hours from the phases of this theory.
long double mean_phase(std::int64_t n) {
    const long double k = lunation(n);
    const long double T = k / 1236.85L;
    const long double jde = new_moon_2000_jde + synodic_month * k +
                            T * T * (0.00015437L + T * (-0.000000150L + T * 0.00000000073L));
    const long double T1 = (jde - j2000_jd) / days_per_century;
    const long double D = moon_mean_elongation(T1);
    // deg/day; the T^2 term changes it by 1e-6 relative at most.
    const long double D_rate = 445267.1115168L / days_per_century;
    return jde - angle_difference(D, 90.0L * static_cast<int>(quarter_of(n))) / D_rate - jd_offset;
}

// --- The root of the elongation ---

// The Sun's apparent longitude is smooth: over a few minutes it is a straight
// line to far better than the 0.44" that the elongation gains per second at
// its slowest (10.5 deg/day).  The root finder therefore evaluates the
// 2,425-term Sun once per phase, at the start value t_a, and continues it as
// lambda(t_a) + rate (t - t_a) while it iterates on the Moon's longitude
// alone.  The rate is the derivative of Meeus's low-accuracy Sun
// (25.2 to 25.4) plus that of the monthly 6.44" sin D by which the Earth
// swings about the Earth-Moon barycentre.  What it leaves out (planetary
// terms, nutation, the secular drift of VSOP87 from Meeus's mean Sun) puts it
// off by at most 1.1"/day over the years 1 to 9999 (measured at every 53rd
// phase), and the longitude bends by at most 2.5"/day^2 (2 e n^2 = 2.0 from
// the orbit's eccentricity, 0.3 from the barycentre term).  So while
// |t - t_a| <= max_sun_step = 0.01 day the line is off by at most
// 1.1 * 0.01 + 2.5 * 0.01^2 / 2 = 0.011", under 0.03 s of time.  The start
// values lie within 7 minutes of the roots (the worst, near the year 9999;
// within 70 s from 1 to 5000); a root further from t_a than max_sun_step
// starts a new round with the Sun evaluated there.
constexpr long double max_sun_step = 0.01L;  // days

// Derivative of the Sun's apparent longitude, degrees per day.
long double sun_rate(TDateTime t) {
    const long double T = (datetime_to_jd(t) - j2000_jd) / days_per_century;
    const long double M = 357.52911L + T * (35999.05029L - 0.0001537L * T);
    const long double M_rate = degrees_to_radians(35999.05029L - 2 * 0.0001537L * T);  // rad/century
    const long double c1 = 1.914602L - T * (0.004817L + 0.000014L * T);
    const long double c2 = 0.019993L - 0.000101L * T;
    const long double c3 = 0.000289L;
    const long double L0_rate = 36000.76983L + 2 * 0.0003032L * T;  // deg/century
    const long double C_rate = (c1 * cos_deg(M) + 2 * c2 * cos_deg(2 * M) + 3 * c3 * cos_deg(3 * M)) * M_rate;
    // Mean elongation of the Moon (Meeus 47.2) and its rate.
    const long double D = 297.8502042L + 445267.1115168L * T;
    const long double barycentre_rate = 6.44L / 3600 * cos_deg(D) * degrees_to_radians(445267.1115168L);
    return (L0_rate + C_rate + barycentre_rate) / days_per_century;
}

// The Moon's apparent longitude less `target`, less the straight-line Sun.
// Both longitudes come from the faster sums of moon_internal.h, which the
// tests find within 1e-10 degree of moon_position's and sun_position's over
// the years 1 to 9999: that moves a root by under 0.01 ms.
struct LinearSunElongation {
    TDateTime anchor;
    long double sun_longitude, sun_rate, target;

    long double operator()(long double t) const {
        // Rounding t to a TDateTime moves it by under 0.1 ms, even in 9999.
        return angle_difference(detail::moon_longitude_by_recurrence(static_cast<TDateTime>(t)),
                                sun_longitude + sun_rate * (t - anchor) + target);
    }
};

// Mean rate of the elongation, degrees per day: the first step's slope.
constexpr long double mean_elongation_rate = 360 / synodic_month;
constexpr long double time_tolerance = 1e-8L;  // days, below 1 ms
constexpr int max_rounds = 4, max_steps = 12;

// Start values lie within 7 minutes of the roots; phases whose start value
// lies further than this (days) outside [from, to) are not solved.
constexpr long double start_margin = 0.1L;

}  // namespace

namespace detail {

// Meeus's estimate of the true phase n: the mean phase with the periodic
// corrections of ch. 49.  It lies within 70 s of this library's own root from
// the year 1 to 5000 and within 7 minutes up to 9999, which is what the root
// finder needs from it.
long double estimated_phase(std::int64_t n) {
    const long double k = lunation(n);
    const long double T = k / 1236.85L;
    const long double E = 1 + T * (-0.002516L - 0.0000074L * T);
    const long double M = 2.5534L + 29.10535670L * k + T * T * (-0.0000014L - 0.00000011L * T);
    const long double Mp = 201.5643L + 385.81693528L * k +
                           T * T * (0.0107582L + T * (0.00001238L - 0.000000058L * T));
    const long double F = 160.7108L + 390.67050284L * k +
                          T * T * (-0.0016118L + T * (-0.00000227L + 0.000000011L * T));
    const long double Om = 124.7746L - 1.56375588L * k + T * T * (0.0020672L + 0.00000215L * T);

    const Quarter quarter = quarter_of(n);
    const long double PhaseTerm::*column = quarter == Quarter::NewMoon    ? &PhaseTerm::new_moon
                                           : quarter == Quarter::FullMoon ? &PhaseTerm::full_moon
                                                                          : &PhaseTerm::quarter;
    long double correction = 0;
    for (const PhaseTerm& term : phase_terms) {
        if (term.*column == 0) continue;
        const long double argument = term.M * M + term.Mprime * Mp + term.F * F + term.Omega * Om;
        long double value = term.*column * sin_deg(argument);
        for (int e = 0; e < term.e_power; ++e) value = value * E;
        correction = correction + value;
    }
    if (quarter == Quarter::FirstQuarter || quarter == Quarter::LastQuarter) {
        const long double W = 0.00306L - 0.00038L * E * cos_deg(M) + 0.00026L * cos_deg(Mp) -
                              0.00002L * cos_deg(Mp - M) + 0.00002L * cos_deg(Mp + M) +
                              0.00002L * cos_deg(2 * F);
        correction = correction + (quarter == Quarter::FirstQuarter ? W : -W);
    }
    for (std::size_t i = 0; i < std::size(planetary_terms); ++i) {
        const PlanetaryTerm& term = planetary_terms[i];
        long double argument = term.phase + term.rate * k;
        if (i == 0) argument = argument - 0.009173L * T * T;
        correction = correction + term.coefficient * sin_deg(argument);
    }
    return mean_phase(n) + correction;
}

}  // namespace detail

// Secant steps (search.h) on the Moon against the straight-line Sun,
// anchored anew when the root strays more than max_sun_step from the anchor.
// A secant from the estimate rather than a bracketed root: three or four
// evaluations of the Moon where a bracket needs a dozen, and the instants,
// which the tests and the exported calendars hold to the second, stay as
// they are.
long double detail::phase_root(long double t, Quarter quarter) {
    const long double target = 90.0L * static_cast<int>(quarter);
    for (int round = 0; round < max_rounds; ++round) {
        const TDateTime anchor = static_cast<TDateTime>(t);
        const LinearSunElongation g{anchor, detail::sun_longitude_fast(anchor), sun_rate(anchor), target};
        const SecantRoot r = secant_root(g, anchor, mean_elongation_rate, time_tolerance, max_steps);
        if (!r.settled) break;
        if (std::fabs(r.root - anchor) <= max_sun_step) return r.root;
        t = r.root;
    }
    throw EInvalidOp("Mondphase ohne Lösung bei " + datetime_text(static_cast<TDateTime>(t)));
}

std::vector<PhaseEvent> principal_phases(TDateTime from, TDateTime to) {
    check_range(from, to);
    std::vector<PhaseEvent> events;
    detail::for_each_phase_estimate(from, to, start_margin, std::nullopt, [&](std::int64_t n, long double start) {
        const long double t = detail::phase_root(start, quarter_of(n));
        const TDateTime instant = static_cast<TDateTime>(t);
        if (instant >= from && instant < to) events.push_back({quarter_of(n), instant, floor_div(n, 4)});
    });
    return events;
}

long double illuminated_fraction(TDateTime t) {
    check_instant(t, "Zeitpunkt");
    SkyPosition sun, moon;
    sun_position(sun, t);
    moon_position(moon, t);
    // Meeus 48.2 and 48.3: the geocentric elongation psi and the phase angle i.
    const long double cos_psi = cos_deg(moon.latitude) * cos_deg(moon.longitude - sun.longitude);
    // |cos psi| may round a hair above 1 at an exact conjunction.
    const long double sin_psi = sqrt_x(std::fmax(0.0L, 1 - cos_psi * cos_psi));
    const long double i = atan2_x(sun.distance * sin_psi, moon.distance - sun.distance * cos_psi);
    return (1 + cos_x(i)) / 2;  // Meeus 48.1
}

}  // namespace quendar
