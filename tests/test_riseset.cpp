// Moonrise and moonset: the sidereal time and horizon pieces against Meeus's
// worked examples, the events against the uninterpolated function, the days
// that are not ordinary (none, two of a kind, weeks without, a graze), ranges
// and errors.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "near_x.h"

#include "angles.h"
#include "fpmath.h"
#include "horizon.h"
#include "moon.h"
#include "moon_internal.h"
#include "riseset.h"

using namespace quendar;

namespace {

constexpr TDateTime first_instant = -693593;  // 0001-01-01 00:00
constexpr TDateTime end_instant = 2958466;    // 10000-01-01 00:00
constexpr double second = 1.0 / 86400;

long double hms(int h, int m, long double s) { return (h + (m + s / 60) / 60) * 15; }  // degrees
long double dms(int d, int m, long double s) { return d + (m + s / 60) / 60; }
// Signed difference of two angles, degrees in (-180, 180].
long double angle_difference(long double a, long double b) {
    const long double d = normalize_360(a - b);
    return d > 180 ? d - 360 : d;
}

std::string place_text(const GeoPlace& p) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.4Lf N %.4Lf E", p.latitude, p.longitude);
    return buffer;
}

bool is_rise(const HorizonEvent& e) { return e.crossing == HorizonCrossing::Rise; }

// Greenwich apparent sidereal time at ut, with the equation of the equinoxes
// at tt, the same instant in the other scale (tt = ut + delta_t).
long double greenwich_apparent_sidereal_time(TDateTime ut, TDateTime tt) {
    return apparent_sidereal_time(datetime_to_jd(ut), equation_of_the_equinoxes(tt));
}

// Meeus example 12.a (1987 April 10, 0h UT: mean 13h10m46.3668s, apparent
// 13h10m46.1351s with the nutation of example 22.a) and 12.b (19h21m UT:
// mean 128.7378734 degrees).
TEST(SiderealTime, MeeusExamples12aAnd12b) {
    const TDateTime midnight = EncodeDate(1987, 4, 10);
    EXPECT_NEAR_X(greenwich_mean_sidereal_time(datetime_to_jd(midnight)), hms(13, 10, 46.3668L), 0.00005L / 240);
    // The book evaluates the nutation at the same Julian Day.
    EXPECT_NEAR_X(greenwich_apparent_sidereal_time(midnight, midnight), hms(13, 10, 46.1351L), 0.0005L / 240);
    const TDateTime evening = midnight + (19 + 21.0 / 60) / 24;
    // Within 0.00005 s of time, as the book's other figures.
    EXPECT_NEAR_X(greenwich_mean_sidereal_time(datetime_to_jd(evening)), 128.7378734L, 0.00005L / 240);
}

// Meeus example 11.a, Palomar (33 21'22" N, 1706 m), and example 40.a: Mars
// seen from there on 2003 August 28, 3h17m UT, topocentric right ascension
// 1.29 s larger (the hour angle that much smaller), declination -15 46'30.0".
TEST(Horizon, MeeusExamples11aAnd40a) {
    const Observer palomar = observer_on_ellipsoid(dms(33, 21, 22), -dms(116, 51, 45), 1706);
    EXPECT_NEAR_X(palomar.rho_sin_phi, 0.546861L, 5e-7L);
    EXPECT_NEAR_X(palomar.rho_cos_phi, 0.836339L, 5e-7L);

    const long double hour_angle = 288.7958L, declination = -15.771083L;
    const long double sin_parallax = sin_deg(8.794L / 3600) / 0.37276L;
    const MeridianVector v = topocentric_vector(palomar, hour_angle, declination, sin_parallax);
    const long double topocentric_hour_angle = atan2_deg(v.y, v.x);
    const long double topocentric_declination = atan2_deg(v.z, sqrt_x(v.x * v.x + v.y * v.y));
    EXPECT_NEAR_X(angle_difference(hour_angle, topocentric_hour_angle), 1.29L / 240, 0.006L / 240);
    EXPECT_NEAR_X(topocentric_declination, -dms(15, 46, 30.0L), 0.06L / 3600);
    // Without parallax the vector is the geocentric direction.
    const MeridianVector g = topocentric_vector(palomar, hour_angle, declination, 0);
    EXPECT_NEAR_X(atan2_deg(g.y, g.x), angle_difference(hour_angle, 0), 1e-15L);
}

