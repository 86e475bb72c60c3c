#include <cmath>
#include <limits>
#include <random>

#include <gtest/gtest.h>

#include "moon_age_reference.h"
#include "near_x.h"

#include "angles.h"
#include "fpmath.h"
#include "moon.h"
#include "vsop.h"

using namespace quendar;

namespace {

struct Case {
    long double x, expected;
};

TEST(Normalize360, ReducesToOneTurnExactly) {
    const Case cases[] = {
        {0, 0},     {360, 0},    {720, 0},   {-360, 0},     {180, 180},       {540, 180},
        {-180, 180}, {900, 180}, {-540, 180}, {370, 10},    {-10, 350},       {359.9L, 359.9L},
        {-0.1L, -0.1L + 360},   {1e9L + 0.5L, 1e9L + 0.5L - 2777777 * 360.0L},
    };
    for (const Case& c : cases) EXPECT_EQ(normalize_360(c.x), c.expected) << "x = " << c.x;
}

TEST(Normalize360, ValuesInRangeComeBackBitForBit) {
    for (long double x : {0.0L, 1e-30L, 0.5L, 179.999L, 180.0L, 359.9L,
                          std::nextafter(360.0L, 0.0L)})
        EXPECT_EQ(normalize_360(x), x) << x;
}

TEST(Normalize360, TinyNegativeRemainders) {
    // Below half the spacing under 360 the sum rounds up to 360; above it the
    // result stays just below 360.
    EXPECT_EQ(normalize_360(-1e-20L), 360);
    const long double r = normalize_360(-1e-15L);
    EXPECT_LT(r, 360);
    EXPECT_GT(r, 359.999L);
}

TEST(Normalize360, RejectsWhatNoTurnCountCanReduce) {
    const long double inf = std::numeric_limits<long double>::infinity();
    const long double two63 = 9223372036854775808.0L;
    for (long double x : {std::numeric_limits<long double>::quiet_NaN(), inf, -inf, 360 * two63,
                          -360 * two63, 1e30L,
                          // the quotient fits 64 bits, but the turn count times 360 does not
                          2 * two63, -2 * two63})
        EXPECT_THROW(normalize_360(x), EInvalidOp) << x;
    EXPECT_EQ(normalize_360(two63), 8);
}

TEST(Conversions, CommonAnglesAreExact) {
    EXPECT_EQ(degrees_to_radians(180), pi_x);
    EXPECT_EQ(degrees_to_radians(90), pi_x / 2);
    EXPECT_EQ(degrees_to_radians(360), 2 * pi_x);
    EXPECT_EQ(radians_to_degrees(pi_x), 180);
    EXPECT_EQ(radians_to_degrees(pi_x / 2), 90);
}

TEST(Conversions, PiIsTheNearestExtendedValue) {
    // sin(pi_x) = pi - pi_x to far more than extended precision; the nearest
    // value lies within half the spacing of the values around pi.  A digit
    // lost or a constant rounded to double shows here.
    const long double error = std::sin(pi_x);
    EXPECT_NE(error, 0);
    EXPECT_LT(std::fabs(error), (std::nextafter(pi_x, 4.0L) - pi_x) / 2);
}

TEST(Trigonometry, DegreeFunctions) {
    const long double eps = 1e-18L;
    EXPECT_NEAR_X(sin_deg(-90), -1, eps);  // reduced to 270 first
    EXPECT_NEAR_X(sin_deg(30), 0.5L, eps);
    EXPECT_EQ(cos_deg(360), 1);
    EXPECT_NEAR_X(cos_deg(60), 0.5L, eps);
    EXPECT_NEAR_X(tan_deg(45), 1, eps);
    EXPECT_NEAR_X(sin_deg(2778 * 360.0L + 30), 0.5L, 1e-15L);  // many turns away
    // The extended pi/2 lies just above the true pi/2: tan 90 is large,
    // finite and negative.
    const long double t90 = tan_deg(90);
    EXPECT_TRUE(std::isfinite(t90));
    EXPECT_LT(t90, -1e19L);
    EXPECT_GT(t90, -1e20L);
}

TEST(Trigonometry, InverseFunctions) {
    EXPECT_EQ(atan2_deg(1, 0), 90);
    EXPECT_EQ(atan2_deg(0, -1), 180);
    EXPECT_EQ(atan2_deg(0, 1), 0);
    EXPECT_EQ(atan2_deg(0, 0), 0);
    EXPECT_NEAR_X(atan2_deg(-1, -1), -135, 1e-15L);
    EXPECT_EQ(asin_deg(1), 90);
    EXPECT_EQ(asin_deg(-1), -90);
    EXPECT_NEAR_X(asin_deg(0.5L), 30, 1e-15L);
}

TEST(FloatingPointErrors, InvalidOperationsRaiseAtTheOperation) {
    const long double nan = std::numeric_limits<long double>::quiet_NaN();
    const long double inf = std::numeric_limits<long double>::infinity();
    EXPECT_THROW(asin_deg(1.0000001L), EInvalidOp);
    EXPECT_THROW(asin_rad(-1.0000001L), EInvalidOp);
    EXPECT_THROW(sqrt_x(-1e-30L), EInvalidOp);
    EXPECT_THROW(sin_x(inf), EInvalidOp);
    EXPECT_THROW(cos_x(nan), EInvalidOp);
    EXPECT_THROW(tan_rad(-inf), EInvalidOp);
    EXPECT_THROW(atan2_rad(nan, 1), EInvalidOp);
    EXPECT_THROW(round_to_int64(9223372036854775808.0L), EInvalidOp);
    EXPECT_EQ(round_to_int64(-9223372036854775808.0L), std::numeric_limits<std::int64_t>::min());
    EXPECT_EQ(round_to_int64(2.5L), 2);  // ties to even
    EXPECT_EQ(round_to_int64(-3.5L), -4);
    EXPECT_THROW(divide_x(1, 0), EZeroDivide);
    EXPECT_THROW(divide_x(0, 0), EInvalidOp);
    EXPECT_THROW(divide_x(1e4000L, 1e-4000L), EOverflow);
    EXPECT_EQ(divide_x(1, 4), 0.25L);
    // One base for all of them, with a message that says what happened.
    try {
        asin_deg(2);
        FAIL();
    } catch (const EMathError& e) {
        EXPECT_NE(std::string(e.what()).find("Ungültige Gleitkommaoperation"), std::string::npos);
    }
}

long double ulps(long double got, long double want) {
    return std::fabs(got - want) / std::fabs(std::nextafter(want, 2 * want) - want);
}

TEST(Trigonometry, PrimitivesAgreeWithTheLibraryToTheLastPlaces) {
    // Our sine and cosine against glibc's sinl and cosl, over the argument
    // ranges of the degree functions and of the VSOP87 terms (up to ~3e6 rad)
    // and on to the end of our own reduction near 1e8.
    std::mt19937_64 random(20261215);
    std::uniform_real_distribution<long double> unit(-1, 1);
    for (long double scale : {1.0L, 2 * pi_x, 1e3L, 1e5L, 3e6L, 1e8L}) {
        for (int i = 0; i < 20000; ++i) {
            const long double x = scale * unit(random);
            EXPECT_LE(ulps(sin_x(x), std::sin(x)), 2) << x;
            EXPECT_LE(ulps(cos_x(x), std::cos(x)), 2) << x;
            EXPECT_LE(ulps(tan_x(x), std::tan(x)), 4) << x;
        }
    }

    // Every argument B + C tau that the 2,425 terms of the Earth's series
    // take at 2,001 instants across 8 millennia on either side of J2000.
    const SeriesTable* coordinates[] = {vsop87d_earth_L, vsop87d_earth_B, vsop87d_earth_R};
    const int powers[] = {6, 5, 6};
    long double worst = 0, worst_x = 0;
    for (int k = 0; k <= 2000; ++k) {
        const long double tau = -8 + k / 125.0L;
        for (int c = 0; c < 3; ++c)
            for (int p = 0; p < powers[c]; ++p)
                for (int i = 0; i < coordinates[c][p].count; ++i) {
                    const SeriesTerm& term = coordinates[c][p].terms[i];
                    const long double x = term.phase + term.frequency * tau;
                    const long double u = ulps(cos_x(x), std::cos(x));
                    if (u > worst) worst = u, worst_x = x;
                }
    }
    EXPECT_LE(worst, 2) << "cosine of the series argument " << worst_x;

    // Our reduction takes the arguments whose nearest multiple of pi/64 is
    // below 2^31 of them, |x| < 105414357.04; beyond, sine and cosine are the
    // library's own.  Both sides of the cut-over, and far beyond it.
    for (long double x : {1e8L, 105414357.0L, -105414357.0L}) {
        EXPECT_LE(ulps(sin_x(x), std::sin(x)), 2) << x;
        EXPECT_LE(ulps(cos_x(x), std::cos(x)), 2) << x;
    }
    for (long double x : {105414357.5L, -105414357.5L, 1.06e8L, 3e9L, 1e12L, 0x1p70L}) {
        EXPECT_EQ(sin_x(x), std::sin(x)) << x;
        EXPECT_EQ(cos_x(x), std::cos(x)) << x;
        EXPECT_LE(ulps(tan_x(x), std::tan(x)), 4) << x;
    }

    // Exact quadrant points and the values closest to them.
    EXPECT_EQ(sin_x(0), 0);
    EXPECT_TRUE(std::signbit(sin_x(-0.0L)));
    EXPECT_EQ(cos_x(0), 1);
    EXPECT_LE(ulps(cos_x(pi_x / 2), std::cos(pi_x / 2)), 1);
    EXPECT_LE(ulps(sin_x(pi_x), std::sin(pi_x)), 1);
    EXPECT_LE(ulps(cos_x(3 * pi_x / 2), std::cos(3 * pi_x / 2)), 1);
}

// Sums over many arguments find the kernel's table point from a double
// estimate of x 64/pi (detail::table_point_of_estimate) and run the kernel
// in its two halves.  The point must be the kernel's own wherever the
// estimate says it is certain, and uncertain near halves and out of range.
TEST(Trigonometry, TablePointFromAnEstimate) {
    struct PointCase {
        double x_times_64_over_pi;
        bool certain;
        std::int32_t n;
    };
    const PointCase cases[] = {
        {0, true, 0},
        {10.3, true, 10},
        {10.7, true, 11},
        {-10.3, true, -10},
        {-10.7, true, -11},
        {10.5, false, 0},                  // a half: either neighbour could be the kernel's
        {10.5 - 0x1p-20, false, 0},        // within the margin of 2^-19
        {-0.5 + 0x1p-21, false, 0},
        {10.5 + 0x1p-18, true, 11},        // just beyond it
        {10.5 - 0x1p-18, true, 10},
        {0x1p26 + 0.25, true, 1 << 26},    // in range
        {-0x1p27 + 0.25, true, -(1 << 27)},
        {0x1p27, false, 0},                // out of range
        {-0x1p27 - 1, false, 0},
        {std::numeric_limits<double>::infinity(), false, 0},
        {std::numeric_limits<double>::quiet_NaN(), false, 0},
    };
    for (const PointCase& c : cases) {
        std::int32_t n = 0;
        const bool certain = detail::table_point_of_estimate(c.x_times_64_over_pi + detail::table_point_shift, n);
        EXPECT_EQ(certain, c.certain) << c.x_times_64_over_pi;
        if (c.certain && certain) {
            EXPECT_EQ(n, c.n) << c.x_times_64_over_pi;
        }
    }

    // The two halves with the estimated point give cos_x's bits, over the
    // range of the series' arguments.
    std::mt19937_64 random(20261218);
    std::uniform_real_distribution<long double> unit(-1, 1);
    const detail::AngleReducer reduce;
    int certain_count = 0;
    for (long double scale : {1.0L, 1e3L, 3e6L}) {
        for (int i = 0; i < 20000; ++i) {
            const long double x = scale * unit(random);
            std::int32_t n;
            const double estimate = static_cast<double>(x) * detail::sixty_four_over_pi + detail::table_point_shift;
            if (!detail::table_point_of_estimate(estimate, n)) continue;
            ++certain_count;
            const long double halves = detail::cos_of_reduced(reduce(x, n), static_cast<std::uint32_t>(n));
            ASSERT_EQ(halves, cos_x(x)) << x;
        }
    }
    EXPECT_GT(certain_count, 59000);
}

// The Moon's age rests on these primitives, 2,425 VSOP87 cosines and a few
// hundred lunar and nutation sines and cosines per call.  Their last places
// may change with their implementation; the ages may not move by more than
// 1e-15 days from those recorded with the earlier implementation, across the
// whole range of the date picker.
TEST(Trigonometry, MoonAgesStayWithin1e15DaysOfTheRecord) {
    for (const RecordedAge& r : recorded_ages) EXPECT_NEAR_X(moon_age(r.instant), r.age, 1e-15L) << r.instant;
}

}  // namespace
