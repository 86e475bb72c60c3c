// The sky of a place against the Swiss Ephemeris (DE431-based files,
// 1800 to 2400), in TT on both sides: the Swiss Ephemeris is given our
// delta_t (swe_set_delta_t_userdef, set anew for each instant or search), so
// that its UT is ours.  Topocentric places (swe_set_topo, SEFLG_TOPOCTR),
// altitude and azimuth by swe_azalt without refraction; transits by
// swe_rise_trans (SE_CALC_MTRANSIT and SE_CALC_ITRANSIT); the Sun's events
// by swe_rise_trans_true_hor with the disc's centre on the circle of -50',
// -6, -12 and -18 degrees, refraction off; sign entries and declination
// turns from swe_calc's apparent geocentric place of date.  Eras from 1800
// to 2200 and latitudes from 85 S to 85 N; the bounds are what the main
// terms of ELP-2000/82 and VSOP87D allow, with a little room; a slip of a
// sign, a frame or a time scale shows many times larger.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

extern "C" {
#include <swephexp.h>
}

#include "angles.h"
#include "moon.h"
#include "phases.h"
#include "sky.h"
#include "sky_internal.h"

using namespace quendar;

namespace {

constexpr char ephemeris_path[] = "/usr/share/libswe/ephe";
constexpr double seconds_per_day = 86400;

const GeoPlace places[] = {{-85, 30},   {-60, -65},  {-33.9L, 151.2L}, {0, -78.5L}, {21.3L, -157.9L},
                           {52.5L, 13.4L}, {64.1L, -21.9L}, {78.2L, 15.6L}, {85, -100}};
const int years[] = {1800, 1900, 2000, 2100, 2199};

double jd_of(TDateTime t) { return static_cast<double>(datetime_to_jd(t)); }
double delta_t_days(TDateTime tt) { return static_cast<double>(delta_t(tt)) / seconds_per_day; }

class SwissSky : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        swe_set_ephe_path(ephemeris_path);
        // The sidereal time of the IERS Conventions 2010 in every era: the
        // default outside 1850 to 2050 is a long-term model that departs
        // from it by 2.5" in 2100 and 10" in 2200 (0.7 s of the Earth's
        // turn), while ours (Meeus 12.4) stays within 0.6" of it.
        char models[] = "0,0,0,0,0,0,0,3";
        swe_set_astro_models(models, 0);
    }
    static void TearDownTestSuite() {
        swe_set_delta_t_userdef(SE_DELTAT_AUTOMATIC);
        swe_close();
    }

    static void set_place(const GeoPlace& place, double geopos[3]) {
        geopos[0] = static_cast<double>(place.longitude);
        geopos[1] = static_cast<double>(place.latitude);
        geopos[2] = 0;
        swe_set_topo(geopos[0], geopos[1], 0);
    }

    // Topocentric altitude and azimuth (from north through east) at tt.
    static HorizontalPosition swiss_horizontal(const GeoPlace& place, TDateTime tt, int body) {
        double geopos[3];
        set_place(place, geopos);
        const double dt = delta_t_days(tt);
        swe_set_delta_t_userdef(dt);
        double xx[6];
        char error[AS_MAXCH] = "";
        const int flags = swe_calc(jd_of(tt), body, SEFLG_SWIEPH | SEFLG_EQUATORIAL | SEFLG_TOPOCTR, xx, error);
        if (flags < 0 || !(flags & SEFLG_SWIEPH)) ADD_FAILURE() << "Swiss Ephemeris: " << error;
        double xaz[3];
        swe_azalt(jd_of(tt) - dt, SE_EQU2HOR, geopos, 0, 10, xx, xaz);
        return {xaz[1], std::fmod(xaz[0] + 180, 360.0), xx[2] * 149597870.7};
    }

    // Every event of next(t_ut) (the Julian Day in UT of the next one after
    // t_ut, or a negative number for none within its search) from from_ut
    // up to to_ut, each searched from just after the one before.
    static std::vector<double> swiss_events(double from_ut, double to_ut, const std::function<double(double)>& next) {
        std::vector<double> events;
        for (double t = from_ut; t < to_ut;) {
            swe_set_delta_t_userdef(delta_t_days(static_cast<TDateTime>(t - jd_offset)));
            const double event = next(t);
            if (event < 0) {
                t += 0.5;
                continue;
            }
            if (event < to_ut) events.push_back(event);
            t = event + 1.0 / 1440;
        }
        return events;
    }
};

