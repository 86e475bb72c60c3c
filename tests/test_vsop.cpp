#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "near_x.h"

#include "vsop.h"

using namespace quendar;

namespace {

// Counts and first and last terms of the 17 series, as published (amplitude
// times 1e8).
struct SeriesCase {
    const char* name;
    SeriesTerm (TVSOP::*term)(std::int32_t, std::int32_t) const;
    int power, count;
    SeriesTerm first, last;
};

constexpr auto L = &TVSOP::longitude_term;
constexpr auto B = &TVSOP::latitude_term;
constexpr auto R = &TVSOP::radius_term;

const SeriesCase series[] = {
    {"L0", L, 0, 559, {175347045.673L, 0, 0}, {0.049L, 2.44790934886L, 13613.804277336L}},
    {"L1", L, 1, 341, {628331966747.491L, 0, 0}, {0.025L, 5.71466092822L, 25934.1243310894L}},
    {"L2", L, 2, 142, {52918.87L, 0, 0}, {0.01L, 4.93364992366L, 12352.8526045448L}},
    {"L3", L, 3, 22, {289.226L, 5.84384198723L, 6283.0758499914L}, {0.005L, 4.28412873331L, 6275.9623029906L}},
    {"L4", L, 4, 11, {114.084L, 3.14159265359L, 0}, {0.002L, 0.54912904658L, 6438.4962494256L}},
    {"L5", L, 5, 5, {0.878L, 3.14159265359L, 0}, {0.005L, 1.75600058765L, 18849.2275499742L}},
    {"B0", B, 0, 184, {279.62L, 3.19870156017L, 84334.66158130829L}, {0.039L, 3.1123991069L, 96900.81328129109L}},
    {"B1", B, 1, 99, {9.03L, 3.8972906189L, 5507.5532386674L}, {0.019L, 0.85407021371L, 14712.317116458L}},
    {"B2", B, 2, 49, {1.662L, 1.62703209173L, 84334.66158130829L}, {0.009L, 5.94191743597L, 7632.9432596502L}},
    {"B3", B, 3, 11, {0.011L, 0.23877262399L, 7860.4193924392L}, {0.007L, 2.73399865247L, 6309.3741697912L}},
    {"B4", B, 4, 5, {0.004L, 0.79662198849L, 6438.4962494256L}, {0.003L, 2.89822201212L, 6127.6554505572L}},
    {"R0", R, 0, 526, {100013988.799L, 0, 0}, {0.05L, 6.15760345261L, 78051.34191383338L}},
    {"R1", R, 1, 292, {103018.608L, 1.10748969588L, 6283.0758499914L}, {0.02L, 5.91915117116L, 48739.859897083L}},
    {"R2", R, 2, 139, {4359.385L, 5.78455133738L, 6283.0758499914L}, {0.009L, 4.91488110218L, 213.299095438L}},
    {"R3", R, 3, 27, {144.595L, 4.27319435148L, 6283.0758499914L}, {0.005L, 3.71102966917L, 6290.1893969922L}},
    {"R4", R, 4, 10, {3.858L, 2.56384387339L, 6283.0758499914L}, {0.003L, 1.28175749811L, 6286.5989683404L}},
    {"R5", R, 5, 3, {0.086L, 1.21579741687L, 6283.0758499914L}, {0.001L, 0.38068797142L, 18849.2275499742L}},
};

void expect_term(const SeriesTerm& got, const SeriesTerm& want, const std::string& where) {
    // Exact: each number must be the long double nearest to its decimal.
    EXPECT_EQ(got.amplitude, want.amplitude) << where;
    EXPECT_EQ(got.phase, want.phase) << where;
    EXPECT_EQ(got.frequency, want.frequency) << where;
}

bool is_zero(const SeriesTerm& t) { return t.amplitude == 0 && t.phase == 0 && t.frequency == 0; }

TEST(EarthSeries, CountsAndFirstAndLastTerms) {
    const TVSOPEarth earth;
    int total = 0;
    for (const SeriesCase& s : series) {
        expect_term((earth.*s.term)(0, s.power), s.first, std::string(s.name) + " first");
        expect_term((earth.*s.term)(s.count - 1, s.power), s.last, std::string(s.name) + " last");
        for (int i = 0; i < s.count; ++i)
            EXPECT_NE((earth.*s.term)(i, s.power).amplitude, 0) << s.name << "[" << i << "]";
        EXPECT_TRUE(is_zero((earth.*s.term)(s.count, s.power))) << s.name << " past the end";
        total += s.count;
    }
    EXPECT_EQ(total, 2425);
}

TEST(EarthSeries, AccessorsOutOfRangeGiveTheZeroTerm) {
    const TVSOPEarth earth;
    EXPECT_TRUE(is_zero(earth.longitude_term(-1, 0)));
    EXPECT_TRUE(is_zero(earth.longitude_term(0, 6)));
    EXPECT_TRUE(is_zero(earth.longitude_term(0, -1)));
    EXPECT_TRUE(is_zero(earth.latitude_term(0, 5)));
    EXPECT_TRUE(is_zero(earth.radius_term(0, 6)));
    EXPECT_TRUE(is_zero(earth.radius_term(526, 0)));
    EXPECT_TRUE(is_zero(earth.radius_term(std::numeric_limits<std::int32_t>::min(), 0)));
}

struct EarthCase {
    TDateTime t;
    long double L, B, R;  // degrees, degrees, au
};

TEST(EarthSeries, HeliocentricPosition) {
    const EarthCase cases[] = {
        {36526.5, 100.37781858L, -0.00023987L, 0.983327682L},  // J2000.0, tau = 0
        {1.5, 99.64435744L, -0.00004530L, 0.983268978L},       // tau = -0.1
        {33890.0, 19.90727215L, -0.00020015L, 0.997608520L},   // Meeus example 25.b
        {45371.5, 180.37424643L, -0.00011148L, 0.995964796L},  // near the 2024 equinox
    };
    for (const EarthCase& c : cases) {
        long double longitude, latitude, radius;
        earth_heliocentric(c.t, longitude, latitude, radius);
        EXPECT_NEAR_X(longitude, c.L, 6e-9L) << c.t;
        EXPECT_NEAR_X(latitude, c.B, 6e-9L) << c.t;
        EXPECT_NEAR_X(radius, c.R, 6e-10L) << c.t;
        EXPECT_GE(longitude, 0);
        EXPECT_LT(longitude, 360);
    }
}

// earth_heliocentric sums the series over split terms in two passes;
// planet_heliocentric sums them term by term as TVSOP::sum_series.  The
// results must be the same to the last bit: at J2000 (tau = 0), at the ends
// of the calendar, at 45014.5, where one term's table point lies too close
// to a half for its estimate (the sum falls back to one pass), far beyond
// the estimate's range, and at 200 instants spread over the years 1 to 9999.
TEST(EarthSeries, SplitSumsEqualTheTermByTermSumToTheLastBit) {
    std::vector<TDateTime> instants = {36526.5, -693593.0, 2958465.99, 45014.5, 4.0e7};
    for (int k = 0; k < 200; ++k) instants.push_back(-693593.0 + 18260.29 * k);
    for (TDateTime t : instants) {
        long double longitude, latitude, radius, longitude_terms, latitude_terms, radius_terms;
        earth_heliocentric(t, longitude, latitude, radius);
        planet_heliocentric<TVSOPEarth>(t, longitude_terms, latitude_terms, radius_terms);
        EXPECT_EQ(longitude, longitude_terms) << t;
        EXPECT_EQ(latitude, latitude_terms) << t;
        EXPECT_EQ(radius, radius_terms) << t;
    }
}

TEST(EarthSeries, SumsBeforeTheFk5Reduction) {
    // tau = 0: every contribution is A cos B.  tau = -0.1: the longitude is
    // many turns below zero, and only the final reduction brings it back.
    TVSOPEarth earth;
    earth.set_instant(36526.5);
    EXPECT_EQ(earth.millennia_since_j2000(), 0);
    EXPECT_NEAR_X(earth.heliocentric_longitude(), 1.7519238681L, 6e-11L);
    EXPECT_NEAR_X(earth.heliocentric_latitude(), -0.0000039656L, 6e-11L);
    EXPECT_NEAR_X(earth.radius_vector(), 0.9833276819L, 6e-11L);
    earth.set_instant(1.5);
    EXPECT_NEAR_X(earth.millennia_since_j2000(), -0.1L, 1e-18L);
    EXPECT_NEAR_X(earth.heliocentric_longitude(), -626.5794081616L, 6e-11L);
    EXPECT_NEAR_X(earth.heliocentric_latitude(), -0.0000005679L, 6e-11L);
    EXPECT_NEAR_X(earth.radius_vector(), 0.9832689778L, 6e-11L);
    earth.set_instant(33890.0);
    EXPECT_NEAR_X(earth.millennia_since_j2000(), -0.0072183436L, 1e-10L);
}

TEST(EarthSeries, Fk5ReductionUsesTheUnreducedValues) {
    // One Julian millennium before J2000.0, tau = -1 and T = -10 centuries,
    // where the drift of Meeus 32.3 is large: L' = L - 1.397 T - 0.00031 T^2
    // = L + 13.939 deg.  Worked by hand for L = 1 rad, B = 0.001 rad:
    //   dL = -0.09033" + 0.03916" (cos L' + sin L') tan B = -4.376913627081889639e-7 rad
    //   dB = 0.03916" (cos L' - sin L')                   = -1.186873293900479126e-7 rad
    // Taking L' from the corrected L instead would move dB by 1.1e-13 rad;
    // taking tan B from the corrected B would move dL by 2.9e-14 rad.
    TVSOPEarth earth;
    earth.set_instant(36526.5 - 365250);
    ASSERT_EQ(earth.millennia_since_j2000(), -1);
    long double Lv = 1, Bv = 0.001L;
    earth.reduce_to_fk5(Lv, Bv);
    EXPECT_NEAR_X(Lv - 1, -4.376913627081889639e-7L, 2e-19L);  // L - 1 keeps the ulp of 1
    EXPECT_NEAR_X(Bv - 0.001L, -1.186873293900479126e-7L, 1e-21L);
}

}  // namespace