// Meeus example 15.a: Venus at Boston (42 20' N, 71 05' W) on 1988 March 20,
// Delta T = 56 s.  The book finds the sidereal time 11h50m58.10s at 0h UT,
// and after its corrections transit at m = 0.81980 (19h41m UT), rising at
// 0.51766 (12h25m) and setting at 0.12130 (2h55m).  At those instants, with
// the book's interpolated right ascension and declination, our sidereal time
// and horizon must give the hour angle 0 and the altitude h0 = -0.5667
// degrees (the m are printed to 0.000005 day: 0.0013 degree of altitude).
TEST(Horizon, MeeusExample15aVenusAtBoston) {
    const TDateTime midnight_ut = EncodeDate(1988, 3, 20);
    const double delta_t_days = 56.0 / 86400;
    EXPECT_NEAR_X(greenwich_apparent_sidereal_time(midnight_ut, midnight_ut + delta_t_days), 177.74208L,
                  0.00005L);

    const long double ra[3] = {40.68021L, 41.73129L, 42.78204L};    // March 19, 20, 21 at 0h TD
    const long double dec[3] = {18.04761L, 18.44092L, 18.82742L};
    const auto interpolate = [](const long double y[3], long double n) {  // Meeus 3.3
        const long double a = y[1] - y[0], b = y[2] - y[1], c = b - a;
        return y[1] + n / 2 * (a + b + n * c);
    };
    const Observer boston = observer_on_ellipsoid(42.3333L, -71.0833L);
    const struct {
        long double m;
        bool transit;
    } events[] = {{0.81980L, true}, {0.51766L, false}, {0.12130L, false}};
    for (const auto& e : events) {
        SCOPED_TRACE(static_cast<double>(e.m));
        const TDateTime ut = midnight_ut + static_cast<double>(e.m);
        const long double n = e.m + delta_t_days;
        const long double theta = greenwich_apparent_sidereal_time(ut, ut + delta_t_days);
        const long double hour_angle = angle_difference(theta + boston.longitude, interpolate(ra, n));
        const MeridianVector v = topocentric_vector(boston, hour_angle, interpolate(dec, n), 0);
        if (e.transit)
            EXPECT_NEAR_X(hour_angle, 0, 0.002L);
        else
            EXPECT_NEAR_X(asin_deg(sin_altitude(boston, v)), -0.5667L, 0.002L);
    }
}

// The grid of the rise and set search evaluates the Moon by angle addition;
// it must be moon_position's and nutation_and_obliquity's series.
TEST(MoonByRecurrence, IsMoonPositionOverTheWholeRange) {
    long double worst = 0;
    for (int i = 0; i <= 4000; ++i) {
        const TDateTime t = first_instant + (end_instant - first_instant) * i / 4000.0 - (i == 4000) * 1e-3;
        SkyPosition direct, fast;
        long double dpsi, eps, dpsi_fast, eps_fast;
        moon_position(direct, t);
        nutation_and_obliquity(dpsi, eps, t);
        detail::moon_position_by_recurrence(fast, dpsi_fast, eps_fast, t);
        const long double errors[] = {
            std::fabs(angle_difference(direct.right_ascension, fast.right_ascension)),
            std::fabs(direct.declination - fast.declination), std::fabs(direct.distance - fast.distance) / 1e4L,
            std::fabs(dpsi - dpsi_fast), std::fabs(eps - eps_fast)};
        for (long double e : errors) worst = std::max(worst, e);
    }
    EXPECT_LT(worst, 1e-9L);  // degrees (distance: 1e-5 km)
}

// Every event of a month at places from pole to pole is a root of the
// uninterpolated function (moon_upper_limb_altitude): it changes sign the
// right way between 0.5 s before and after; rises and sets alternate; and a
// scan of that function every 10 minutes finds no crossing that the search
// lacks.
TEST(MoonRisesAndSets, AreTheRootsOfTheUpperLimbFunction) {
    const GeoPlace places[] = {{0, 0},         {30, -100},  {-30, 150}, {52.5L, 13.4L}, {-50, -70},
                               {-61, 160},     {70, 20},    {80, 15},   {90, 0},        {-90, 0}};
    const TDateTime from = EncodeDate(2026, 3, 1), to = EncodeDate(2026, 4, 1);
    long double worst = 0;  // seconds from the root
    for (const GeoPlace& place : places) {
        SCOPED_TRACE(place_text(place));
        const std::vector<HorizonEvent> events = moon_rises_and_sets(place, from, to);
        for (std::size_t i = 0; i < events.size(); ++i) {
            const HorizonEvent& e = events[i];
            EXPECT_GE(e.instant, from);
            EXPECT_LT(e.instant, to);
            const long double before = moon_upper_limb_altitude(place, e.instant - 0.5 * second);
            const long double after = moon_upper_limb_altitude(place, e.instant + 0.5 * second);
            EXPECT_EQ(before < 0, is_rise(e)) << e.instant;
            EXPECT_EQ(after > 0, is_rise(e)) << e.instant;
            const long double rate = (after - before) / 1;  // degrees per second
            worst = std::max(worst, std::fabs(moon_upper_limb_altitude(place, e.instant) / rate));
            if (i > 0) {
                EXPECT_NE(e.crossing, events[i - 1].crossing) << e.instant;
                EXPECT_GT(e.instant, events[i - 1].instant);
            }
        }
        int crossings = 0;
        long double previous = moon_upper_limb_altitude(place, from);
        const int samples = static_cast<int>((to - from) * 144);
        for (int i = 1; i <= samples; ++i) {
            const long double f = moon_upper_limb_altitude(place, i < samples ? from + i / 144.0 : to - 1e-9);
            crossings += (f >= 0) != (previous >= 0);
            previous = f;
        }
        EXPECT_EQ(static_cast<int>(events.size()), crossings);
    }
    std::printf("largest distance from the uninterpolated root: %.3Lf s\n", worst);
    EXPECT_LT(worst, 0.2L);
}