// Signed difference of two angles, degrees in (-180, 180].
long double angle_difference(long double a, long double b) {
    const long double d = normalize_360(a - b);
    return d > 180 ? d - 360 : d;
}

// Every one of ours has a partner of the Swiss Ephemeris within `tolerance`
// seconds and the other way round (events within an hour of the ends
// excepted, where one side may find one just outside); the worst difference
// goes into `worst`.
void match(const std::vector<double>& ours, const std::vector<double>& theirs, double from, double to,
           double tolerance, double& worst, const char* what) {
    const auto nearest = [](const std::vector<double>& list, double t) {
        double best = 1e9;
        for (const double u : list) best = std::min(best, std::fabs(u - t));
        return best * seconds_per_day;
    };
    const double margin = 1.0 / 24;
    for (const double t : ours) {
        if (t < from + margin || t > to - margin) continue;
        const double d = nearest(theirs, t);
        EXPECT_LT(d, tolerance) << what << " at JD " << t;
        if (d < 600) worst = std::max(worst, d);
    }
    for (const double t : theirs) {
        if (t < from + margin || t > to - margin) continue;
        EXPECT_LT(nearest(ours, t), tolerance) << what << " of the Swiss Ephemeris at JD " << t;
    }
}

// Altitude and azimuth as one angle on the sky (the azimuth's difference
// times the cosine of the altitude): the Moon within 12", the Sun within 1"
// (measured: 10.0" and 0.54"); the distances as far as the theories allow
// (the Moon's main terms: 47 km).
TEST_F(SwissSky, AltitudeAndAzimuthOfTheMoonAndTheSun) {
    long double worst_moon = 0, worst_sun = 0;
    for (const GeoPlace& place : places) {
        for (const int year : years) {
            const TDateTime start = EncodeDate(static_cast<std::uint16_t>(year), 2, 1);  // the files begin in 1800
            for (int i = 0; i < 60; ++i) {
                const TDateTime tt = start + i * 6.1037;  // every time of day, a year round
                for (const bool moon : {true, false}) {
                    const HorizontalPosition ours = moon ? moon_horizontal(place, tt) : sun_horizontal(place, tt);
                    const HorizontalPosition theirs = swiss_horizontal(place, tt, moon ? SE_MOON : SE_SUN);
                    const long double error =
                        std::hypot(ours.altitude - theirs.altitude,
                                   angle_difference(ours.azimuth, theirs.azimuth) * cos_deg(theirs.altitude)) *
                        3600;
                    EXPECT_LT(error, moon ? 12 : 1) << (moon ? "Moon " : "Sun ") << year << " "
                                                    << static_cast<double>(place.latitude) << " " << tt;
                    EXPECT_NEAR(ours.distance_km / theirs.distance_km, 1, moon ? 1.5e-4 : 1e-6);
                    long double& worst = moon ? worst_moon : worst_sun;
                    worst = std::max(worst, error);
                }
            }
        }
    }
    std::printf("altitude and azimuth: Moon worst %.2Lf\", Sun worst %.2Lf\"\n", worst_moon, worst_sun);
}

