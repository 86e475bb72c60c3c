// Accuracy against an independent ephemeris: the Swiss Ephemeris with its
// DE431-based files (1800 to 2400).  The instants are read as Terrestrial
// Time, since the computation itself makes no Delta T correction.  The bounds
// are what the VSOP87D Sun (with the IAU 1980 nutation cut to 31 terms) and
// the main ELP-2000/82 terms reach; a fault in a coefficient, a sign, a unit
// or a frame shows as an error many times larger.
#include <cmath>
#include <cstdio>

#include <gtest/gtest.h>

extern "C" {
#include <swephexp.h>
}

#include "angles.h"
#include "moon.h"

using namespace quendar;

namespace {

constexpr char ephemeris_path[] = "/usr/share/libswe/ephe";

// Difference a - b of two longitudes in arcseconds, in (-648000, 648000].
long double arcsec_between(long double a, long double b) {
    long double d = std::fmod(a - b, 360.0L);
    if (d > 180) d -= 360;
    if (d <= -180) d += 360;
    return d * 3600;
}

class Ephemeris : public ::testing::Test {
protected:
    static void SetUpTestSuite() { swe_set_ephe_path(ephemeris_path); }
    static void TearDownTestSuite() { swe_close(); }

    // Apparent geocentric longitude of date, degrees.
    static double longitude(double jd_tt, int body) {
        double xx[6];
        char error[AS_MAXCH] = "";
        const int flags = swe_calc(jd_tt, body, SEFLG_SWIEPH, xx, error);
        if (flags < 0 || !(flags & SEFLG_SWIEPH))
            ADD_FAILURE() << "Swiss Ephemeris files missing from " << ephemeris_path << ": " << error;
        return xx[0];
    }
};

TEST_F(Ephemeris, SunMoonAndElongationOver1800To2399) {
    // The ephemeris files cover 1800 to 2400; stay a little inside their ends.
    const TDateTime first = EncodeDate(1800, 2, 1), last = EncodeDate(2399, 12, 1);
    const int samples = 2400;
    // A step that is not a whole number of days samples every time of day.
    const double step = (last - first) / samples;
    long double worst_sun = 0, worst_moon = 0, worst_elongation = 0;
    for (int i = 0; i <= samples; ++i) {
        const TDateTime t = first + i * step;
        const double jd = static_cast<double>(datetime_to_jd(t));
        const double sun_ref = longitude(jd, SE_SUN), moon_ref = longitude(jd, SE_MOON);

        SkyPosition sun, moon;
        sun_position(sun, t);
        moon_position(moon, t);
        const long double elongation = moon_age(t) / 29.530589L * 360;

        const long double e_sun = std::fabs(arcsec_between(sun.longitude, sun_ref));
        const long double e_moon = std::fabs(arcsec_between(moon.longitude, moon_ref));
        const long double e_elong = std::fabs(arcsec_between(elongation, moon_ref - sun_ref));
        worst_sun = std::max(worst_sun, e_sun);
        worst_moon = std::max(worst_moon, e_moon);
        worst_elongation = std::max(worst_elongation, e_elong);
        ASSERT_LT(e_sun, 1.5L) << "Sun at " << t;
        ASSERT_LT(e_moon, 40) << "Moon at " << t;
        ASSERT_LT(e_elong, 40) << "elongation at " << t;
    }
    std::printf("worst over %d instants: Sun %.3Lf\", Moon %.2Lf\", elongation %.2Lf\"\n", samples + 1,
                worst_sun, worst_moon, worst_elongation);
}

}  // namespace
