// The principal phases as roots of this library's own elongation, their
// selection by range, Delta T and the illuminated fraction.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "near_x.h"

#include "angles.h"
#include "apparent_track.h"
#include "moon.h"
#include "moon_internal.h"
#include "vsop.h"
#include "vsop_internal.h"
#include "phase_root.h"
#include "phases.h"

using namespace quendar;

namespace {

constexpr TDateTime first_instant = -693593;  // 0001-01-01 00:00
constexpr TDateTime end_instant = 2958466;    // 10000-01-01 00:00
constexpr long double second = 1.0L / 86400;

// The elongation of moon_age less the phase's angle, degrees in (-180, 180]:
// zero at the phase, rising through it.
long double past_phase(long double t, Quarter quarter) {
    SkyPosition sun, moon;
    sun_position(sun, static_cast<TDateTime>(t));
    moon_position(moon, static_cast<TDateTime>(t));
    const long double d = normalize_360(moon.longitude - sun.longitude - 90 * static_cast<int>(quarter));
    return d > 180 ? d - 360 : d;
}

std::string date_text(TDateTime t) {
    std::uint16_t y, m, d;
    DecodeDate(t, y, m, d);
    const double hours = (t - std::floor(t)) * 24;
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d %06.3fh (%.9f)", y, m, d, hours, t);
    return buffer;
}

// One month in each of a spread of years, the first and the last month of the
// whole range included: every phase is a root of the full theory to 0.1 s
// (the elongation changes sign between 0.1 s before and after it), the
// phases follow each other in order, and nothing is missing between them.
TEST(PrincipalPhases, AreTheRootsOfTheTheoryInEveryEra) {
    const TDateTime months[][2] = {
        {first_instant, EncodeDate(1, 2, 1)},          {EncodeDate(622, 7, 1), EncodeDate(622, 8, 1)},
        {EncodeDate(1582, 10, 1), EncodeDate(1582, 11, 1)}, {EncodeDate(1752, 9, 1), EncodeDate(1752, 10, 1)},
        {EncodeDate(1900, 2, 1), EncodeDate(1900, 3, 1)}, {EncodeDate(2000, 1, 1), EncodeDate(2000, 2, 1)},
        {EncodeDate(2024, 12, 1), EncodeDate(2025, 1, 1)}, {EncodeDate(3000, 6, 1), EncodeDate(3000, 7, 1)},
        {EncodeDate(6000, 3, 1), EncodeDate(6000, 4, 1)}, {EncodeDate(9999, 12, 1), end_instant},
    };
    long double worst = 0;  // seconds
    for (const auto& month : months) {
        const std::vector<PhaseEvent> phases = principal_phases(month[0], month[1]);
        ASSERT_GE(phases.size(), 3u) << date_text(month[0]);
        ASSERT_LE(phases.size(), 5u) << date_text(month[0]);
        for (std::size_t i = 0; i < phases.size(); ++i) {
            const PhaseEvent& e = phases[i];
            SCOPED_TRACE(date_text(e.instant));
            EXPECT_GE(e.instant, month[0]);
            EXPECT_LT(e.instant, month[1]);
            const long double before = past_phase(e.instant - 0.1L * second, e.quarter);
            const long double after = past_phase(e.instant + 0.1L * second, e.quarter);
            EXPECT_LT(before, 0);
            EXPECT_GT(after, 0);
            const long double rate = (after - before) / 0.2L;  // degrees per second
            worst = std::max(worst, std::fabs(past_phase(e.instant, e.quarter) / rate));
            if (i > 0) {
                EXPECT_EQ(static_cast<int>(e.quarter), (static_cast<int>(phases[i - 1].quarter) + 1) % 4);
                const double gap = e.instant - phases[i - 1].instant;
                EXPECT_GT(gap, 5.5);
                EXPECT_LT(gap, 9.5);
            }
        }
        // Nothing before the first or after the last: the neighbours lie
        // outside the month.
        const double lead = phases.front().instant - month[0], tail = month[1] - phases.back().instant;
        EXPECT_LT(lead, 9.5);
        EXPECT_LT(tail, 9.5);
    }
    std::printf("largest distance from the theory's root: %.4Lf s\n", worst);
    EXPECT_LT(worst, 0.05L);
}

// The root finder takes the Sun's longitude from the VSOP87 sum in double
// precision and the Moon's by angle addition: both must be sun_position's and
// moon_position's longitudes over the whole range, to 1e-10 degree (which
// moves a phase by under 0.01 ms: the elongation gains 10.5 degrees a day at
// its slowest).  The instants include the ends, where tau reaches -2 and 8
// millennia.
TEST(PhaseRoot, FastLongitudesAreThoseOfSunAndMoonPosition) {
    long double worst_sun = 0, worst_moon = 0;
    for (int i = 0; i <= 4000; ++i) {
        const TDateTime t = first_instant + (end_instant - first_instant) * i / 4000.0 - (i == 4000) * 1e-3;
        SkyPosition sun, moon;
        sun_position(sun, t);
        moon_position(moon, t);
        const auto difference = [](long double a, long double b) {
            const long double d = normalize_360(a - b);
            return std::fabs(d > 180 ? d - 360 : d);
        };
        worst_sun = std::max(worst_sun, difference(detail::sun_longitude_fast(t), sun.longitude));
        // The VSOP87 sum beneath it, in all three coordinates (R in au held
        // to the same 1e-10: it moves the aberration by 2e-9").
        long double L, B, R, L_fast, B_fast, R_fast;
        earth_heliocentric(t, L, B, R);
        detail::earth_heliocentric_fast(t, L_fast, B_fast, R_fast);
        worst_sun = std::max({worst_sun, difference(L_fast, L), std::fabs(B_fast - B), std::fabs(R_fast - R)});
        worst_moon = std::max(worst_moon, difference(detail::moon_longitude_by_recurrence(t), moon.longitude));
    }
    std::printf("largest differences: Sun %.3Le, Moon %.3Le degrees\n", worst_sun, worst_moon);
    EXPECT_LT(worst_sun, 1e-10L);
    EXPECT_LT(worst_moon, 1e-10L);
}

// Start values hours or days off, as Meeus's are not but a faulty one would
// be: the root finder evaluates the Sun again where the root turns out to
// lie and reaches the same instant.
TEST(PhaseRoot, SameRootFromFarStarts) {
    for (const PhaseEvent& e : principal_phases(EncodeDate(2026, 4, 1), EncodeDate(2026, 5, 1)))
        for (double offset : {-3.0, -0.5, -0.02, 0.02, 0.5, 3.0})
            EXPECT_NEAR(detail::phase_root(e.instant + offset, e.quarter), e.instant, 0.1 / 86400)
                << date_text(e.instant) << " from " << offset << " days off";
}

// The start values are Meeus's estimates, within 70 s of this theory's roots
// from the year 1 to 5000.  The quarters carry their own correction W, added
// at the first quarter and subtracted at the last: with its sign turned the
// estimates of the quarters land 4 to 9 minutes off, which the root finder
// would hide but this catches.  Meeus example 49.b: the first last quarter
// of 2044 (k = 544.75), JDE 2467636.49186; our mean phase follows this
// library's D, which moves it by seconds.
TEST(PhaseRoot, StartValuesOfEveryQuarterLieNearTheRoots) {
    constexpr long double seconds = 1.0L / 86400;
    EXPECT_NEAR(detail::estimated_phase(4 * 544 + 3), 2467636.49186L - jd_offset, 60 * seconds);
    for (TDateTime month : {EncodeDate(1850, 5, 1), EncodeDate(2026, 4, 1), EncodeDate(2044, 1, 1),
                            EncodeDate(3100, 10, 1)}) {
        for (const PhaseEvent& e : principal_phases(month, month + 60)) {
            // n from the instant: a quarter of a mean lunation per step.
            const long double k = (datetime_to_jd(e.instant) - 2451550.09766L) / 29.530588861L;
            const auto n = static_cast<std::int64_t>(std::llround(4 * k));
            ASSERT_EQ(static_cast<int>(((n % 4) + 4) % 4), static_cast<int>(e.quarter)) << date_text(e.instant);
            EXPECT_EQ(4 * e.lunation + static_cast<int>(e.quarter), n) << date_text(e.instant);
            EXPECT_NEAR(detail::estimated_phase(n), e.instant, 70 * seconds) << date_text(e.instant);
        }
    }
}

// The walk over the phases starts from Meeus's mean lunation (49.1): in
// example 49.a the mean new moon k = -283 falls at JDE 2443192.94102 (with
// the T^2 term of 8e-6 days, left out here), and k = 0 at the epoch.
TEST(PhaseRoot, MeanLunationOfMeeus49a) {
    EXPECT_NEAR(detail::mean_lunation(2443192.94102L), -283.0L, 4e-7L);
    EXPECT_NEAR(detail::mean_lunation(2451550.09766L), 0.0L, 1e-9L);
}

// Meeus example 49.a: the new moon of 1977 February 18 at 3h37m40s TD (the
// accurate instant he quotes).  The main terms of ELP-2000/82 put it within
// a minute.
TEST(PrincipalPhases, MeeusExample49a) {
    const TDateTime feb = EncodeDate(1977, 2, 1);
    const std::vector<PhaseEvent> phases = principal_phases(feb, feb + 28);
    const TDateTime expected = EncodeDate(1977, 2, 18) + (3 + (37 + 40.0 / 60) / 60) / 24;
    int new_moons = 0;
    for (const PhaseEvent& e : phases) {
        if (e.quarter != Quarter::NewMoon) continue;
        ++new_moons;
        EXPECT_NEAR(e.instant, expected, 60.0 / 86400) << date_text(e.instant);
    }
    EXPECT_EQ(new_moons, 1);
}

// Months with two of one phase and none of another.
TEST(PrincipalPhases, CountsPerMonth) {
    const struct {
        std::uint16_t year, month;
        int counts[4];  // new, first quarter, full, last quarter
    } cases[] = {
        {2018, 1, {1, 1, 2, 1}},  // full moons on the 2nd and the 31st
        {2018, 2, {1, 1, 0, 1}},  // February 2018 has no full moon
        {2018, 3, {1, 1, 2, 1}},
        {2023, 8, {1, 1, 2, 1}},  // two full moons: the 1st and the 31st
        {2024, 2, {1, 1, 1, 1}},
    };
    for (const auto& c : cases) {
        const TDateTime from = EncodeDate(c.year, c.month, 1);
        const TDateTime to = EncodeDate(c.month == 12 ? c.year + 1 : c.year, c.month % 12 + 1, 1);
        int counts[4] = {};
        for (const PhaseEvent& e : principal_phases(from, to)) ++counts[static_cast<int>(e.quarter)];
        for (int q = 0; q < 4; ++q)
            EXPECT_EQ(counts[q], c.counts[q]) << c.year << "-" << c.month << " quarter " << q;
    }
}

// At a new moon the elongation runs through 360 = 0 degrees: the age jumps
// from 29.53 days to 0, and the phase is found between them.
TEST(PrincipalPhases, NewMoonAcrossTheWrap) {
    int new_moons = 0;
    for (const PhaseEvent& e : principal_phases(EncodeDate(2000, 1, 1), EncodeDate(2001, 1, 1))) {
        if (e.quarter != Quarter::NewMoon) continue;
        ++new_moons;
        EXPECT_GT(moon_age(e.instant - 60 * second), 29.5L) << date_text(e.instant);
        EXPECT_LT(moon_age(e.instant + 60 * second), 0.03L) << date_text(e.instant);
    }
    EXPECT_EQ(new_moons, 13);  // from January 6 to December 25
    // The first new moon of 2000: 2000-01-06 18:14 UT, 64 s earlier than TT.
    const std::vector<PhaseEvent> january = principal_phases(EncodeDate(2000, 1, 6), EncodeDate(2000, 1, 7));
    ASSERT_EQ(january.size(), 1u);
    EXPECT_EQ(january[0].quarter, Quarter::NewMoon);
    EXPECT_NEAR(january[0].instant, EncodeDate(2000, 1, 6) + (18 + 15.0 / 60) / 24, 2.0 / 1440);
}

// The half-open range [from, to): a phase exactly at `from` counts, one
// exactly at `to` does not, and splitting a range anywhere, also a hair or a
// few hours from a phase, loses or doubles nothing and changes no instant.
TEST(PrincipalPhases, RangesSplitAnywhere) {
    const TDateTime from = EncodeDate(2031, 3, 1), to = EncodeDate(2031, 5, 1);
    const std::vector<PhaseEvent> whole = principal_phases(from, to);
    ASSERT_EQ(whole.size(), 9u);
    const double offsets[] = {0, 1e-10, 1.0 / 86400, 0.099, 0.101, 0.5, 3};
    for (const PhaseEvent& e : whole) {
        for (double offset : offsets)
            for (double split : {std::max(from, e.instant - offset), std::min(to, e.instant + offset)}) {
                std::vector<PhaseEvent> joined = principal_phases(from, split);
                for (const PhaseEvent& f : principal_phases(split, to)) joined.push_back(f);
                ASSERT_EQ(joined.size(), whole.size()) << "split at " << date_text(split);
                for (std::size_t i = 0; i < whole.size(); ++i) {
                    EXPECT_EQ(joined[i].quarter, whole[i].quarter);
                    EXPECT_EQ(joined[i].instant, whole[i].instant);
                }
            }
        const TDateTime next = std::nextafter(e.instant, std::numeric_limits<double>::infinity());
        EXPECT_EQ(principal_phases(e.instant, next).size(), 1u);
        EXPECT_TRUE(principal_phases(std::nextafter(e.instant, 0.0), e.instant).empty());
        EXPECT_TRUE(principal_phases(e.instant, e.instant).empty());
    }
}

TEST(PrincipalPhases, InvalidRanges) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const TDateTime ranges[][2] = {
        {nan, 46000},           {46000, nan},        {-inf, 46000},          {46000, inf},
        {first_instant - 1e-6, 46000}, {46000, end_instant + 1e-6}, {end_instant, end_instant},
        {46000.5, 46000.25},    {-1e300, 1e300},
    };
    for (const auto& range : ranges) {
        try {
            principal_phases(range[0], range[1]);
            ADD_FAILURE() << "no error for " << range[0] << " to " << range[1];
        } catch (const EConvertError& error) {
            const std::string message = error.what();
            EXPECT_TRUE(message.find("Zeitraum") != std::string::npos) << message;
        }
    }
}