// Transits: every upper and lower culmination within 3 s (measured: 1.1 s),
// over ten days in each era at each latitude.
TEST_F(SwissSky, MoonTransits) {
    double worst = 0;
    for (const GeoPlace& place : places) {
        for (const int year : years) {
            const TDateTime from = EncodeDate(static_cast<std::uint16_t>(year), 3, 1), to = from + 10;
            const double from_ut = jd_of(from) - delta_t_days(from), to_ut = jd_of(to) - delta_t_days(to);
            double geopos[3];
            set_place(place, geopos);
            for (const bool upper : {true, false}) {
                std::vector<double> ours;
                for (const MoonTransit& t : moon_transits(place, from, to))
                    if ((t.kind == Culmination::Upper) == upper)
                        ours.push_back(jd_of(t.instant) - delta_t_days(t.instant));
                const std::vector<double> theirs = swiss_events(from_ut, to_ut, [&](double t) {
                    double tret[10] = {};
                    char error[AS_MAXCH] = "";
                    const int found = swe_rise_trans(t, SE_MOON, nullptr, SEFLG_SWIEPH,
                                                     upper ? SE_CALC_MTRANSIT : SE_CALC_ITRANSIT, geopos, 0, 10,
                                                     tret, error);
                    if (found == ERR) ADD_FAILURE() << error;
                    return found == 0 ? tret[0] : -1.0;
                });
                EXPECT_GE(theirs.size(), 9u);
                match(ours, theirs, from_ut, to_ut, 3, worst, upper ? "upper transit" : "lower transit");
            }
        }
    }
    std::printf("transits: worst %.2f s\n", worst);
}

// The Sun's rise, set and twilights: each kind over ten days in each era at
// each latitude (and so on polar days and nights) within 3 s (measured:
// 1.8 s), far inside the almanac's minute, and each found on both sides or on
// neither.
TEST_F(SwissSky, SunRiseSetAndTwilights) {
    const long double altitudes[] = {-50.0L / 60, -6, -12, -18};
    double worst = 0;
    for (const GeoPlace& place : places) {
        for (const int year : years) {
            for (const int month : {3, 6, 12}) {
                const TDateTime from =
                    EncodeDate(static_cast<std::uint16_t>(year), static_cast<std::uint16_t>(month), 15);
                const TDateTime to = from + 5;
                const double from_ut = jd_of(from) - delta_t_days(from), to_ut = jd_of(to) - delta_t_days(to);
                double geopos[3];
                set_place(place, geopos);
                const std::vector<SunEvent> events = sun_events(place, from, to);
                for (int kind = 0; kind < 8; ++kind) {
                    std::vector<double> ours;
                    for (const SunEvent& e : events)
                        if (static_cast<int>(e.crossing) == kind)
                            ours.push_back(jd_of(e.instant) - delta_t_days(e.instant));
                    const int rsmi =
                        (kind % 2 == 0 ? SE_CALC_RISE : SE_CALC_SET) | SE_BIT_DISC_CENTER | SE_BIT_NO_REFRACTION;
                    const std::vector<double> theirs = swiss_events(from_ut, to_ut, [&](double t) {
                        double tret[10] = {};
                        char error[AS_MAXCH] = "";
                        const double horizon = static_cast<double>(altitudes[kind / 2]);
                        const int found = swe_rise_trans_true_hor(t, SE_SUN, nullptr, SEFLG_SWIEPH, rsmi, geopos, 0,
                                                                  10, horizon, tret, error);
                        if (found == ERR) ADD_FAILURE() << error;
                        return found == 0 ? tret[0] : -1.0;
                    });
                    char what[64];
                    std::snprintf(what, sizeof what, "kind %d at %.1f, %d-%02d", kind,
                                  static_cast<double>(place.latitude), year, month);
                    match(ours, theirs, from_ut, to_ut, 3, worst, what);
                }
            }
        }
    }
    std::printf("sun events: worst %.2f s\n", worst);
}

