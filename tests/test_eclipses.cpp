// Eclipses and apsides: Meeus's worked examples, catalogue eclipses, the
// order of the contacts, a local eclipse at sunset, ranges split anywhere,
// and the errors.  The comparison over centuries with the Swiss Ephemeris is
// test_eclipses_accuracy.
//
// The catalogue values are those of NASA's eclipse catalogues (Espenak and
// Meeus, in TD = TT), rounded; the tolerances leave room for the rounding
// and for the theory, not for a wrong kind or a wrong eclipse.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "eclipses.h"
#include "moon.h"
#include "phases.h"

using namespace quendar;

namespace {

constexpr double minute = 1.0 / 1440;

TDateTime at(std::uint16_t y, std::uint16_t m, std::uint16_t d, int hour, int min) {
    return EncodeDate(y, m, d) + (hour * 60 + min) * minute;
}

// --- Lunar eclipses --------------------------------------------------------

struct LunarCase {
    const char* what;
    TDateTime greatest;  // TT, to the minute
    LunarEclipseKind kind;
    long double umbral_magnitude;  // roughly
};

// The kinds and the instants of greatest eclipse to about a minute.
TEST(LunarEclipses, CatalogueEclipsesOfTheirKindAndTime) {
    const LunarCase cases[] = {
        // Meeus, Astronomical Algorithms, example 54.b: JDE 2450708.2835.
        {"1997-09-16 total (Meeus 54.b)", at(1997, 9, 16, 18, 48), LunarEclipseKind::Total, 1.19L},
        {"2026-03-03 total", at(2026, 3, 3, 11, 35), LunarEclipseKind::Total, 1.15L},
        {"2026-08-28 partial", at(2026, 8, 28, 4, 14), LunarEclipseKind::Partial, 0.93L},
        {"2024-03-25 penumbral", at(2024, 3, 25, 7, 14), LunarEclipseKind::Penumbral, -0.13L},
        {"2024-09-18 grazing partial", at(2024, 9, 18, 2, 45), LunarEclipseKind::Partial, 0.09L},
        {"2025-03-14 total", at(2025, 3, 14, 7, 0), LunarEclipseKind::Total, 1.18L},
    };
    for (const LunarCase& c : cases) {
        SCOPED_TRACE(c.what);
        const TDateTime day = std::floor(c.greatest);
        const std::vector<LunarEclipse> found = lunar_eclipses(day - 10, day + 10);
        ASSERT_EQ(found.size(), 1u);
        const LunarEclipse& e = found[0];
        EXPECT_EQ(e.kind, c.kind);
        EXPECT_NEAR(e.greatest, c.greatest, 1.5 * minute);
        EXPECT_NEAR(e.umbral_magnitude, c.umbral_magnitude, 0.01L);
    }
}

// Greatest eclipse to the catalogue's second: NASA's Five Millennium Catalog
// of Lunar Eclipses (Espenak and Meeus; eclipse.gsfc.nasa.gov/LEcat5), "TD
// of Greatest Eclipse", the least angular distance of the Moon's centre from
// the shadow's axis.  This Moon and Sun put it within 16 s of the catalogue
// (within 22 s over 350 eclipses of 1730-1797 and 2026-2102); taking the
// shadow's axis opposite the geometric Sun instead of the apparent one (the
// 20" of aberration) moves it by 25 to 55 s, and minimising the distance in
// the wrong units or coordinates by more than the tolerance as well.
TEST(LunarEclipses, GreatestEclipseToTheCataloguesSecond) {
    struct Case {
        std::uint16_t year, month, day;
        int hour, min, sec;  // TD
        LunarEclipseKind kind;
    };
    const Case cases[] = {
        {1736, 9, 20, 2, 51, 0, LunarEclipseKind::Total},      {1765, 8, 30, 15, 55, 32, LunarEclipseKind::Total},
        {1797, 6, 9, 11, 30, 23, LunarEclipseKind::Total},     {2036, 2, 11, 22, 13, 6, LunarEclipseKind::Total},
        {2040, 5, 26, 11, 46, 22, LunarEclipseKind::Total},    {2053, 8, 29, 8, 5, 50, LunarEclipseKind::Penumbral},
        {2076, 6, 17, 2, 39, 47, LunarEclipseKind::Total},     {2094, 6, 28, 10, 1, 57, LunarEclipseKind::Total},
        {2099, 9, 29, 10, 36, 38, LunarEclipseKind::Penumbral},
    };
    for (const Case& c : cases) {
        const TDateTime catalogue = at(c.year, c.month, c.day, c.hour, c.min) + c.sec * minute / 60;
        SCOPED_TRACE(testing::Message() << c.year << "-" << c.month << "-" << c.day);
        const std::vector<LunarEclipse> found = lunar_eclipses(catalogue - 10, catalogue + 10);
        ASSERT_EQ(found.size(), 1u);
        EXPECT_EQ(found[0].kind, c.kind);
        EXPECT_NEAR(found[0].greatest, catalogue, 20.0 / 86400);
    }
}

// Every lunar eclipse of a century: contacts in time order, present exactly
// for the kinds that have them, magnitudes that agree with the kind.
TEST(LunarEclipses, ContactsInOrderAndMatchingTheKind) {
    const std::vector<LunarEclipse> eclipses = lunar_eclipses(EncodeDate(2000, 1, 1), EncodeDate(2100, 1, 1));
    ASSERT_GT(eclipses.size(), 200u);
    TDateTime previous = -1e9;
    for (const LunarEclipse& e : eclipses) {
        SCOPED_TRACE(e.greatest);
        EXPECT_GT(e.greatest, previous + 29);  // a month apart at least
        previous = e.greatest;
        EXPECT_GT(e.penumbral_magnitude, 0);
        EXPECT_EQ(e.partial_begin.has_value(), e.kind != LunarEclipseKind::Penumbral);
        EXPECT_EQ(e.partial_end.has_value(), e.kind != LunarEclipseKind::Penumbral);
        EXPECT_EQ(e.total_begin.has_value(), e.kind == LunarEclipseKind::Total);
        EXPECT_EQ(e.total_end.has_value(), e.kind == LunarEclipseKind::Total);
        EXPECT_EQ(e.umbral_magnitude > 0, e.kind != LunarEclipseKind::Penumbral);
        EXPECT_EQ(e.umbral_magnitude >= 1, e.kind == LunarEclipseKind::Total);
        std::vector<TDateTime> order{e.penumbral_begin};
        if (e.partial_begin) order.push_back(*e.partial_begin);
        if (e.total_begin) order.push_back(*e.total_begin);
        order.push_back(e.greatest);
        if (e.total_end) order.push_back(*e.total_end);
        if (e.partial_end) order.push_back(*e.partial_end);
        order.push_back(e.penumbral_end);
        for (std::size_t i = 1; i < order.size(); ++i) EXPECT_LT(order[i - 1], order[i]);
        // The penumbral phase of a lunar eclipse lasts at most about 6 hours.
        EXPECT_LT(e.penumbral_end - e.penumbral_begin, 6.5 / 24);
    }
}

// --- Solar eclipses ----------------------------------------------------------

struct SolarCase {
    const char* what;
    TDateTime greatest;  // TT, to the minute
    SolarEclipseKind kind;
    long double gamma, magnitude;
};

TEST(SolarEclipses, CatalogueEclipsesOfTheirKindTimeGammaAndMagnitude) {
    const SolarCase cases[] = {
        // Meeus 54.a, with his approximate method: JDE 2449129.0979, gamma
        // 1.1348, magnitude 0.740 (the tolerance is that of his method).
        {"1993-05-21 partial (Meeus 54.a)", at(1993, 5, 21, 14, 20), SolarEclipseKind::Partial, 1.1348L, 0.740L},
        {"2023-04-20 hybrid", at(2023, 4, 20, 4, 18), SolarEclipseKind::Hybrid, -0.3952L, 1.0132L},
        {"2023-10-14 annular", at(2023, 10, 14, 18, 1), SolarEclipseKind::Annular, 0.3753L, 0.9520L},
        {"2024-04-08 total", at(2024, 4, 8, 18, 18), SolarEclipseKind::Total, 0.3431L, 1.0566L},
        {"2024-10-02 annular", at(2024, 10, 2, 18, 46), SolarEclipseKind::Annular, -0.3509L, 0.9326L},
        {"2025-03-29 partial", at(2025, 3, 29, 10, 49), SolarEclipseKind::Partial, 1.0405L, 0.9376L},
        {"2026-02-17 annular", at(2026, 2, 17, 12, 13), SolarEclipseKind::Annular, -0.9743L, 0.9630L},
        {"2026-08-12 total", at(2026, 8, 12, 17, 47), SolarEclipseKind::Total, 0.8977L, 1.0386L},
    };
    for (const SolarCase& c : cases) {
        SCOPED_TRACE(c.what);
        const TDateTime day = std::floor(c.greatest);
        const std::vector<SolarEclipse> found = solar_eclipses(day - 10, day + 10);
        ASSERT_EQ(found.size(), 1u);
        const SolarEclipse& e = found[0];
        EXPECT_EQ(e.kind, c.kind);
        EXPECT_NEAR(e.greatest, c.greatest, 1.5 * minute);
        const bool meeus = c.kind == SolarEclipseKind::Partial && c.gamma > 1.1;
        EXPECT_NEAR(e.gamma, c.gamma, meeus ? 0.005L : 0.002L);
        EXPECT_NEAR(e.magnitude, c.magnitude, meeus ? 0.01L : 0.002L);
    }
}

// The non-central total and annular eclipses of 1900-2099: the axis passes
// just outside the Earth, the umbra or antumbra touches it.  The catalogue
// (NASA's Five Millennium Catalog of Solar Eclipses, eclipse.gsfc.nasa.gov/
// SEcat5, rows "T-", "T+", "A-", "A+") puts greatest eclipse on the limb
// where the axis passes closest and gives the part of the Sun's diameter
// covered there, not the ratio of the diameters (1928: 1.057).
TEST(SolarEclipses, NonCentralEclipsesHaveTheCataloguesMagnitude) {
    const SolarCase cases[] = {
        {"1928-05-19 total, non-central", at(1928, 5, 19, 13, 24), SolarEclipseKind::Total, -1.0048L, 1.0140L},
        {"1950-03-18 annular, non-central", at(1950, 3, 18, 15, 32), SolarEclipseKind::Annular, -0.9988L, 0.9620L},
        {"1957-04-30 annular, non-central", at(1957, 4, 30, 0, 5), SolarEclipseKind::Annular, 0.9992L, 0.9799L},
        {"1957-10-23 total, non-central", at(1957, 10, 23, 4, 54), SolarEclipseKind::Total, -1.0022L, 1.0013L},
        {"1967-11-02 total, non-central", at(1967, 11, 2, 5, 39), SolarEclipseKind::Total, -1.0007L, 1.0126L},
        {"2043-04-09 total, non-central", at(2043, 4, 9, 18, 58), SolarEclipseKind::Total, 1.0031L, 1.0095L},
        {"2043-10-03 annular, non-central", at(2043, 10, 3, 3, 2), SolarEclipseKind::Annular, -1.0102L, 0.9497L},
    };
    for (const SolarCase& c : cases) {
        SCOPED_TRACE(c.what);
        const TDateTime day = std::floor(c.greatest);
        const std::vector<SolarEclipse> found = solar_eclipses(day - 10, day + 10);
        ASSERT_EQ(found.size(), 1u);
        const SolarEclipse& e = found[0];
        EXPECT_EQ(e.kind, c.kind);
        EXPECT_NEAR(e.greatest, c.greatest, 1.5 * minute);
        EXPECT_NEAR(e.gamma, c.gamma, 0.0015L);
        EXPECT_NEAR(e.magnitude, c.magnitude, 0.003L);
    }
}

// Where greatest eclipse falls: on the central line for a central eclipse,
// at the edge of the Earth's disc (the Sun on the horizon) for a partial one.
TEST(SolarEclipses, PointOfGreatestEclipse) {
    // 2024-04-08: greatest eclipse near Nazas, Durango (25.3 N, 104.1 W).
    const std::vector<SolarEclipse> total = solar_eclipses(EncodeDate(2024, 4, 1), EncodeDate(2024, 4, 15));
    ASSERT_EQ(total.size(), 1u);
    EXPECT_NEAR(total[0].greatest_at.latitude, 25.3L, 0.2L);
    EXPECT_NEAR(total[0].greatest_at.longitude, -104.1L, 0.2L);
    // The same place sees it total at the same instant, at the catalogue's magnitude.
    const std::vector<LocalSolarEclipse> there =
        solar_eclipses_at(total[0].greatest_at, EncodeDate(2024, 4, 1), EncodeDate(2024, 4, 15));
    ASSERT_EQ(there.size(), 1u);
    EXPECT_EQ(there[0].kind, SolarEclipseKind::Total);
    EXPECT_NEAR(there[0].greatest, total[0].greatest, 2 * minute);
    EXPECT_NEAR(there[0].magnitude, total[0].magnitude, 0.001L);

    // 2025-03-29, partial: the point of greatest eclipse has the Sun on the horizon.
    const std::vector<SolarEclipse> partial = solar_eclipses(EncodeDate(2025, 3, 20), EncodeDate(2025, 4, 5));
    ASSERT_EQ(partial.size(), 1u);
    const std::vector<LocalSolarEclipse> edge =
        solar_eclipses_at(partial[0].greatest_at, EncodeDate(2025, 3, 20), EncodeDate(2025, 4, 5));
    ASSERT_EQ(edge.size(), 1u);
    EXPECT_NEAR(edge[0].sun_altitude_greatest, 0, 0.05L);
    EXPECT_NEAR(edge[0].magnitude, partial[0].magnitude, 0.002L);
}

// --- Solar eclipses at a place --------------------------------------------------

struct LocalCase {
    const char* what;
    GeoPlace place;
    TDateTime day;
    SolarEclipseKind kind;
};

// The kind as seen at places inside the paths of central eclipses and
// outside them, and the contacts in order.
TEST(LocalSolarEclipses, KindsAndContactsInOrder) {
    const LocalCase cases[] = {
        {"2026-08-12 Reykjavik, total", {64.15L, -21.94L}, EncodeDate(2026, 8, 12), SolarEclipseKind::Total},
        {"2026-08-12 Valencia, total", {39.47L, -0.38L}, EncodeDate(2026, 8, 12), SolarEclipseKind::Total},
        {"2026-08-12 Berlin, partial", {52.52L, 13.405L}, EncodeDate(2026, 8, 12), SolarEclipseKind::Partial},
        {"2024-04-08 Dallas, total", {32.78L, -96.80L}, EncodeDate(2024, 4, 8), SolarEclipseKind::Total},
        {"2024-10-02 Easter Island, annular", {-27.11L, -109.35L}, EncodeDate(2024, 10, 2), SolarEclipseKind::Annular},
        {"2023-04-20 Exmouth, total part of a hybrid", {-21.93L, 114.13L}, EncodeDate(2023, 4, 20),
         SolarEclipseKind::Total},
    };
    for (const LocalCase& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<LocalSolarEclipse> found = solar_eclipses_at(c.place, c.day - 10, c.day + 10);
        ASSERT_EQ(found.size(), 1u);
        const LocalSolarEclipse& e = found[0];
        EXPECT_EQ(std::floor(e.greatest), c.day);
        EXPECT_EQ(e.kind, c.kind);
        const bool central = c.kind != SolarEclipseKind::Partial;
        ASSERT_EQ(e.central_begin.has_value(), central);
        ASSERT_EQ(e.central_end.has_value(), central);
        EXPECT_LT(e.begin, e.greatest);
        EXPECT_LT(e.greatest, e.end);
        if (central) {
            EXPECT_LT(e.begin, *e.central_begin);
            EXPECT_LT(*e.central_begin, e.greatest);
            EXPECT_LT(e.greatest, *e.central_end);
            EXPECT_LT(*e.central_end, e.end);
            // A central phase lasts minutes, under 13 for any eclipse.
            EXPECT_LT(*e.central_end - *e.central_begin, 13 * minute);
        }
        EXPECT_EQ(e.magnitude > 1, c.kind == SolarEclipseKind::Total);
        EXPECT_EQ(e.obscuration == 1, c.kind == SolarEclipseKind::Total);
        EXPECT_GT(e.obscuration, 0);
        EXPECT_LE(e.obscuration, 1);
    }
}

// Durations of totality on 8 April 2024 as published to the second: Dallas
// 3m51s (13:40:43 to 13:44:34 CDT), Kaufman 4m23s and Ennis 4m24s (the
// table of North Texas places of WFAA, Dallas, March 2024, from NASA's
// predictions).  The second and third contacts take the Moon's smaller
// radius for the umbra (k = 0.272281): the penumbra's 0.272488 makes each
// 2 to 5 seconds longer.
TEST(LocalSolarEclipses, DurationsOfTotalityInTexas) {
    struct Case {
        const char* what;
        GeoPlace place;
        double seconds;
    };
    const Case cases[] = {
        {"Dallas", {32.7833L, -96.8L}, 231},
        {"Kaufman", {32.589L, -96.309L}, 263},
        {"Ennis", {32.329L, -96.625L}, 264},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<LocalSolarEclipse> found =
            solar_eclipses_at(c.place, EncodeDate(2024, 4, 1), EncodeDate(2024, 4, 15));
        ASSERT_EQ(found.size(), 1u);
        ASSERT_EQ(found[0].kind, SolarEclipseKind::Total);
        EXPECT_NEAR((*found[0].central_end - *found[0].central_begin) * 86400, c.seconds, 2);
    }
}

// The daylight limit: the Sun's centre 50' below the horizon (its upper limb
// rising or setting with 34' of refraction).  East of Berlin on 12 August
// 2026 the Sun has set when the eclipse begins: at 35 E it stands half a
// degree below the horizon then and the eclipse is listed; at 36.3 E more
// than a degree below and it is not.
TEST(LocalSolarEclipses, SunHalfADegreeBelowTheHorizonIsStillDaylight) {
    const std::vector<LocalSolarEclipse> listed =
        solar_eclipses_at({52.52L, 35.0L}, EncodeDate(2026, 8, 1), EncodeDate(2026, 9, 1));
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_NEAR(listed[0].sun_altitude_begin, -0.5L, 0.02L);
    EXPECT_LT(listed[0].sun_altitude_greatest, listed[0].sun_altitude_begin);
    EXPECT_TRUE(solar_eclipses_at({52.52L, 36.3L}, EncodeDate(2026, 8, 1), EncodeDate(2026, 9, 1)).empty());
}

// Berlin, 12 August 2026: partial, about 88 % of the Sun's diameter covered,
// and the Sun sets before the eclipse ends (the altitudes are geometric).
TEST(LocalSolarEclipses, SunSetsDuringTheEclipseInBerlin) {
    const GeoPlace berlin{52.52L, 13.405L};
    const std::vector<LocalSolarEclipse> found =
        solar_eclipses_at(berlin, EncodeDate(2026, 8, 1), EncodeDate(2026, 9, 1));
    ASSERT_EQ(found.size(), 1u);
    const LocalSolarEclipse& e = found[0];
    EXPECT_EQ(e.kind, SolarEclipseKind::Partial);
    EXPECT_NEAR(e.magnitude, 0.88L, 0.01L);
    EXPECT_GT(e.obscuration, 0.8L);
    EXPECT_LT(e.obscuration, e.magnitude);  // a partial eclipse covers less area than diameter
    // Begins about 19:16 CEST (17:16 UT), the Sun 11 degrees high; sets eclipsed.
    EXPECT_NEAR(e.begin - delta_t(e.begin) / 86400, at(2026, 8, 12, 17, 16), 3 * minute);
    EXPECT_GT(e.sun_altitude_begin, 10);
    EXPECT_GT(e.sun_altitude_greatest, 0);
    EXPECT_LT(e.sun_altitude_end, 0);
    EXPECT_GT(e.sun_altitude_begin, e.sun_altitude_greatest);
    EXPECT_GT(e.sun_altitude_greatest, e.sun_altitude_end);
}

// A decade at three places: the contacts in order, and every eclipse with
// the Sun up at some part of it.
TEST(LocalSolarEclipses, DecadeAtThreePlaces) {
    for (const GeoPlace place : {GeoPlace{52.52L, 13.405L}, GeoPlace{-33.87L, 151.21L}, GeoPlace{78.2L, 15.6L}}) {
        SCOPED_TRACE(place.latitude);
        const std::vector<LocalSolarEclipse> found =
            solar_eclipses_at(place, EncodeDate(2020, 1, 1), EncodeDate(2030, 1, 1));
        EXPECT_FALSE(found.empty());
        for (const LocalSolarEclipse& e : found) {
            SCOPED_TRACE(e.greatest);
            EXPECT_LT(e.begin, e.greatest);
            EXPECT_LT(e.greatest, e.end);
            EXPECT_LT(e.end - e.begin, 0.2);  // under 4.8 hours at one place
            EXPECT_GT(e.magnitude, 0);
            EXPECT_GT(std::max({e.sun_altitude_begin, e.sun_altitude_greatest, e.sun_altitude_end}), -15);
        }
    }
}

// --- Apsides -------------------------------------------------------------------

// Meeus, example 50.a: the apogee of October 1988, 1988-10-07 at 20h30m TD by
// his approximate method, with a parallax of 3240.679" (405,977 km).
TEST(LunarApsides, MeeusExample50a) {
    const std::vector<LunarApsis> found = lunar_apsides(EncodeDate(1988, 10, 1), EncodeDate(1988, 10, 15));
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].kind, Apsis::Apogee);
    EXPECT_NEAR(found[0].instant, at(1988, 10, 7, 20, 30), 5 * minute);
    EXPECT_NEAR(found[0].distance_km, 405977, 5);
}