// At mid-latitudes the Moon rises about 50 minutes later each day, so about
// once a month a day has no rise and another no set; none has two.
TEST(MoonRisesAndSets, DaysWithoutRiseOrSetAtMidLatitude) {
    const TDateTime year = EncodeDate(2026, 1, 1);
    const std::vector<HorizonEvent> events = moon_rises_and_sets({52.5L, 13.4L}, year, year + 365);
    int rises[365] = {}, sets[365] = {};
    for (const HorizonEvent& e : events) ++(is_rise(e) ? rises : sets)[static_cast<int>(e.instant - year)];
    int days_without_rise = 0, days_without_set = 0;
    for (int day = 0; day < 365; ++day) {
        EXPECT_LE(rises[day], 1) << "day " << day;
        EXPECT_LE(sets[day], 1) << "day " << day;
        days_without_rise += rises[day] == 0;
        days_without_set += sets[day] == 0;
    }
    // 365 days hold 352 lunar days of 24h50m.
    EXPECT_GE(days_without_rise, 12);
    EXPECT_LE(days_without_rise, 14);
    EXPECT_GE(days_without_set, 12);
    EXPECT_LE(days_without_set, 14);
}

// At 70 N the Moon rises twice on some days and stays up or down for more
// than a week at a time; rises and sets still alternate.
TEST(MoonRisesAndSets, TwoOfAKindAndWeeksWithoutAtHighLatitude) {
    const TDateTime year = EncodeDate(2026, 1, 1);
    const std::vector<HorizonEvent> events = moon_rises_and_sets({70, 15}, year, year + 365);
    ASSERT_GT(events.size(), 300u);
    int days_with_two = 0;
    double longest_gap = 0;
    for (std::size_t i = 1; i < events.size(); ++i) {
        EXPECT_NE(events[i].crossing, events[i - 1].crossing) << events[i].instant;
        longest_gap = std::max(longest_gap, events[i].instant - events[i - 1].instant);
        if (i >= 2 && std::floor(events[i].instant) == std::floor(events[i - 2].instant)) ++days_with_two;
    }
    EXPECT_GE(days_with_two, 2);
    EXPECT_GT(longest_gap, 7);
    // 2026-05-15 (TT) has two rises.
    const TDateTime may15 = EncodeDate(2026, 5, 15);
    int rises = 0;
    for (const HorizonEvent& e : moon_rises_and_sets({70, 15}, may15, may15 + 1)) rises += is_rise(e);
    EXPECT_EQ(rises, 2);
}

// On 2027-06-09 near 03:27 TT the Moon's upper limb just touches the horizon
// at 75 N 15 E: there it sets and rises again 28 minutes later.  At 75.0245 N
// the pair is 3.3 minutes apart (the limb 0.0004 degree below the horizon),
// at 75.0250 N the limb stays 0.0001 degree above it and nothing happens.
TEST(MoonRisesAndSets, GrazingPairs) {
    const TDateTime day = EncodeDate(2027, 6, 9);
    const struct {
        long double latitude;
        double min_gap, max_gap;  // minutes; 0 for no events
    } cases[] = {{75, 27, 29}, {75.0245L, 2.5, 4}, {75.0250L, 0, 0}};
    for (const auto& c : cases) {
        const GeoPlace place{c.latitude, 15};
        SCOPED_TRACE(place_text(place));
        const std::vector<HorizonEvent> events = moon_rises_and_sets(place, day, day + 1);
        if (c.max_gap == 0) {
            EXPECT_TRUE(events.empty());
            continue;
        }
        ASSERT_EQ(events.size(), 2u);
        EXPECT_EQ(events[0].crossing, HorizonCrossing::Set);
        EXPECT_EQ(events[1].crossing, HorizonCrossing::Rise);
        const double gap = (events[1].instant - events[0].instant) * 1440;
        EXPECT_GT(gap, c.min_gap);
        EXPECT_LT(gap, c.max_gap);
        EXPECT_LT(moon_upper_limb_altitude(place, (events[0].instant + events[1].instant) / 2), 0);
    }
}

