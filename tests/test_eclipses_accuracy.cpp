// Eclipses against the Swiss Ephemeris (DE431-based files, 1800 to 2400).
//
// All instants in TT: the Swiss Ephemeris gives UT and converts with its own
// Delta T, so its instants go back with the same (swe_deltat).
//
// Lunar eclipses: the Swiss Ephemeris draws the Earth's shadow by Danjon's
// rule, the catalogues and this library by the almanacs' (1.02 times the
// parallax-based radii), which makes its penumbral magnitudes about 0.025 and
// its umbral ones about 0.005 smaller, and leaves out the faintest penumbral
// eclipses.  So the reference here is the Swiss Ephemeris's Moon and Sun
// (swe_calc, apparent geocentric places) with the almanacs' shadow, searched
// at every full moon of 1800 to 2299: the same eclipses both ways, the same
// kinds, greatest eclipse, contacts and magnitudes.  Its own eclipse search
// (swe_lun_eclipse_when) must find nothing that the library lacks, with the
// same greatest eclipse.
//
// Solar eclipses on the Earth: swe_sol_eclipse_when_glob and
// swe_sol_eclipse_where, 1900 to 2099.  The Swiss Ephemeris takes one radius
// for the Moon, a little larger than the catalogues' 0.272281 for the umbra,
// so an eclipse whose Moon and Sun differ in size by less than 0.1 % may be
// hybrid there and annular here.
//
// Solar eclipses at five places, 1950 to 2049, by swe_sol_eclipse_when_loc.
// Local circumstances depend on the Earth's rotation, so for the comparison
// of the contacts and magnitudes the Swiss Ephemeris takes this library's
// Delta T (swe_set_delta_t_userdef).  The Swiss Ephemeris lists an eclipse
// when the Sun's centre is above the horizon (with refraction) at some part
// of it, this library from sunrise (upper limb) on: eclipses within that
// strip may be listed on one side only.  When the greatest eclipse at the
// place falls below the horizon the Swiss Ephemeris gives the visible
// greatest (at sunrise or sunset) instead; those are not compared.
//
// Perigees and apogees 1900 to 2099: the extrema of its distance of the Moon.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <vector>

#include <gtest/gtest.h>

extern "C" {
#include <swephexp.h>
}

#include "eclipses.h"
#include "moon.h"
#include "phases.h"

using namespace quendar;