TEST(DeltaT, ReferenceValues) {
    // Decimal year and Delta T in seconds as the polynomials' source rounds them.
    const struct {
        long double year, seconds, tolerance;
    } cases[] = {
        {1752.7L, 13.8L, 0.05L}, {1900.0L, -2.8L, 0.05L},  {1950.0L, 29.1L, 0.05L},
        {2000.0L, 63.9L, 0.05L}, {2026.96L, 75.7L, 0.05L}, {2100.0L, 202.7L, 0.05L},
        {3000.0L, 4435.7L, 0.05L}, {9999.9L, 214094, 0.5L},
    };
    for (const auto& c : cases) {
        const TDateTime t = static_cast<TDateTime>(36540.5L + (c.year - 2000) * 365.2425L);
        EXPECT_NEAR_X(delta_t(t), c.seconds, c.tolerance) << static_cast<double>(c.year);
    }
}

// Adjacent polynomials meet within 0.3 s: a wrong coefficient in any of them
// shows as a step of seconds to hours at one of its ends.
TEST(DeltaT, PolynomialsJoin) {
    for (long double year : {500.0L, 1600.0L, 1700.0L, 1800.0L, 1860.0L, 1900.0L, 1920.0L, 1941.0L, 1961.0L,
                             1986.0L, 2005.0L, 2050.0L, 2150.0L}) {
        const long double t = 36540.5L + (year - 2000) * 365.2425L;
        const long double step =
            delta_t(static_cast<TDateTime>(t + 1e-4L)) - delta_t(static_cast<TDateTime>(t - 1e-4L));
        EXPECT_LT(std::fabs(step), 0.3L) << static_cast<double>(year);
    }
}