// The apsides are the extrema of moon_position's distance, alternate, and lie
// an anomalistic month apart, give or take the Sun's pull.
TEST(LunarApsides, ExtremaOfTheDistanceAlternating) {
    const std::vector<LunarApsis> found = lunar_apsides(EncodeDate(2026, 1, 1), EncodeDate(2030, 1, 1));
    ASSERT_GT(found.size(), 100u);
    const auto distance = [](TDateTime t) {
        SkyPosition moon;
        moon_position(moon, t);
        return moon.distance;
    };
    for (std::size_t i = 0; i < found.size(); ++i) {
        const LunarApsis& a = found[i];
        SCOPED_TRACE(a.instant);
        const long double sign = a.kind == Apsis::Perigee ? 1 : -1;
        EXPECT_NEAR(distance(a.instant), a.distance_km, 1e-6L);
        // A second either side the distance is farther (perigee) or nearer (apogee).
        EXPECT_GT(sign * (distance(a.instant - 1.0 / 86400) - a.distance_km), 0);
        EXPECT_GT(sign * (distance(a.instant + 1.0 / 86400) - a.distance_km), 0);
        if (a.kind == Apsis::Perigee) {
            EXPECT_GT(a.distance_km, 356300);
            EXPECT_LT(a.distance_km, 370400);
        } else {
            EXPECT_GT(a.distance_km, 404000);
            EXPECT_LT(a.distance_km, 406800);
        }
        if (i > 0) {
            EXPECT_NE(a.kind, found[i - 1].kind);
            EXPECT_GT(a.instant - found[i - 1].instant, 9);
            EXPECT_LT(a.instant - found[i - 1].instant, 19);
        }
    }
}

