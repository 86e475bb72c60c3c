// The principal phases against the Swiss Ephemeris (DE431-based files, 1800
// to 2400): its roots of the same elongation, apparent geocentric longitudes
// of date, found by Newton steps with its own speeds.  Both sides in TT; then
// both in UT, each converted with its own Delta T.
#include <cmath>
#include <cstdio>
#include <vector>

#include <gtest/gtest.h>

extern "C" {
#include <swephexp.h>
}

#include "moon.h"
#include "phases.h"

using namespace quendar;

namespace {

constexpr char ephemeris_path[] = "/usr/share/libswe/ephe";

class SwissPhases : public ::testing::Test {
protected:
    static void SetUpTestSuite() { swe_set_ephe_path(ephemeris_path); }
    static void TearDownTestSuite() { swe_close(); }

    // Longitude (degrees) and its rate (degrees per day) of a body.
    static void longitude(double jd_tt, int body, double& lon, double& speed) {
        double xx[6] = {};
        char error[AS_MAXCH] = "";
        const int flags = swe_calc(jd_tt, body, SEFLG_SWIEPH | SEFLG_SPEED, xx, error);
        if (flags < 0 || !(flags & SEFLG_SWIEPH))
            ADD_FAILURE() << "Swiss Ephemeris files missing from " << ephemeris_path << ": " << error;
        lon = xx[0];
        speed = xx[3];
    }

    // The Swiss Ephemeris's instant (JD, TT) of the phase near jd_tt.
    static double root(double jd_tt, Quarter quarter) {
        for (int i = 0; i < 6; ++i) {
            double sun, sun_speed, moon, moon_speed;
            longitude(jd_tt, SE_SUN, sun, sun_speed);
            longitude(jd_tt, SE_MOON, moon, moon_speed);
            const double off = std::remainder(moon - sun - 90 * static_cast<int>(quarter), 360.0);
            const double step = off / (moon_speed - sun_speed);
            jd_tt -= step;
            if (std::fabs(step) < 1e-8) return jd_tt;
        }
        ADD_FAILURE() << "no Swiss Ephemeris root near JD " << jd_tt;
        return jd_tt;
    }
};

// Every principal phase of 1800 to 2399, about 29,700 of them.
TEST_F(SwissPhases, EveryPhase1800To2399InTT) {
    const std::vector<PhaseEvent> phases = principal_phases(EncodeDate(1800, 1, 1), EncodeDate(2400, 1, 1));
    ASSERT_GT(phases.size(), 29600u);
    double worst = 0, sum = 0;  // seconds
    TDateTime worst_at = 0;
    for (const PhaseEvent& e : phases) {
        const double jd = static_cast<double>(datetime_to_jd(e.instant));
        const double error = std::fabs(jd - root(jd, e.quarter)) * 86400;
        ASSERT_LT(error, 60) << "phase " << static_cast<int>(e.quarter) << " at " << e.instant;
        if (error > worst) worst = error, worst_at = e.instant;
        sum += error;
    }
    std::uint16_t y, m, d;
    DecodeDate(worst_at, y, m, d);
    std::printf("%zu phases 1800-2399 (TT): largest error %.1f s (%04d-%02d-%02d), mean %.1f s\n",
                phases.size(), worst, y, m, d, sum / phases.size());
}

// 1900 to 2049 in UT: ours with delta_t, the Swiss Ephemeris's with its own
// Delta T (observed values up to its release, its extrapolation after).
TEST_F(SwissPhases, Phases1900To2049InUT) {
    const std::vector<PhaseEvent> phases = principal_phases(EncodeDate(1900, 1, 1), EncodeDate(2050, 1, 1));
    double worst = 0, sum = 0;  // seconds
    for (const PhaseEvent& e : phases) {
        const double jd = static_cast<double>(datetime_to_jd(e.instant));
        const double ours = jd - static_cast<double>(delta_t(e.instant)) / 86400;
        const double tt = root(jd, e.quarter);
        const double theirs = tt - swe_deltat(tt - swe_deltat(tt));
        const double error = std::fabs(ours - theirs) * 86400;
        ASSERT_LT(error, 60) << "phase " << static_cast<int>(e.quarter) << " at " << e.instant;
        worst = std::max(worst, error);
        sum += error;
    }
    std::printf("%zu phases 1900-2049 (UT): largest difference %.1f s, mean %.1f s\n", phases.size(), worst,
                sum / phases.size());
}

}  // namespace