namespace {

constexpr char ephemeris_path[] = "/usr/share/libswe/ephe";
constexpr double seconds_per_day = 86400;

// Worst and mean of absolute differences.
struct Stats {
    double worst = 0, sum = 0;
    int count = 0;
    void add(double x) {
        worst = std::max(worst, std::fabs(x));
        sum += std::fabs(x);
        ++count;
    }
    double mean() const { return count ? sum / count : 0; }
};

double jd_of(TDateTime t) { return static_cast<double>(datetime_to_jd(t)); }
double tt_of_ut(double jd_ut) { return jd_ut + swe_deltat(jd_ut); }

class SwissEclipses : public ::testing::Test {
protected:
    static void SetUpTestSuite() { swe_set_ephe_path(ephemeris_path); }
    static void TearDownTestSuite() { swe_close(); }
    void TearDown() override { swe_set_delta_t_userdef(SE_DELTAT_AUTOMATIC); }
};

// --- The reference for lunar eclipses: Swiss positions, the almanacs' shadow --

struct Vec3 {
    double x, y, z;
};
double norm(Vec3 v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

// Apparent geocentric equatorial vector of date in km.
Vec3 swiss_vector(double jd_tt, int body) {
    double xx[6] = {};
    char error[AS_MAXCH] = "";
    const int flags = swe_calc(jd_tt, body, SEFLG_SWIEPH | SEFLG_EQUATORIAL | SEFLG_XYZ, xx, error);
    if (flags < 0 || !(flags & SEFLG_SWIEPH))
        ADD_FAILURE() << "Swiss Ephemeris files missing from " << ephemeris_path << ": " << error;
    constexpr double au_km = 149597870.7;
    return {xx[0] * au_km, xx[1] * au_km, xx[2] * au_km};
}

// The almanacs' shadow (Explanatory Supplement; the library's convention)
// with the Swiss Ephemeris's Moon and Sun, radians.
struct Shadow {
    double distance, umbra, penumbra, moon;
};
Shadow swiss_shadow(double jd_tt) {
    const Vec3 moon = swiss_vector(jd_tt, SE_MOON), sun = swiss_vector(jd_tt, SE_SUN);
    const double arcsec = M_PI / (180 * 3600), earth_radius = 6378.14, au_km = 149597870.7;
    const double r_moon = norm(moon), r_sun = norm(sun) / au_km;
    const Vec3 anti{-sun.x, -sun.y, -sun.z};
    const Vec3 c{moon.y * anti.z - moon.z * anti.y, moon.z * anti.x - moon.x * anti.z, moon.x * anti.y - moon.y * anti.x};
    const double dot = moon.x * anti.x + moon.y * anti.y + moon.z * anti.z;
    const double parallax = std::asin(earth_radius / r_moon);
    const double s_sun = 959.63 * arcsec / r_sun, p_sun = 8.794 * arcsec / r_sun;
    return {std::atan2(norm(c), dot), 1.02 * (0.998340 * parallax - s_sun + p_sun),
            1.02 * (0.998340 * parallax + s_sun + p_sun), std::asin(0.272488 * earth_radius / r_moon)};
}

double golden_minimum(const std::function<double(double)>& f, double a, double b) {
    const double r = 0.6180339887498949;
    double c = b - (b - a) * r, d = a + (b - a) * r, fc = f(c), fd = f(d);
    while (b - a > 1e-7) {
        if (fc < fd) b = d, d = c, fd = fc, c = b - (b - a) * r, fc = f(c);
        else a = c, c = d, fc = fd, d = a + (b - a) * r, fd = f(d);
    }
    return (a + b) / 2;
}

// Root of f between a (f < 0) and b (f > 0) by bisection to 0.01 s.
double bisect(const std::function<double(double)>& f, double a, double b) {
    while (std::fabs(b - a) > 1e-7) {
        const double m = (a + b) / 2;
        (f(m) < 0 ? a : b) = m;
    }
    return (a + b) / 2;
}

struct ReferenceLunar {
    double greatest;  // JD TT
    LunarEclipseKind kind;
    double penumbral_magnitude, umbral_magnitude;
    double contacts[6];  // P1, U1, U2, U3, U4, P4 (0 where none)
};

// The reference eclipse at the full moon near jd_tt, if any.
bool reference_lunar(double jd_tt, ReferenceLunar& e) {
    const double greatest = golden_minimum([](double t) { return swiss_shadow(t).distance; }, jd_tt - 0.3, jd_tt + 0.3);
    const Shadow s = swiss_shadow(greatest);
    e.greatest = greatest;
    e.penumbral_magnitude = (s.penumbra + s.moon - s.distance) / (2 * s.moon);
    e.umbral_magnitude = (s.umbra + s.moon - s.distance) / (2 * s.moon);
    if (e.penumbral_magnitude <= 0) return false;
    e.kind = e.umbral_magnitude >= 1  ? LunarEclipseKind::Total
             : e.umbral_magnitude > 0 ? LunarEclipseKind::Partial
                                      : LunarEclipseKind::Penumbral;
    const std::function<double(const Shadow&)> radius[3] = {
        [](const Shadow& x) { return x.penumbra + x.moon; }, [](const Shadow& x) { return x.umbra + x.moon; },
        [](const Shadow& x) { return x.umbra - x.moon; }};
    std::fill(std::begin(e.contacts), std::end(e.contacts), 0.0);
    const int phases = static_cast<int>(e.kind) + 1;
    for (int i = 0; i < phases; ++i) {
        const auto f = [&](double t) {
            const Shadow x = swiss_shadow(t);
            return x.distance - radius[i](x);
        };
        e.contacts[i] = bisect(f, greatest, greatest - 0.3);
        e.contacts[5 - i] = bisect(f, greatest, greatest + 0.3);
    }
    return true;
}

// Every lunar eclipse of 1800 to 2299: ours and the reference the same,
// both ways, of the same kind, to the second.
TEST_F(SwissEclipses, LunarEclipses1800To2299WithTheAlmanacsShadow) {
    const TDateTime from = EncodeDate(1800, 1, 1), to = EncodeDate(2300, 1, 1);
    const std::vector<LunarEclipse> ours = lunar_eclipses(from, to);
    std::vector<ReferenceLunar> reference;
    for (const PhaseEvent& p : principal_phases(from, to)) {
        if (p.quarter != Quarter::FullMoon) continue;
        double xx[6] = {};
        char error[AS_MAXCH] = "";
        swe_calc(jd_of(p.instant), SE_MOON, SEFLG_SWIEPH, xx, error);
        if (std::fabs(xx[1]) > 1.9) continue;  // the Moon's latitude: no eclipse beyond 1.6 degrees
        ReferenceLunar e;
        if (reference_lunar(jd_of(p.instant), e)) reference.push_back(e);
    }
    ASSERT_GT(reference.size(), 1100u);
    ASSERT_EQ(ours.size(), reference.size());
    Stats greatest, penumbral, umbral, contacts, grazing;
    for (std::size_t i = 0; i < ours.size(); ++i) {
        const LunarEclipse& e = ours[i];
        const ReferenceLunar& r = reference[i];
        SCOPED_TRACE(e.greatest);
        ASSERT_NEAR(jd_of(e.greatest), r.greatest, 0.01);
        EXPECT_EQ(e.kind, r.kind) << "umbral magnitude " << static_cast<double>(e.umbral_magnitude) << " against "
                                  << r.umbral_magnitude;
        greatest.add((jd_of(e.greatest) - r.greatest) * seconds_per_day);
        penumbral.add(static_cast<double>(e.penumbral_magnitude) - r.penumbral_magnitude);
        umbral.add(static_cast<double>(e.umbral_magnitude) - r.umbral_magnitude);
        // How far each phase goes beyond its contact, in Moon diameters: a
        // grazing phase's contacts move by minutes with a fraction of an
        // arc second.
        const double umbral_depth = r.umbral_magnitude;
        const double depth[6] = {r.penumbral_magnitude, umbral_depth, umbral_depth - 1,
                                 umbral_depth - 1,      umbral_depth, r.penumbral_magnitude};
        const std::optional<TDateTime> mine[6] = {e.penumbral_begin, e.partial_begin, e.total_begin,
                                                  e.total_end,       e.partial_end,   e.penumbral_end};
        for (int c = 0; c < 6; ++c)
            if (mine[c] && r.contacts[c] != 0)
                (depth[c] > 0.02 ? contacts : grazing).add((jd_of(*mine[c]) - r.contacts[c]) * seconds_per_day);
    }
    std::printf("%zu lunar eclipses 1800-2299 (TT): greatest eclipse worst %.1f s, mean %.1f s; contacts worst "
                "%.1f s, mean %.1f s (%d of phases deeper than 0.02; the %d others worst %.1f s); penumbral "
                "magnitude worst %.4f, mean %.5f; umbral worst %.4f, mean %.5f\n",
                ours.size(), greatest.worst, greatest.mean(), contacts.worst, contacts.mean(), contacts.count,
                grazing.count, grazing.worst, penumbral.worst, penumbral.mean(), umbral.worst, umbral.mean());
    EXPECT_LT(greatest.worst, 40);
    EXPECT_LT(contacts.worst, 60);
    EXPECT_LT(grazing.worst, 240);
    EXPECT_LT(penumbral.worst, 0.003);
    EXPECT_LT(umbral.worst, 0.003);
}

// The Swiss Ephemeris's own search, with Danjon's shadow: every eclipse it
// finds is one of ours, at the same greatest eclipse.
TEST_F(SwissEclipses, LunarEclipsesOfTheSwissSearchAreFound) {
    const std::vector<LunarEclipse> ours = lunar_eclipses(EncodeDate(1800, 1, 1), EncodeDate(2300, 1, 1));
    const double end = swe_julday(2300, 1, 1, 0, SE_GREG_CAL);
    double t = swe_julday(1800, 1, 1, 0, SE_GREG_CAL);
    Stats greatest;
    for (;;) {
        double tret[10] = {};
        char error[AS_MAXCH] = "";
        ASSERT_GE(swe_lun_eclipse_when(t, SEFLG_SWIEPH, 0, tret, 0, error), 0) << error;
        if (tret[0] >= end) break;
        t = tret[0] + 1;
        const double tt = tt_of_ut(tret[0]);
        const auto match = std::find_if(ours.begin(), ours.end(),
                                        [&](const LunarEclipse& e) { return std::fabs(jd_of(e.greatest) - tt) < 0.5; });
        ASSERT_NE(match, ours.end()) << "no eclipse at JD " << tt;
        greatest.add((jd_of(match->greatest) - tt) * seconds_per_day);
    }
    std::printf("%d lunar eclipses of swe_lun_eclipse_when 1800-2299: greatest eclipse worst %.1f s, mean %.1f s "
                "(TT)\n",
                greatest.count, greatest.worst, greatest.mean());
    EXPECT_GT(greatest.count, 1100);
    EXPECT_LT(greatest.worst, 40);
}

// Solar eclipses on the Earth, 1900 to 2099, both ways.
TEST_F(SwissEclipses, SolarEclipses1900To2099) {
    const std::vector<SolarEclipse> ours = solar_eclipses(EncodeDate(1900, 1, 1), EncodeDate(2100, 1, 1));
    const double end = swe_julday(2100, 1, 1, 0, SE_GREG_CAL);
    double t = swe_julday(1900, 1, 1, 0, SE_GREG_CAL);
    Stats greatest, magnitude, place, grazing_place;
    std::vector<bool> matched(ours.size());
    int hybrid_by_a_hair = 0, non_central = 0;
    for (;;) {
        double tret[10] = {};
        char error[AS_MAXCH] = "";
        const int flags = swe_sol_eclipse_when_glob(t, SEFLG_SWIEPH, 0, tret, 0, error);
        ASSERT_GE(flags, 0) << error;
        if (tret[0] >= end) break;
        t = tret[0] + 1;
        const double tt = tt_of_ut(tret[0]);
        const auto match = std::find_if(ours.begin(), ours.end(),
                                        [&](const SolarEclipse& e) { return std::fabs(jd_of(e.greatest) - tt) < 0.5; });
        ASSERT_NE(match, ours.end()) << "no eclipse at JD " << tt;
        matched[match - ours.begin()] = true;
        const SolarEclipse& e = *match;
        SCOPED_TRACE(e.greatest);
        const SolarEclipseKind kind = (flags & SE_ECL_ANNULAR_TOTAL) ? SolarEclipseKind::Hybrid
                                      : (flags & SE_ECL_TOTAL)       ? SolarEclipseKind::Total
                                      : (flags & SE_ECL_ANNULAR)     ? SolarEclipseKind::Annular
                                                                     : SolarEclipseKind::Partial;
        if (kind == SolarEclipseKind::Hybrid && e.kind == SolarEclipseKind::Annular &&
            std::fabs(e.magnitude - 1) < 0.001)
            ++hybrid_by_a_hair;
        else
            EXPECT_EQ(e.kind, kind);
        double geopos[10] = {}, attr[20] = {};
        swe_sol_eclipse_where(tret[0], SEFLG_SWIEPH, geopos, attr, error);
        greatest.add((jd_of(e.greatest) - tt) * seconds_per_day);
        // A non-central total or annular eclipse: the Swiss Ephemeris gives
        // the ratio of the diameters at the limb point, the catalogues and
        // this library the part of the Sun's diameter covered there
        // (test_eclipses has the catalogue's values).
        if ((flags & SE_ECL_NONCENTRAL) && kind != SolarEclipseKind::Partial)
            ++non_central;
        else
            magnitude.add(static_cast<double>(e.magnitude) - attr[8]);
        // The point of greatest eclipse, its longitude moved by the Earth's
        // rotation in the difference of the two Delta T.
        const double rotation = (static_cast<double>(delta_t(e.greatest)) - swe_deltat(tret[0]) * seconds_per_day) *
                                360.9856 / seconds_per_day;
        const double east = std::remainder(static_cast<double>(e.greatest_at.longitude) - (geopos[0] + rotation), 360.0);
        // Near |gamma| = 1 the axis grazes the Earth and the point races
        // along the limb: bounded where it meets the Earth squarely.
        (std::fabs(e.gamma) < 0.9L ? place : grazing_place)
            .add(std::hypot(static_cast<double>(e.greatest_at.latitude) - geopos[1],
                            east * std::cos(geopos[1] * M_PI / 180)));
    }
    for (std::size_t i = 0; i < ours.size(); ++i) EXPECT_TRUE(matched[i]) << "extra eclipse at " << ours[i].greatest;
    std::printf("%d solar eclipses 1900-2099 (TT): greatest eclipse worst %.1f s, mean %.1f s; magnitude worst "
                "%.4f, mean %.5f; point of greatest eclipse worst %.3f deg, mean %.3f deg (|gamma| < 0.9; beyond "
                "worst %.3f deg); %d hybrid there, annular by less than 0.1 %% here; %d non-central total or "
                "annular without magnitude\n",
                greatest.count, greatest.worst, greatest.mean(), magnitude.worst, magnitude.mean(), place.worst,
                place.mean(), grazing_place.worst, hybrid_by_a_hair, non_central);
    EXPECT_GT(greatest.count, 440);
    EXPECT_LE(hybrid_by_a_hair, 3);
    EXPECT_LT(greatest.worst, 40);
    EXPECT_LT(magnitude.worst, 0.003);
    EXPECT_LT(place.worst, 0.2);  // the point moves with the instant: 0.1 degree in 20 s
    EXPECT_LT(grazing_place.worst, 1.5);
}

// Solar eclipses at five places, 1950 to 2049.
TEST_F(SwissEclipses, SolarEclipsesAtFivePlaces1950To2049) {
    struct Place {
        const char* name;
        double latitude, longitude;
    };
    const Place places[] = {{"Berlin", 52.52, 13.405},
                            {"Sydney", -33.87, 151.21},
                            {"Tromsø", 69.65, 18.96},
                            {"Quito", -0.18, -78.47},
                            {"Anchorage", 61.22, -149.9}};
    const double begin_jd = swe_julday(1950, 1, 1, 0, SE_GREG_CAL), end_jd = swe_julday(2050, 1, 1, 0, SE_GREG_CAL);
    Stats contacts, central, greatest, magnitude, obscuration;
    int listed = 0, at_horizon = 0, path_edge = 0;
    for (const Place& p : places) {
        SCOPED_TRACE(p.name);
        const GeoPlace place{p.latitude, p.longitude};
        const std::vector<LocalSolarEclipse> ours =
            solar_eclipses_at(place, EncodeDate(1950, 1, 1), EncodeDate(2050, 1, 1));
        double geopos[3] = {p.longitude, p.latitude, 0};
        // Both lists, with each program's own Delta T.
        std::vector<bool> matched(ours.size());
        for (double t = begin_jd;;) {
            double tret[10] = {}, attr[20] = {};
            char error[AS_MAXCH] = "";
            ASSERT_GE(swe_sol_eclipse_when_loc(t, SEFLG_SWIEPH, geopos, tret, attr, 0, error), 0) << error;
            if (tret[0] >= end_jd) break;
            t = tret[0] + 1;
            const double tt = tt_of_ut(tret[0]);
            const auto match = std::find_if(ours.begin(), ours.end(), [&](const LocalSolarEclipse& e) {
                return std::fabs(jd_of(e.greatest) - tt) < 0.5;
            });
            if (match == ours.end()) {
                // Listed there only: the Sun's centre must be near the horizon.
                double how[20] = {};
                swe_sol_eclipse_how(tret[0], SEFLG_SWIEPH, geopos, how, error);
                EXPECT_LT(std::fabs(how[5]), 1.0) << "missing eclipse at JD " << tt;
                ++at_horizon;
                continue;
            }
            matched[match - ours.begin()] = true;
        }
        for (std::size_t i = 0; i < ours.size(); ++i) {
            const LocalSolarEclipse& e = ours[i];
            if (!matched[i]) {
                // Listed here only: from sunrise on, before the Sun's centre is up.
                const long double highest =
                    std::max({e.sun_altitude_begin, e.sun_altitude_greatest, e.sun_altitude_end});
                EXPECT_LT(highest, 0.2L) << "extra eclipse at " << e.greatest;
                ++at_horizon;
                continue;
            }
            // The same eclipse with this library's Delta T.
            SCOPED_TRACE(e.greatest);
            swe_set_delta_t_userdef(static_cast<double>(delta_t(e.greatest)) / seconds_per_day);
            double tret[10] = {}, attr[20] = {};
            char error[AS_MAXCH] = "";
            const int flags = swe_sol_eclipse_when_loc(jd_of(e.greatest) - 5, SEFLG_SWIEPH, geopos, tret, attr, 0, error);
            swe_set_delta_t_userdef(SE_DELTAT_AUTOMATIC);
            ASSERT_GE(flags, 0) << error;
            const double tt_delta = static_cast<double>(delta_t(e.greatest)) / seconds_per_day;
            if (std::fabs(tret[0] + tt_delta - jd_of(e.greatest)) > 0.5) continue;  // at the horizon with this Delta T
            ++listed;
            const SolarEclipseKind kind = (flags & SE_ECL_TOTAL)     ? SolarEclipseKind::Total
                                          : (flags & SE_ECL_ANNULAR) ? SolarEclipseKind::Annular
                                                                     : SolarEclipseKind::Partial;
            if (e.kind != kind) {
                // At the edge of the path of totality or annularity.
                EXPECT_GT(std::min(static_cast<double>(e.magnitude), attr[0]), 0.995);
                ++path_edge;
                continue;
            }
            contacts.add((jd_of(e.begin) - (tret[1] + tt_delta)) * seconds_per_day);
            contacts.add((jd_of(e.end) - (tret[4] + tt_delta)) * seconds_per_day);
            if (e.central_begin && tret[2] > 0) {
                central.add((jd_of(*e.central_begin) - (tret[2] + tt_delta)) * seconds_per_day);
                central.add((jd_of(*e.central_end) - (tret[3] + tt_delta)) * seconds_per_day);
            }
            if (e.sun_altitude_greatest > 0.5L) {
                greatest.add((jd_of(e.greatest) - (tret[0] + tt_delta)) * seconds_per_day);
                magnitude.add(static_cast<double>(e.magnitude) - attr[8]);
                // (The Swiss Ephemeris gives the squared ratio of the diameters,
                // above 1, for a total eclipse.)
                if (e.kind != SolarEclipseKind::Total) obscuration.add(static_cast<double>(e.obscuration) - attr[2]);
            }
        }
    }
    std::printf("%d local solar eclipses at 5 places 1950-2049 (TT, Swiss Ephemeris with our Delta T): first and "
                "last contacts worst %.1f s, mean %.1f s; second and third worst %.1f s, mean %.1f s; maximum worst "
                "%.1f s, mean %.1f s; magnitude worst %.4f, mean %.5f; obscuration worst %.4f; %d listed on one side "
                "only with the Sun at the horizon, %d at the edge of a path\n",
                listed, contacts.worst, contacts.mean(), central.worst, central.mean(), greatest.worst,
                greatest.mean(), magnitude.worst, magnitude.mean(), obscuration.worst, at_horizon, path_edge);
    EXPECT_GT(listed, 150);
    EXPECT_LT(obscuration.worst, 0.005);
    EXPECT_LT(contacts.worst, 60);
    EXPECT_LT(central.worst, 30);
    EXPECT_LT(greatest.worst, 60);
    EXPECT_LT(magnitude.worst, 0.005);
    EXPECT_LE(at_horizon, 10);
    EXPECT_LE(path_edge, 3);
}

// Perigees and apogees 1900 to 2099 against the extrema of the Swiss
// Ephemeris's distance of the Moon: the main terms of the lunar series that
// moon_position sums limit them, not the search.
TEST_F(SwissEclipses, Apsides1900To2099) {
    const std::vector<LunarApsis> ours = lunar_apsides(EncodeDate(1900, 1, 1), EncodeDate(2100, 1, 1));
    ASSERT_GT(ours.size(), 5250u);
    const auto distance = [](double jd_tt) {
        double xx[6] = {};
        char error[AS_MAXCH] = "";
        // The geometric distance, as the lunar series gives it (the apparent
        // one of the Swiss Ephemeris differs from it by up to 45 km).
        swe_calc(jd_tt, SE_MOON, SEFLG_SWIEPH | SEFLG_TRUEPOS, xx, error);
        return xx[2] * 149597870.7;
    };
    Stats instant, km;
    for (const LunarApsis& a : ours) {
        const double sign = a.kind == Apsis::Perigee ? 1 : -1;
        const double jd = jd_of(a.instant);
        const double theirs = golden_minimum([&](double t) { return sign * distance(t); }, jd - 0.1, jd + 0.1);
        instant.add((jd - theirs) * 1440);
        km.add(static_cast<double>(a.distance_km) - distance(theirs));
    }
    std::printf("%d apsides 1900-2099 (TT): instant worst %.1f min, mean %.1f min; distance worst %.1f km, mean "
                "%.1f km\n",
                instant.count, instant.worst, instant.mean(), km.worst, km.mean());
    EXPECT_LT(instant.worst, 12);
    EXPECT_LT(km.worst, 10);
}

}  // namespace