// The half-open range: an event exactly at `from` counts, one exactly at
// `to` does not, and splitting a range at or near an event loses or doubles
// nothing and changes no instant.
TEST(MoonRisesAndSets, RangesSplitAnywhere) {
    const GeoPlace place{-33.9L, 18.4L};
    const TDateTime from = EncodeDate(2031, 3, 1), to = EncodeDate(2031, 3, 11);
    const std::vector<HorizonEvent> whole = moon_rises_and_sets(place, from, to);
    ASSERT_GE(whole.size(), 18u);
    for (const HorizonEvent& e : whole) {
        for (double offset : {0.0, 1e-10, 0.3 * second, 0.01, 0.2})
            for (double split : {e.instant - offset, e.instant + offset}) {
                std::vector<HorizonEvent> joined = moon_rises_and_sets(place, from, split);
                for (const HorizonEvent& f : moon_rises_and_sets(place, split, to)) joined.push_back(f);
                ASSERT_EQ(joined.size(), whole.size()) << "split at " << split;
                for (std::size_t i = 0; i < whole.size(); ++i) {
                    EXPECT_EQ(joined[i].crossing, whole[i].crossing);
                    EXPECT_EQ(joined[i].instant, whole[i].instant);
                }
            }
        const TDateTime next = std::nextafter(e.instant, std::numeric_limits<double>::infinity());
        EXPECT_EQ(moon_rises_and_sets(place, e.instant, next).size(), 1u);
        EXPECT_TRUE(moon_rises_and_sets(place, std::nextafter(e.instant, 0.0), e.instant).empty());
        EXPECT_TRUE(moon_rises_and_sets(place, e.instant, e.instant).empty());
    }
}

// The first and last days of the range, and any finite longitude taken
// modulo 360.
TEST(MoonRisesAndSets, EndsOfTheRangeAndLongitudeTurns) {
    EXPECT_GE(moon_rises_and_sets({45, 0}, first_instant, first_instant + 3).size(), 4u);
    EXPECT_GE(moon_rises_and_sets({45, 0}, end_instant - 3, end_instant).size(), 4u);
    const TDateTime from = EncodeDate(2026, 7, 1), to = from + 5;
    const std::vector<HorizonEvent> east = moon_rises_and_sets({40, 170}, from, to);
    for (long double longitude : {530.0L, -190.0L, 170.0L + 360 * 1000}) {
        const std::vector<HorizonEvent> same = moon_rises_and_sets({40, longitude}, from, to);
        ASSERT_EQ(same.size(), east.size()) << static_cast<double>(longitude);
        for (std::size_t i = 0; i < east.size(); ++i) EXPECT_NEAR(same[i].instant, east[i].instant, 1e-6);
    }
}

TEST(MoonRisesAndSets, Errors) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const TDateTime t = 46000;
    const struct {
        GeoPlace place;
        TDateTime from, to;
        const char* word;  // in the German message
    } cases[] = {
        {{90.000001L, 0}, t, t + 1, "Breite"},
        {{-91, 0}, t, t + 1, "Breite"},
        {{nan, 0}, t, t + 1, "Koordinaten"},
        {{45, inf}, t, t + 1, "Koordinaten"},
        {{45, nan}, t, t + 1, "Koordinaten"},
        {{-inf, 0}, t, t + 1, "Koordinaten"},
        {{45, 0}, nan, t, "Zeitraum"},
        {{45, 0}, t, nan, "Zeitraum"},
        {{45, 0}, first_instant - 1e-6, t, "Zeitraum"},
        {{45, 0}, t, end_instant + 1e-6, "Zeitraum"},
        {{45, 0}, end_instant, end_instant, "Zeitraum"},
        {{45, 0}, t + 1, t, "Zeitraum"},
    };
    for (const auto& c : cases) {
        try {
            moon_rises_and_sets(c.place, c.from, c.to);
            ADD_FAILURE() << "no error for " << place_text(c.place) << ", " << c.from << " to " << c.to;
        } catch (const EConvertError& error) {
            EXPECT_NE(std::string(error.what()).find(c.word), std::string::npos) << error.what();
        }
    }
}

}  // namespace