// Delta T in days, as the searches subtract it from TT to reach the clock:
// days of 86,400 s (4435.7 s in 3000.0 are 0.05134 days), and outside the
// years 1 to 9999, where the tracks' first and last nodes may lie, the value
// at the end.
TEST(DeltaT, InDaysAndHeldAtTheEndsOfTheRange) {
    const TDateTime y3000 = static_cast<TDateTime>(36540.5L + 1000 * 365.2425L);
    EXPECT_NEAR_X(detail::delta_t_days_at(y3000), 4435.7L / 86400, 0.05L / 86400);
    EXPECT_EQ(detail::delta_t_days_at(first_instant - 0.5), delta_t(first_instant) / 86400);
    EXPECT_EQ(detail::delta_t_days_at(end_instant + 0.5), delta_t(std::nextafter(end_instant, 0.0)) / 86400);
}

// Meeus example 48.a, and the fraction at the phases found above.
TEST(IlluminatedFraction, MeeusExample48aAndThePhases) {
    EXPECT_NEAR_X(illuminated_fraction(33706.0), 0.6786L, 0.00005L);  // 1992-04-12 0h TD
    for (const PhaseEvent& e : principal_phases(EncodeDate(2026, 1, 1), EncodeDate(2027, 1, 1))) {
        const long double k = illuminated_fraction(e.instant);
        SCOPED_TRACE(date_text(e.instant));
        switch (e.quarter) {
            // The Moon passes up to 5.3 degrees north or south of the Sun.
            case Quarter::NewMoon: EXPECT_LT(k, 0.003L); break;
            case Quarter::FullMoon: EXPECT_GT(k, 0.997L); break;
            // At 90 degrees from the Sun the phase angle is 90 degrees less
            // the angle between Earth and Moon seen from the Sun, 0.13 to
            // 0.16 degree: k = (1 + sin 0.15 deg) / 2.
            default: EXPECT_NEAR_X(k, 0.50128L, 0.0002L);
        }
    }
}

TEST(DeltaTAndIlluminatedFraction, InvalidInstants) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    for (double t : {nan, inf, -inf, first_instant - 1e-6, end_instant, 1e300}) {
        EXPECT_THROW(delta_t(t), EConvertError) << t;
        EXPECT_THROW(illuminated_fraction(t), EConvertError) << t;
    }
    EXPECT_NO_THROW(illuminated_fraction(first_instant));
    EXPECT_NO_THROW(delta_t(std::nextafter(end_instant, 0.0)));
}

}  // namespace
