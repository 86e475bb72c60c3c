#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "near_x.h"

#include "angles.h"
#include "fpmath.h"
#include "moon.h"
#include "vsop.h"

using namespace quendar;

namespace {

TEST(JulianDay, LinearAndExact) {
    const struct {
        TDateTime t;
        long double jd;
    } cases[] = {{0, 2415018.5L}, {36526, 2451544.5L}, {36526.5, 2451545}, {-1.25, 2415017.25L},
                 {45000.25, 2460018.75L}, {-693593, 1721425.5L}};
    for (const auto& c : cases) EXPECT_EQ(datetime_to_jd(c.t), c.jd) << c.t;
    EXPECT_EQ(jd_offset, 2415018.5L);
}

TEST(Nutation, MeeusExample22a) {
    long double dpsi, eps;
    nutation_and_obliquity(dpsi, eps, 31877.0);  // Meeus example 22.a, 1987-04-10 0h
    EXPECT_NEAR_X(dpsi * 3600, -3.791L, 0.0005L);
    EXPECT_NEAR_X(eps, 23.4435692L, 5e-8L);
    nutation_and_obliquity(dpsi, eps, 36526.5);  // J2000.0
    EXPECT_NEAR_X(dpsi, -0.00386734L, 5e-9L);
    EXPECT_NEAR_X(eps, 23.4376871L, 5e-8L);
}

TEST(EclipticToEquatorial, Quadrants) {
    const struct {
        long double longitude, ra, dec;
    } cases[] = {
        {0, -0.0035483L, -0.0015382L},  // wraps below 360, RA negative not near 360
        {270, -90.0042151L, -23.4376870L},
        {90, 89.9957849L, 23.4376870L},
    };
    for (const auto& c : cases) {
        SkyPosition p{c.longitude, 0, 1, 0, 0};
        ecliptic_to_equatorial(p, 36526.5);
        EXPECT_NEAR_X(p.right_ascension, c.ra, 5e-8L) << c.longitude;
        EXPECT_NEAR_X(p.declination, c.dec, 5e-8L) << c.longitude;
        EXPECT_EQ(p.latitude, 0);
        EXPECT_EQ(p.distance, 1);
    }
    SkyPosition p{0, 0, 0, 0, 0};
    ecliptic_to_equatorial(p, 36526.5);
    EXPECT_NEAR_X(p.longitude, 359.9961327L, 5e-8L);
    // Not idempotent: a second call adds the nutation again.
    long double dpsi, eps;
    nutation_and_obliquity(dpsi, eps, 36526.5);
    const long double once = p.longitude;
    ecliptic_to_equatorial(p, 36526.5);
    EXPECT_NEAR_X(p.longitude, once + dpsi, 1e-15L);
}

TEST(Sun, ApparentPosition) {
    SkyPosition s;
    sun_position(s, 33890.0);  // Meeus example 25.b, 1992-10-13 0h
    EXPECT_NEAR_X(s.longitude, 199.9059607L, 5e-8L);
    EXPECT_NEAR_X(s.latitude, 0.0001936L, 5e-8L);
    EXPECT_NEAR_X(s.distance, 149240109, 1);
    EXPECT_NEAR_X(s.right_ascension, -161.6219072L, 5e-8L);
    EXPECT_NEAR_X(s.declination, -7.7838134L, 5e-8L);
    sun_position(s, 36526.5);
    EXPECT_NEAR_X(s.longitude, 280.3681380L, 5e-8L);
    EXPECT_NEAR_X(s.right_ascension, -78.7224614L, 5e-8L);
    EXPECT_NEAR_X(s.declination, -23.0324762L, 5e-8L);
    // R = 0.9833276819 au at J2000.0 (EarthSeries.SumsBeforeTheFk5Reduction)
    // times 149597869 km; with 149597870.7 km per au it would be 1.67 km more.
    EXPECT_NEAR_X(s.distance, 147103725.741L, 0.02L);
}

TEST(Moon, MeeusExample47a) {
    const TDateTime t = 33706.0;  // Meeus example 47.a, 1992-04-12 0h
    SkyPosition m;
    moon_position(m, t);
    EXPECT_NEAR_X(m.longitude, 133.167270L, 5e-7L);
    EXPECT_NEAR_X(m.latitude, -3.229127L, 5e-7L);
    EXPECT_NEAR_X(m.distance, 368409.68L, 0.005L);
    EXPECT_NEAR_X(m.right_ascension, 134.688474L, 5e-7L);
    EXPECT_NEAR_X(m.declination, 13.768365L, 5e-7L);
    // The three sums, recovered from the outputs: latitude = sum_b / 1e6,
    // distance = 385000.56 + sum_r / 1000, longitude = L' + sum_l / 1e6 plus
    // the nutation, with L' = 134.290186 deg (reduced).
    long double dpsi, eps;
    nutation_and_obliquity(dpsi, eps, t);
    EXPECT_NEAR_X(m.latitude * 1e6L, -3229127, 1);
    EXPECT_NEAR_X((m.distance - 385000.56L) * 1000, -16590875, 1);
    EXPECT_NEAR_X((m.longitude - dpsi - 134.290186L) * 1e6L, -1127526, 2);
}

TEST(Moon, AtJ2000) {
    SkyPosition m;
    moon_position(m, 36526.5);
    long double dpsi, eps;
    nutation_and_obliquity(dpsi, eps, 36526.5);
    EXPECT_NEAR_X(m.longitude, 223.314854L, 5e-7L);
    EXPECT_NEAR_X(m.longitude - dpsi, 223.318721L, 5e-7L);
    EXPECT_NEAR_X(m.latitude, 5.171280L, 5e-7L);
    EXPECT_NEAR_X(m.distance, 402444.82L, 0.005L);
}

TEST(MoonAge, January2000) {
    const struct {
        TDateTime t;
        long double age;
    } cases[] = {
        {36526.5, 24.850542L},  // 2000-01-01 12:00
        {36531.5, 29.298634L},  // hours before the new moon of 01-06
        {36532.5, 0.662223L},   // just after it
        {36545.5, 13.969022L},
        {36546.5, 15.111700L},  // just after the full moon of 01-21
    };
    for (const auto& c : cases) EXPECT_NEAR_X(moon_age(c.t), c.age, 5e-7L) << c.t;
}

// moon_age takes only the steps of sun_position and moon_position that lead
// to the two longitudes: its age is their elongation's to the last bit, at
// instants spread over the whole calendar and the hours of the day.
TEST(MoonAge, IsTheElongationOfTheApparentPlacesToTheLastBit) {
    for (TDateTime t = -53797.3; t < 2958466; t += 1009.37) {
        SkyPosition sun, moon;
        sun_position(sun, t);
        moon_position(moon, t);
        ASSERT_EQ(moon_age(t), normalize_360(moon.longitude - sun.longitude) / 360 * 29.530589L) << t;
    }
}

TEST(MoonAge, FloatingPointErrorsReachTheCaller) {
    for (TDateTime t : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(), 1e20})
        EXPECT_THROW(moon_age(t), EInvalidOp) << t;
}