// Sign entries within 30 s (measured: 17 s): the Swiss Ephemeris's apparent
// longitude of date reaches our entry's multiple of 30 degrees within that
// time (its root by the secant method from ours).  Declination turns: the
// extremum of its apparent declination of date within a minute (measured:
// 19 s; a turn is flat, so a few arc seconds of the theory move it by that),
// the declination there within 5" (measured: 2.1").
TEST_F(SwissSky, SignEntriesAndDeclinationTurns) {
    const auto swiss = [](double jd_tt, int flags) {
        std::array<double, 6> xx{};
        char error[AS_MAXCH] = "";
        if (swe_calc(jd_tt, SE_MOON, SEFLG_SWIEPH | flags, xx.data(), error) < 0) ADD_FAILURE() << error;
        return xx;
    };
    double worst_sign = 0, worst_turn = 0, worst_declination = 0;
    for (const int year : years) {
        const TDateTime from = EncodeDate(static_cast<std::uint16_t>(year), 5, 1), to = from + 60;
        for (const SignEntry& entry : moon_sign_entries(from, to)) {
            const auto offset = [&](double jd) {
                return static_cast<double>(angle_difference(swiss(jd, 0)[0], entry.sign * 30));
            };
            double t0 = jd_of(entry.instant), t1 = t0 + 0.01, f0 = offset(t0), f1 = offset(t1);
            for (int i = 0; i < 6 && f1 != f0; ++i) {
                const double t2 = t1 - f1 * (t1 - t0) / (f1 - f0);
                t0 = t1, f0 = f1, t1 = t2, f1 = offset(t2);
            }
            const double d = std::fabs(t1 - jd_of(entry.instant)) * seconds_per_day;
            EXPECT_LT(d, 30) << year << " sign " << entry.sign;
            worst_sign = std::max(worst_sign, d);
        }
        const std::vector<DeclinationTurn> turns = moon_declination_turns(from, to);
        EXPECT_GE(turns.size(), 4u);
        for (const DeclinationTurn& turn : turns) {
            // The root of the declination's rate, by central differences and the secant method.
            const double h = 0.01;
            const auto rate = [&](double jd) {
                return (swiss(jd + h, SEFLG_EQUATORIAL)[1] - swiss(jd - h, SEFLG_EQUATORIAL)[1]) / (2 * h);
            };
            double t0 = jd_of(turn.instant) - 0.02, t1 = jd_of(turn.instant) + 0.02, f0 = rate(t0), f1 = rate(t1);
            for (int i = 0; i < 8 && f1 != f0 && std::fabs(t1 - t0) > 1e-9; ++i) {
                const double t2 = t1 - f1 * (t1 - t0) / (f1 - f0);
                t0 = t1, f0 = f1, t1 = t2, f1 = rate(t2);
            }
            const double d = std::fabs(t1 - jd_of(turn.instant)) * seconds_per_day;
            const double declination = swiss(t1, SEFLG_EQUATORIAL)[1];
            EXPECT_LT(d, 60) << year << " turn at " << turn.instant;
            EXPECT_NEAR(turn.declination, declination, 5.0 / 3600) << year << " turn at " << turn.instant;
            worst_turn = std::max(worst_turn, d);
            const double declination_error = std::fabs(static_cast<double>(turn.declination) - declination) * 3600;
            worst_declination = std::max(worst_declination, declination_error);
        }
    }
    std::printf("sign entries: worst %.1f s; declination turns: worst %.1f s, %.2f\"\n", worst_sign, worst_turn,
                worst_declination);
}

// The constellation: the Swiss Ephemeris's mean place of J2000.0, precessed
// to B1875.0 and looked up in the same table, names the same one as ours,
// from the apparent place of date, wherever the Moon is more than 0.05
// degrees from a boundary.  A slip of the epoch or the direction of the
// precession moves the Moon by degrees in 1800 or 2200.
TEST_F(SwissSky, ConstellationFromTheMeanPlaceOfJ2000) {
    int compared = 0;
    for (const int year : years) {
        const TDateTime start = EncodeDate(static_cast<std::uint16_t>(year), 2, 1);
        for (int i = 0; i < 400; ++i) {
            const TDateTime tt = start + i * 0.2371;
            double xx[6];
            char error[AS_MAXCH] = "";
            swe_calc(jd_of(tt), SE_MOON, SEFLG_SWIEPH | SEFLG_EQUATORIAL | SEFLG_J2000 | SEFLG_NONUT, xx, error);
            const auto name = [&](double d_ra, double d_dec) {
                long double ra = xx[0] + d_ra, dec = xx[1] + d_dec;
                detail::precess(ra, dec, 2451545, detail::b1875_jd);
                return std::string(detail::constellation_b1875(ra, dec));
            };
            const std::string theirs = name(0, 0);
            const double d = 0.05;
            if (name(d, 0) != theirs || name(-d, 0) != theirs || name(0, d) != theirs || name(0, -d) != theirs)
                continue;
            EXPECT_EQ(moon_constellation(tt), theirs) << year << " " << tt;
            ++compared;
        }
    }
    EXPECT_GT(compared, 1900);
}

}  // namespace