// --- All of them ------------------------------------------------------------------

// A range cut into pieces anywhere, also right at an event and in the middle
// of an eclipse, gives the same events as the whole.
TEST(Eclipses, RangesSplitAnywhereGiveTheSameEvents) {
    const TDateTime from = EncodeDate(2024, 1, 1), to = EncodeDate(2027, 1, 1);
    const GeoPlace berlin{52.52L, 13.405L};
    const std::vector<LunarEclipse> lunar = lunar_eclipses(from, to);
    const std::vector<SolarEclipse> solar = solar_eclipses(from, to);
    const std::vector<LocalSolarEclipse> local = solar_eclipses_at(berlin, from, to);
    const std::vector<LunarApsis> apsides = lunar_apsides(from, to);
    ASSERT_FALSE(lunar.empty());
    ASSERT_FALSE(local.empty());
    std::vector<TDateTime> cuts{from, lunar[2].greatest, lunar[3].penumbral_begin + 0.01, solar[1].greatest,
                                local[0].begin + 0.001, apsides[7].instant, EncodeDate(2025, 7, 1) + 0.37, to};
    std::sort(cuts.begin(), cuts.end());
    std::vector<LunarEclipse> lunar_pieces;
    std::vector<SolarEclipse> solar_pieces;
    std::vector<LocalSolarEclipse> local_pieces;
    std::vector<LunarApsis> apsis_pieces;
    for (std::size_t i = 1; i < cuts.size(); ++i) {
        for (const auto& e : lunar_eclipses(cuts[i - 1], cuts[i])) lunar_pieces.push_back(e);
        for (const auto& e : solar_eclipses(cuts[i - 1], cuts[i])) solar_pieces.push_back(e);
        for (const auto& e : solar_eclipses_at(berlin, cuts[i - 1], cuts[i])) local_pieces.push_back(e);
        for (const auto& e : lunar_apsides(cuts[i - 1], cuts[i])) apsis_pieces.push_back(e);
    }
    ASSERT_EQ(lunar_pieces.size(), lunar.size());
    for (std::size_t i = 0; i < lunar.size(); ++i) {
        EXPECT_EQ(lunar_pieces[i].greatest, lunar[i].greatest);
        EXPECT_EQ(lunar_pieces[i].penumbral_begin, lunar[i].penumbral_begin);
        EXPECT_EQ(lunar_pieces[i].umbral_magnitude, lunar[i].umbral_magnitude);
    }
    ASSERT_EQ(solar_pieces.size(), solar.size());
    for (std::size_t i = 0; i < solar.size(); ++i) {
        EXPECT_EQ(solar_pieces[i].greatest, solar[i].greatest);
        EXPECT_EQ(solar_pieces[i].gamma, solar[i].gamma);
    }
    ASSERT_EQ(local_pieces.size(), local.size());
    for (std::size_t i = 0; i < local.size(); ++i) {
        EXPECT_EQ(local_pieces[i].begin, local[i].begin);
        EXPECT_EQ(local_pieces[i].greatest, local[i].greatest);
        EXPECT_EQ(local_pieces[i].magnitude, local[i].magnitude);
    }
    ASSERT_EQ(apsis_pieces.size(), apsides.size());
    for (std::size_t i = 0; i < apsides.size(); ++i) {
        EXPECT_EQ(apsis_pieces[i].instant, apsides[i].instant);
        EXPECT_EQ(apsis_pieces[i].distance_km, apsides[i].distance_km);
    }
}