// The estimate keeps the age within its bound from the year 1 to 9999, at
// every hour, and the bound stays far below a picture's 1.05 days.
TEST(MoonAgeEstimate, HoldsTheAgeWithinItsBound) {
    long double widest = 0;
    for (TDateTime t = -693593.3; t < 2958466; t += 1009.37) {
        const long double age = moon_age(t);
        const AgeEstimate estimate = moon_age_estimate(t);
        const long double off = std::fabs(age - estimate.age);
        ASSERT_LE(std::min(off, 29.530589L - off), estimate.bound) << t;  // on the circle of the ages
        widest = std::max(widest, estimate.bound);
    }
    EXPECT_LT(widest, 0.003L);
}

// Noons across the whole range of the date picker: every age lies in
// [0, 29.530589] and advances by about a day from one noon to the next, but
// once a lunation, when it wraps from near 29.53 to near 0.
TEST(MoonAge, WholeRangeSweep) {
    const TDateTime first = -53797 + 0.5;   // 1752-09-14 12:00
    const TDateTime last = 2958465 + 0.5;   // 9999-12-31 12:00
    std::vector<TDateTime> noons;
    for (TDateTime t = first; t < last; t += 149) noons.push_back(t);
    noons.push_back(last - 1);
    const std::size_t dense = noons.size();
    for (TDateTime t = 36161.5; t <= 37256.5; t += 1) noons.push_back(t);  // 1999 to 2001
    ASSERT_GE(dense, 20000u);
    int wraps_1999_2001 = 0;
    for (std::size_t i = 0; i < noons.size(); ++i) {
        const TDateTime t = noons[i];
        const long double a = moon_age(t);
        const long double b = moon_age(t + 1);
        ASSERT_GE(a, 0) << t;
        ASSERT_LE(a, 29.530589L) << t;
        long double step = b - a;
        if (step < 0) {
            step += 29.530589L;
            if (i >= dense) ++wraps_1999_2001;
        }
        ASSERT_GE(step, 0.85L) << t;
        ASSERT_LE(step, 1.20L) << t;
    }
    EXPECT_EQ(wraps_1999_2001, 37);  // the new moons of 1999 to 2001
}

}  // namespace
