// Moonrise and moonset against the Swiss Ephemeris (DE431-based files),
// called the almanacs' way: swe_rise_trans_true_hor for the upper limb,
// topocentric, without its own refraction (SE_BIT_NO_REFRACTION) and with
// the horizon 34' down instead, so that both sides solve
// altitude + semi-diameter + 34' = 0.  Both sides use our delta_t: the Swiss
// Ephemeris takes it through swe_set_delta_t_userdef, set anew for each
// search from the instant where it starts (Delta T moves by about a
// millisecond a day, which moves no event measurably).  Compared in UT.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include <gtest/gtest.h>

extern "C" {
#include <swephexp.h>
}

#include "moon.h"
#include "phases.h"
#include "riseset.h"

using namespace quendar;

namespace {

constexpr char ephemeris_path[] = "/usr/share/libswe/ephe";

class SwissRiseSet : public ::testing::Test {
protected:
    static void SetUpTestSuite() { swe_set_ephe_path(ephemeris_path); }
    static void TearDownTestSuite() {
        swe_set_delta_t_userdef(SE_DELTAT_AUTOMATIC);
        swe_close();
    }

    // Every rise or set of the Swiss Ephemeris at place from from_ut up to
    // to_ut (Julian Days, UT), each found by a search from just after the
    // one before.
    static std::vector<double> swiss_events(const GeoPlace& place, double from_ut, double to_ut, bool rise) {
        double geopos[3] = {static_cast<double>(place.longitude), static_cast<double>(place.latitude), 0};
        const int rsmi = (rise ? SE_CALC_RISE : SE_CALC_SET) | SE_BIT_NO_REFRACTION;
        std::vector<double> events;
        for (double t = from_ut; t < to_ut;) {
            swe_set_delta_t_userdef(static_cast<double>(delta_t(static_cast<TDateTime>(t - jd_offset))) / 86400);
            double tret[10] = {};
            char error[AS_MAXCH] = "";
            const int found = swe_rise_trans_true_hor(t, SE_MOON, nullptr, SEFLG_SWIEPH, rsmi, geopos, 1013.25, 10,
                                                      -34.0 / 60, tret, error);
            if (found == ERR) {
                ADD_FAILURE() << "Swiss Ephemeris: " << error;
                break;
            }
            if (found == -2) {  // no rise or set within its search: circumpolar for now
                t += 1;
                continue;
            }
            if (tret[0] < to_ut) events.push_back(tret[0]);
            t = tret[0] + 1.0 / 1440;
        }
        return events;
    }
};

// Two years (2025 and 2026) at each latitude: every event of ours has one of
// the Swiss Ephemeris within 10 minutes and the other way round (events
// within an hour of the ends excepted).  Up to 61 degrees all agree within
// 2.5 s, beyond within 12 s (measured: 1.9 s and 9.3 s); the mean difference
// stays under 0.25 s up to 50 degrees, 0.35 s at 61 and 1 s beyond (measured:
// 0.18 s, 0.27 s and 0.67 s).  The means are that tight so that a slip of an
// arc second in the sidereal time or the Moon's place fails: without the
// equation of the equinoxes they are 0.34 to 0.42 s.
TEST_F(SwissRiseSet, EveryEventAtLatitudesFromTheEquatorTo80North) {
    const GeoPlace places[] = {{0, 30},       {30, -100}, {-30, 150}, {50, 8},
                               {-50, -70},    {-61, 160}, {70, 20},   {80, 15}};
    const TDateTime from = EncodeDate(2025, 1, 1), to = EncodeDate(2027, 1, 1);
    for (const GeoPlace& place : places) {
        SCOPED_TRACE(static_cast<double>(place.latitude));
        const std::vector<HorizonEvent> ours = moon_rises_and_sets(place, from, to);
        const auto to_ut = [](TDateTime tt) {
            return static_cast<double>(datetime_to_jd(tt) - delta_t(tt) / 86400);
        };
        const double from_ut = to_ut(from), end_ut = to_ut(to);
        double worst = 0, sum = 0;
        int matched = 0;
        for (bool rise : {true, false}) {
            const std::vector<double> theirs = swiss_events(place, from_ut, end_ut, rise);
            std::vector<bool> used(theirs.size());
            for (const HorizonEvent& e : ours) {
                if ((e.crossing == HorizonCrossing::Rise) != rise) continue;
                const double ut = to_ut(e.instant);
                const auto next = std::lower_bound(theirs.begin(), theirs.end(), ut);
                double best = 1e9;
                std::size_t at = 0;
                for (auto it = next == theirs.begin() ? next : next - 1; it != theirs.end() && it <= next; ++it)
                    if (std::fabs(*it - ut) < best) best = std::fabs(*it - ut), at = it - theirs.begin();
                const double seconds = best * 86400;
                if (seconds > 600) {
                    if (ut - from_ut > 1.0 / 24 && end_ut - ut > 1.0 / 24)
                        ADD_FAILURE() << (rise ? "rise" : "set") << " at JD " << ut << " (UT) lacks a partner";
                    continue;
                }
                used[at] = true;
                ++matched;
                worst = std::max(worst, seconds);
                sum += seconds;
                // Near the poles the Moon meets the horizon at a flat angle: a
                // difference of an arc second in its place moves the event by
                // seconds to minutes.
                EXPECT_LT(seconds, std::fabs(place.latitude) <= 61 ? 2.5 : 12) << "JD " << ut;
            }
            for (std::size_t i = 0; i < theirs.size(); ++i)
                if (!used[i] && theirs[i] - from_ut > 1.0 / 24 && end_ut - theirs[i] > 1.0 / 24)
                    ADD_FAILURE() << "extra Swiss " << (rise ? "rise" : "set") << " at JD " << theirs[i];
        }
        const double mean = sum / std::max(matched, 1);
        const long double latitude = std::fabs(place.latitude);
        EXPECT_LT(mean, latitude <= 50 ? 0.25 : latitude <= 61 ? 0.35 : 1.0);
        std::printf("latitude %+5.1Lf: %d of %zu events matched, largest difference %.1f s, mean %.2f s\n",
                    place.latitude, matched, ours.size(), worst, mean);
    }
}

}  // namespace