// The ends of the range of years: the first and last centuries have their
// eclipses and apsides, and `to` may be the end of the year 9999.
TEST(Eclipses, TheEndsOfTheYears) {
    const TDateTime first = EncodeDate(1, 1, 1), last = EncodeDate(9999, 12, 31) + 1;
    EXPECT_FALSE(lunar_eclipses(first, first + 400).empty());
    EXPECT_FALSE(solar_eclipses(last - 400, last).empty());
    EXPECT_FALSE(lunar_apsides(last - 40, last).empty());
    EXPECT_NO_THROW(solar_eclipses_at({0, 0}, first, first + 400));
    EXPECT_NO_THROW(solar_eclipses_at({0, 0}, last - 400, last));
}

// Errors as in moon_rises_and_sets: EConvertError for a bad place, an
// instant outside the years 1 to 9999 or not a number, and an inverted
// range; an empty range gives nothing.
TEST(Eclipses, Errors) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const TDateTime first = EncodeDate(1, 1, 1), end = EncodeDate(9999, 12, 31) + 1;
    const GeoPlace good{52.5L, 13.4L};
    struct Case {
        const char* what;
        GeoPlace place;
        TDateTime from, to;
    };
    const Case bad[] = {
        {"latitude above 90", {90.5L, 0}, 40000, 40100},
        {"latitude below -90", {-91, 0}, 40000, 40100},
        {"latitude NaN", {static_cast<long double>(nan), 0}, 40000, 40100},
        {"longitude infinite", {0, static_cast<long double>(inf)}, 40000, 40100},
        {"from before the year 1", good, first - 1, 40000},
        {"to after the year 9999", good, 40000, end + 1},
        {"from at the end", good, end, end},
        {"from NaN", good, nan, 40000},
        {"to NaN", good, 40000, nan},
        {"to infinite", good, 40000, inf},
        {"to before from", good, 40100, 40000},
    };
    for (const Case& c : bad) {
        SCOPED_TRACE(c.what);
        const bool place_only = std::string(c.what).rfind("lat", 0) == 0 || std::string(c.what).rfind("long", 0) == 0;
        EXPECT_THROW(solar_eclipses_at(c.place, c.from, c.to), EConvertError);
        if (place_only) {
            EXPECT_NO_THROW(lunar_eclipses(c.from, c.to));
            continue;
        }
        EXPECT_THROW(lunar_eclipses(c.from, c.to), EConvertError);
        EXPECT_THROW(solar_eclipses(c.from, c.to), EConvertError);
        EXPECT_THROW(lunar_apsides(c.from, c.to), EConvertError);
    }
    // A German message.
    try {
        lunar_eclipses(40100, 40000);
        ADD_FAILURE();
    } catch (const EConvertError& e) {
        EXPECT_NE(std::string(e.what()).find("Zeitraum"), std::string::npos) << e.what();
    }
    // from == to: nothing, even at an eclipse.
    const TDateTime eclipse = at(2026, 3, 3, 11, 35);
    EXPECT_TRUE(lunar_eclipses(eclipse, eclipse).empty());
    EXPECT_TRUE(solar_eclipses(eclipse, eclipse).empty());
    EXPECT_TRUE(solar_eclipses_at(good, eclipse, eclipse).empty());
    EXPECT_TRUE(lunar_apsides(eclipse, eclipse).empty());
    // The poles and any finite longitude are places.
    EXPECT_NO_THROW(solar_eclipses_at({90, 0}, 40000, 40400));
    EXPECT_NO_THROW(solar_eclipses_at({-90, 725.5L}, 40000, 40400));
}

}  // namespace
