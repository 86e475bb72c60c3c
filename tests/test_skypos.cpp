// The sky of a place (sky.h): Meeus's examples, Roman's constellation test
// positions, a day of the U.S. Naval Observatory's almanac, the functions'
// own consistency (the events are where their definitions say), polar days
// and nights, and the errors.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "angles.h"
#include "moon.h"
#include "moon_internal.h"
#include "phases.h"
#include "sky.h"
#include "sky_internal.h"

using namespace quendar;

namespace {

constexpr TDateTime first_instant = -693593;  // 0001-01-01 00:00
constexpr TDateTime end_instant = 2958466;    // 10000-01-01 00:00
constexpr double second = 1.0 / 86400;

// Signed difference of two angles, degrees in (-180, 180].
long double angle_difference(long double a, long double b) {
    const long double d = normalize_360(a - b);
    return d > 180 ? d - 360 : d;
}

// The angle between two directions given as altitude and azimuth, degrees.
long double separation(const HorizontalPosition& a, const HorizontalPosition& b) {
    const long double c = sin_deg(a.altitude) * sin_deg(b.altitude) +
                          cos_deg(a.altitude) * cos_deg(b.altitude) * cos_deg(a.azimuth - b.azimuth);
    const long double d = std::fabs(angle_difference(a.azimuth, b.azimuth)) * cos_deg(a.altitude);
    const long double h = a.altitude - b.altitude;
    // Small angles from the components, large ones from the cosine.
    return c > 0.9999L ? std::hypot(d, h) : radians_to_degrees(std::acos(static_cast<double>(c)));
}

TDateTime tt_of_ut(TDateTime ut) { return ut + delta_t(ut) / 86400; }

std::string place_text(const GeoPlace& p) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.2Lf N %.2Lf E", p.latitude, p.longitude);
    return buffer;
}

// Meeus 16.4 (Saemundsson) is the inverse of Bennett's 16.3 for the apparent
// altitude to within about 4" above the horizon; 0 below -2 degrees, 0 at
// the zenith.
TEST(Refraction, InvertsBennettAndEndsAtMinus2AndTheZenith) {
    for (const long double h : {-0.575L, 0.0L, 1.0L, 5.0L, 10.0L, 20.0L, 45.0L, 80.0L, 89.9L}) {
        const long double apparent = h + refraction(h);
        const long double bennett = 1 / tan_deg(apparent + 7.31L / (apparent + 4.4L)) / 60;
        EXPECT_NEAR(refraction(h) * 3600, bennett * 3600, 4.5) << static_cast<double>(h);
    }
    EXPECT_NEAR(refraction(-0.575L) * 60, 34.45, 0.01);  // at the horizon: the almanacs' 34'
    EXPECT_NEAR(refraction(-2) * 60, 44.54, 0.01);
    EXPECT_EQ(refraction(-2.0001L), 0);
    EXPECT_EQ(refraction(-30), 0);
    EXPECT_NEAR(refraction(90) * 3600, 0, 0.01);
    for (long double h = -2; h < 90; h += 0.25L) EXPECT_GT(refraction(h), refraction(h + 0.25L));
}

// Meeus example 48.a, 1992 April 12 0h TD: the bright limb's position angle
// 285.0 degrees from his positions, and from ours (geocentric) too.
TEST(BrightLimb, MeeusExample48a) {
    EXPECT_NEAR(detail::bright_limb_position_angle(20.6579L, 8.6964L, 134.6885L, 13.7684L), 285.0, 0.05);
    SkyPosition sun, moon;
    const TDateTime tt = EncodeDate(1992, 4, 12);
    sun_position(sun, tt);
    moon_position(moon, tt);
    EXPECT_NEAR(detail::bright_limb_position_angle(sun.right_ascension, sun.declination, moon.right_ascension,
                                                   moon.declination),
                285.0, 0.05);
}

// The bright limb's midpoint faces the Sun along the great circle through
// both: its zenith angle is the direction to the Sun as the observer sees it,
// built here from the altitudes and azimuths alone (the bearing of the Sun
// from the Moon, zenith up, counted towards the left, which is towards
// smaller azimuths).  Away from new and full moon, where that direction is
// ill-defined.
TEST(BrightLimb, FacesTheSunAsSeenFromThePlace) {
    const GeoPlace places[] = {{52.52L, 13.4L}, {-33.87L, 151.21L}, {0, -60}, {70, 20}, {-80, 100}, {89, 0}};
    for (const GeoPlace& place : places) {
        for (int i = 0; i < 40; ++i) {
            const TDateTime tt = EncodeDate(2026, 3, 1) + i * 0.77;
            const long double age = moon_age(tt);
            if (age < 2 || std::fabs(age - 14.77L) < 2 || age > 27.5L) continue;
            const HorizontalPosition m = moon_horizontal(place, tt), s = sun_horizontal(place, tt);
            const long double d = s.azimuth - m.azimuth;
            const long double bearing = atan2_deg(
                sin_deg(d) * cos_deg(s.altitude),
                cos_deg(m.altitude) * sin_deg(s.altitude) - sin_deg(m.altitude) * cos_deg(s.altitude) * cos_deg(d));
            const long double angle = moon_bright_limb_zenith_angle(place, tt);
            EXPECT_GE(angle, 0);
            EXPECT_LT(angle, 360);
            EXPECT_NEAR(angle_difference(angle, -bearing), 0, 0.01) << place_text(place) << " " << tt;
        }
    }
}

// A waxing crescent in the west after sunset: in Berlin its lit side is the
// lower right, in Sydney, the same evening, the lower left.
TEST(BrightLimb, YoungCrescentTiltedInBerlinTurnedInSydney) {
    const TDateTime evening = EncodeDate(2026, 3, 23);
    const long double berlin = moon_bright_limb_zenith_angle({52.52L, 13.405L}, tt_of_ut(evening + 19.0 / 24));
    EXPECT_GT(berlin, 200);
    EXPECT_LT(berlin, 260);
    const long double sydney = moon_bright_limb_zenith_angle({-33.87L, 151.21L}, tt_of_ut(evening + 9.0 / 24));
    EXPECT_GT(sydney, 90);
    EXPECT_LT(sydney, 150);
}

// Roman (1987), the test positions of his program, equinox 1950.0.
TEST(Constellation, RomansTestPositions) {
    const struct {
        long double ra_hours, dec;
        const char* name;
    } cases[] = {
        {9.0000L, 65.0000L, "UMa"},   {23.5000L, -20.0000L, "Aqr"}, {5.1200L, 9.1200L, "Ori"},
        {9.4555L, -19.9000L, "Hya"},  {12.8888L, 22.0000L, "Com"},  {15.6687L, -12.1234L, "Lib"},
        {19.0000L, -40.0000L, "CrA"}, {6.2222L, -81.1234L, "Men"},
    };
    const long double b1950_jd = 2433282.4235L;
    for (const auto& c : cases) {
        long double ra = c.ra_hours * 15, dec = c.dec;
        detail::precess(ra, dec, b1950_jd, detail::b1875_jd);
        EXPECT_STREQ(detail::constellation_b1875(ra, dec), c.name) << static_cast<double>(c.ra_hours);
    }
    // The poles and the first and last rows.
    EXPECT_STREQ(detail::constellation_b1875(0, 90), "UMi");
    EXPECT_STREQ(detail::constellation_b1875(359.999L, -90), "Oct");
}

// Meeus example 21.b: theta Persei from J2000.0 to 2028 Nov 13.19 TD.
TEST(Constellation, PrecessionMeeusExample21b) {
    long double ra = 41.054063L, dec = 49.227750L;
    detail::precess(ra, dec, 2451545, 2462088.69L);
    EXPECT_NEAR(ra, 41.547214L, 2e-6);
    EXPECT_NEAR(dec, 49.348483L, 2e-6);
}

// The Moon runs through the zodiac's constellations, with Ophiuchus and
// sometimes Auriga, Cetus, Orion or Sextans among them, and in a month through all of
// its twelve and back to where it started.
TEST(Constellation, TheMoonAlongTheEcliptic) {
    const std::vector<std::string> near_ecliptic = {"Ari", "Tau", "Gem", "Cnc", "Leo", "Vir", "Lib", "Sco",
                                                    "Oph", "Sgr", "Cap", "Aqr", "Psc", "Cet", "Ori", "Sex", "Aur"};
    for (const TDateTime start : {EncodeDate(1850, 1, 1), EncodeDate(2026, 3, 1), EncodeDate(2190, 7, 1)}) {
        std::vector<std::string> seen;
        for (int hour = 0; hour < 24 * 28; hour += 3) {
            const std::string name = moon_constellation(start + hour / 24.0);
            EXPECT_NE(std::find(near_ecliptic.begin(), near_ecliptic.end(), name), near_ecliptic.end()) << name;
            if (seen.empty() || seen.back() != name) seen.push_back(name);
        }
        EXPECT_GE(seen.size(), 13u);
    }
}

// One day of the U.S. Naval Observatory's "Sun and Moon Data for One Day":
// Atlanta (33.8 N, 84.4 W), 6 September 2009, Eastern Daylight Time
// (UT - 4 h): civil twilight 6:50, sunrise 7:15, sunset 19:56, civil
// twilight ends 20:21, the Moon's transit 2:37.  Each within its minute.
TEST(PublishedAlmanac, AtlantaSeptember2009) {
    const GeoPlace atlanta{33.8L, -84.4L};
    const TDateTime midnight_ut = EncodeDate(2009, 9, 6) + 4.0 / 24;
    const TDateTime from = tt_of_ut(midnight_ut), to = tt_of_ut(midnight_ut + 1);
    const auto local_minutes = [&](TDateTime tt) { return (tt - delta_t(tt) / 86400 - midnight_ut) * 1440; };
    const struct {
        SunCrossing crossing;
        int hour, minute;
    } published[] = {{SunCrossing::CivilDawn, 6, 50},
                     {SunCrossing::Rise, 7, 15},
                     {SunCrossing::Set, 19, 56},
                     {SunCrossing::CivilDusk, 20, 21}};
    const std::vector<SunEvent> events = sun_events(atlanta, from, to);
    ASSERT_EQ(events.size(), 8u);
    for (const auto& p : published) {
        const auto e = std::find_if(events.begin(), events.end(),
                                    [&](const SunEvent& event) { return event.crossing == p.crossing; });
        ASSERT_NE(e, events.end());
        EXPECT_NEAR(local_minutes(e->instant), p.hour * 60 + p.minute, 0.5 + 3.0 / 60) << p.hour << ":" << p.minute;
    }
    const std::vector<MoonTransit> transits = moon_transits(atlanta, from, to);
    ASSERT_EQ(transits.size(), 2u);
    EXPECT_EQ(transits[0].kind, Culmination::Upper);
    EXPECT_NEAR(local_minutes(transits[0].instant), 2 * 60 + 37, 0.5 + 3.0 / 60);
}

// Berlin, Christmas 2026: the full moon culminates at about 01:06 CET on the
// 25th, 62 degrees high, and sets at 09:08 in the north-west.
TEST(PublishedAlmanac, BerlinChristmas2026) {
    const GeoPlace berlin{52.52L, 13.405L};
    const TDateTime from = tt_of_ut(EncodeDate(2026, 12, 24) + 11.0 / 24);
    const std::vector<MoonTransit> transits = moon_transits(berlin, from, from + 1);
    ASSERT_EQ(transits.size(), 2u);
    const MoonTransit& upper = transits[0].kind == Culmination::Upper ? transits[0] : transits[1];
    const TDateTime cet = upper.instant - delta_t(upper.instant) / 86400 + 1.0 / 24;
    EXPECT_NEAR((cet - EncodeDate(2026, 12, 25)) * 1440, 66, 1.5);
    EXPECT_NEAR(upper.altitude, 62.3, 0.2);
}

// The events are where their definitions put them: the Moon on the meridian
// (azimuth 180 or 0, the altitude reported being moon_horizontal's), the Sun's
// centre at -50', -6, -12 and -18 degrees, rising or sinking as named, the
// Moon's longitude at a multiple of 30 degrees, its declination at a turn.
TEST(SkyEvents, LieWhereTheirDefinitionsSay) {
    const GeoPlace places[] = {{52.5L, 13.4L}, {-33.9L, 151.2L}, {0, 0}, {64, -22}, {-70, 40}};
    const TDateTime from = EncodeDate(2026, 6, 1), to = from + 20;
    for (const GeoPlace& place : places) {
        SCOPED_TRACE(place_text(place));
        const std::vector<MoonTransit> transits = moon_transits(place, from, to);
        ASSERT_GE(transits.size(), 38u);
        for (std::size_t i = 0; i < transits.size(); ++i) {
            const MoonTransit& t = transits[i];
            if (i > 0) {
                EXPECT_NE(t.kind, transits[i - 1].kind);
            }
            const HorizontalPosition h = moon_horizontal(place, t.instant);
            EXPECT_EQ(t.altitude, h.altitude);
            // North of the Moon an upper transit is due south, south of it due north.
            SkyPosition moon;
            moon_position(moon, t.instant);
            const bool south = t.kind == Culmination::Upper ? place.latitude > moon.declination
                                                            : place.latitude < -moon.declination;
            // The Moon of the search is the interpolated one, within 0.2" of
            // the exact; high up, that moves the azimuth more.
            EXPECT_NEAR(angle_difference(h.azimuth, south ? 180 : 0), 0, 1e-4 / cos_deg(h.altitude));
        }
        const long double thresholds[] = {-50.0L / 60, -6, -12, -18};
        const std::vector<SunEvent> events = sun_events(place, from, to);
        for (std::size_t i = 0; i < events.size(); ++i) {
            const SunEvent& e = events[i];
            if (i > 0) {
                EXPECT_LE(events[i - 1].instant, e.instant);
            }
            const int kind = static_cast<int>(e.crossing);
            EXPECT_NEAR(sun_horizontal(place, e.instant).altitude, thresholds[kind / 2], 1e-6);
            const long double later = sun_horizontal(place, e.instant + 60 * second).altitude;
            EXPECT_EQ(later > thresholds[kind / 2], kind % 2 == 0) << kind;
        }
    }
    const std::vector<SignEntry> entries = moon_sign_entries(from, to);
    ASSERT_GE(entries.size(), 7u);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const long double longitude = detail::moon_longitude_by_recurrence(entries[i].instant);
        EXPECT_NEAR(angle_difference(longitude, entries[i].sign * 30), 0, 1e-9);
        EXPECT_GE(angle_difference(longitude, entries[i].sign * 30), 0);
        if (i > 0) {
            EXPECT_EQ(entries[i].sign, (entries[i - 1].sign + 1) % 12);
        }
    }
    const std::vector<DeclinationTurn> turns = moon_declination_turns(from - 30, to + 30);
    ASSERT_GE(turns.size(), 5u);
    for (std::size_t i = 0; i < turns.size(); ++i) {
        const DeclinationTurn& turn = turns[i];
        SkyPosition before, at, after;
        moon_position(before, turn.instant - 600 * second);
        moon_position(at, turn.instant);
        moon_position(after, turn.instant + 600 * second);
        EXPECT_NEAR(at.declination, turn.declination, 1e-9);
        EXPECT_EQ(turn.northern, turn.declination > 0);
        const long double sign = turn.northern ? 1 : -1;
        EXPECT_GT(sign * at.declination, sign * before.declination);
        EXPECT_GT(sign * at.declination, sign * after.declination);
        if (i > 0) {
            EXPECT_NE(turn.northern, turns[i - 1].northern);
            EXPECT_NEAR(turn.instant - turns[i - 1].instant, 13.66, 1.0);
        }
    }
}

// The day's track within 1" of the exact positions, in every era.
TEST(SkyTrack, FollowsTheExactPositions) {
    const GeoPlace places[] = {{52.5L, 13.4L}, {-85, -120}, {85, 60}, {0, 179}};
    const TDateTime days[] = {first_instant + 0.3, EncodeDate(1800, 3, 3), EncodeDate(2026, 12, 24) + 0.47,
                              EncodeDate(2200, 9, 30), end_instant - 1};
    for (const GeoPlace& place : places) {
        for (const TDateTime day : days) {
            const std::vector<SkyTrackPoint> track = sky_track(place, day, day + 1, 1441);
            ASSERT_EQ(track.size(), 1441u);
            EXPECT_EQ(track.front().instant, day);
            EXPECT_EQ(track.back().instant, day + 1);
            for (std::size_t i = 0; i < track.size(); i += 7) {
                const SkyTrackPoint& p = track[i];
                EXPECT_NEAR(p.instant, day + i / 1440.0, 1e-9);
                const HorizontalPosition moon = moon_horizontal(place, p.instant);
                const HorizontalPosition sun = sun_horizontal(place, p.instant);
                EXPECT_LT(separation(p.moon, moon) * 3600, 1) << place_text(place) << " " << p.instant;
                EXPECT_LT(separation(p.sun, sun) * 3600, 1) << place_text(place) << " " << p.instant;
                EXPECT_NEAR(p.moon.distance_km, moon.distance_km, 0.5);
                EXPECT_NEAR(p.sun.distance_km, sun.distance_km, 20);
            }
        }
    }
    const std::vector<SkyTrackPoint> still = sky_track({10, 10}, 46000.25, 46000.25, 3);
    ASSERT_EQ(still.size(), 3u);
    for (const SkyTrackPoint& p : still) EXPECT_EQ(p.instant, 46000.25);
}

// The Sun of the searches and the track, from the faster VSOP87 sum, is
// sun_position's over the whole range.
TEST(SkyPosition, FastSunIsSunPosition) {
    long double worst = 0;
    for (int i = 0; i <= 2000; ++i) {
        const TDateTime t = first_instant + (end_instant - first_instant) * i / 2000.0 - (i == 2000) * 1e-3;
        SkyPosition exact, fast;
        sun_position(exact, t);
        detail::sun_position_fast(fast, t);
        worst = std::max({worst, std::fabs(angle_difference(fast.right_ascension, exact.right_ascension)),
                          std::fabs(fast.declination - exact.declination),
                          std::fabs(fast.distance - exact.distance) / exact.distance});
    }
    EXPECT_LT(worst, 1e-10L);
}

// Distance and direction: the Moon's topocentric distance is the geocentric
// one less about an Earth radius at the zenith and almost as far at the
// horizon;
// azimuths lie in [0, 360); the Sun is 1 au away.
TEST(SkyPosition, DistancesAndAzimuths) {
    const GeoPlace place{-20, 57};
    for (int i = 0; i < 200; ++i) {
        const TDateTime tt = EncodeDate(2026, 1, 1) + i * 0.61;
        const HorizontalPosition m = moon_horizontal(place, tt), s = sun_horizontal(place, tt);
        SkyPosition moon;
        moon_position(moon, tt);
        // The law of cosines with the Earth's radius there, 6375 km, to 25 km
        // (the geocentric and the geodetic vertical differ by 0.2 degrees).
        const long double rho = 6375, s_alt = sin_deg(m.altitude);
        const long double topocentric =
            -rho * s_alt + std::sqrt(moon.distance * moon.distance - rho * rho * (1 - s_alt * s_alt));
        EXPECT_NEAR(m.distance_km, topocentric, 25);
        EXPECT_NEAR(s.distance_km / 149597870.7L, 1, 0.0175L);
        for (const long double azimuth : {m.azimuth, s.azimuth}) {
            EXPECT_GE(azimuth, 0);
            EXPECT_LT(azimuth, 360);
        }
    }
}

// Polar places: the midnight sun at Longyearbyen on 21 June (no event of the
// Sun at all), weeks without sunrise at 85 N in winter and with a Moon that
// stays up for days, and yet a transit every day.
TEST(PolarPlaces, NoEventsForDaysButTransitsEveryDay) {
    const GeoPlace longyearbyen{78.22L, 15.65L};
    const TDateTime midsummer = EncodeDate(2026, 6, 21);
    EXPECT_TRUE(sun_events(longyearbyen, midsummer, midsummer + 1).empty());
    for (int i = 0; i < 24; ++i)
        EXPECT_GT(sun_horizontal(longyearbyen, midsummer + i / 24.0).altitude, 10);

    const GeoPlace north{85, -40};
    const TDateTime winter = EncodeDate(2026, 12, 1);
    for (const SunEvent& e : sun_events(north, winter, winter + 31)) {
        EXPECT_NE(e.crossing, SunCrossing::Rise);
        EXPECT_NE(e.crossing, SunCrossing::Set);
        EXPECT_NE(e.crossing, SunCrossing::CivilDawn);
    }
    const std::vector<MoonTransit> transits = moon_transits(north, winter, winter + 31);
    for (int day = 0; day < 31; ++day)
        EXPECT_TRUE(std::any_of(transits.begin(), transits.end(), [&](const MoonTransit& t) {
            return t.kind == Culmination::Upper && t.instant >= winter + day && t.instant < winter + day + 1.1;
        })) << day;
    // A Moon that stays up: both culminations of some day above the horizon.
    int up_all_day = 0;
    for (std::size_t i = 1; i < transits.size(); ++i)
        if (transits[i].altitude > 1 && transits[i - 1].altitude > 1) ++up_all_day;
    EXPECT_GT(up_all_day, 0);
    // At the pole itself the meridian is the one of the longitude given.
    EXPECT_FALSE(moon_transits({90, 0}, winter, winter + 1).empty());
    EXPECT_FALSE(moon_transits({-90, 0}, winter, winter + 1).empty());
}

// Where the Sun only just reaches a threshold at midnight (astronomical
// twilight at 48.6 N in June), dusk and dawn come as a pair minutes apart on
// the nights on which the Sun's least altitude lies below it, and not at all
// on the others.
TEST(SunEvents, GrazingTheThresholdNearMidsummer) {
    for (const long double latitude : {48.45L, 48.56L, 48.62L}) {
        const GeoPlace place{latitude, 0};
        for (int night = 0; night < 24; ++night) {
            const TDateTime midnight = tt_of_ut(EncodeDate(2026, 6, 9) + night);
            long double lowest = 90;
            for (const SkyTrackPoint& p : sky_track(place, midnight - 0.125, midnight + 0.125, 361))
                lowest = std::min(lowest, p.sun.altitude);
            if (std::fabs(lowest + 18) < 1e-4L) continue;  // too close to call at a minute's sampling
            int dusks = 0, dawns = 0;
            for (const SunEvent& e : sun_events(place, midnight - 0.125, midnight + 0.125)) {
                dusks += e.crossing == SunCrossing::AstronomicalDusk;
                dawns += e.crossing == SunCrossing::AstronomicalDawn;
            }
            EXPECT_EQ(dusks, lowest < -18 ? 1 : 0) << static_cast<double>(latitude) << " night " << night;
            EXPECT_EQ(dawns, dusks);
        }
    }
}

// A range split anywhere gives the same events.
TEST(SkyEvents, RangesSplitAnywhere) {
    const GeoPlace place{61, 25};
    const TDateTime from = EncodeDate(2026, 3, 1), to = from + 40;
    const std::vector<MoonTransit> whole = moon_transits(place, from, to);
    const std::vector<SunEvent> sun = sun_events(place, from, to);
    const std::vector<SignEntry> signs = moon_sign_entries(from, to);
    std::vector<MoonTransit> transit_parts;
    std::vector<SunEvent> sun_parts;
    std::vector<SignEntry> sign_parts;
    for (TDateTime a = from; a < to;) {
        const TDateTime b = std::min(to, a + 0.37 + 0.9 * std::fmod(a * 7.3, 1.0));
        for (const MoonTransit& t : moon_transits(place, a, b)) transit_parts.push_back(t);
        for (const SunEvent& e : sun_events(place, a, b)) sun_parts.push_back(e);
        for (const SignEntry& e : moon_sign_entries(a, b)) sign_parts.push_back(e);
        a = b;
    }
    ASSERT_EQ(transit_parts.size(), whole.size());
    for (std::size_t i = 0; i < whole.size(); ++i) EXPECT_EQ(transit_parts[i].instant, whole[i].instant);
    ASSERT_EQ(sun_parts.size(), sun.size());
    for (std::size_t i = 0; i < sun.size(); ++i) EXPECT_EQ(sun_parts[i].instant, sun[i].instant);
    ASSERT_EQ(sign_parts.size(), signs.size());
    for (std::size_t i = 0; i < signs.size(); ++i) EXPECT_EQ(sign_parts[i].instant, signs[i].instant);
}

TEST(SkyErrors, AsForRiseAndSet) {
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
        {{45, 0}, nan, t, "Zeitraum"},
        {{45, 0}, t, nan, "Zeitraum"},
        {{45, 0}, first_instant - 1e-6, t, "Zeitraum"},
        {{45, 0}, t, end_instant + 1e-6, "Zeitraum"},
        {{45, 0}, t + 1, t, "Zeitraum"},
    };
    const auto expect_error = [](const char* word, const char* what, auto call) {
        try {
            call();
            ADD_FAILURE() << "no error: " << what;
        } catch (const EConvertError& error) {
            EXPECT_NE(std::string(error.what()).find(word), std::string::npos) << error.what();
        }
    };
    for (const auto& c : cases) {
        const std::string what = place_text(c.place) + ", " + std::to_string(c.from) + " to " + std::to_string(c.to);
        expect_error(c.word, what.c_str(), [&] { moon_transits(c.place, c.from, c.to); });
        expect_error(c.word, what.c_str(), [&] { sun_events(c.place, c.from, c.to); });
        expect_error(c.word, what.c_str(), [&] { sky_track(c.place, c.from, c.to, 10); });
        if (std::string(c.word) == "Zeitraum") {
            expect_error(c.word, what.c_str(), [&] { moon_sign_entries(c.from, c.to); });
            expect_error(c.word, what.c_str(), [&] { moon_declination_turns(c.from, c.to); });
        }
        if (std::string(c.word) != "Zeitraum") {
            expect_error(c.word, what.c_str(), [&] { moon_horizontal(c.place, t); });
            expect_error(c.word, what.c_str(), [&] { sun_horizontal(c.place, t); });
            expect_error(c.word, what.c_str(), [&] { moon_bright_limb_zenith_angle(c.place, t); });
        }
    }
    for (const TDateTime instant : {nan, first_instant - 1e-6, end_instant}) {
        const std::string what = std::to_string(instant);
        expect_error("Zeitpunkt", what.c_str(), [&] { moon_horizontal({0, 0}, instant); });
        expect_error("Zeitpunkt", what.c_str(), [&] { sun_horizontal({0, 0}, instant); });
        expect_error("Zeitpunkt", what.c_str(), [&] { moon_bright_limb_zenith_angle({0, 0}, instant); });
        expect_error("Zeitpunkt", what.c_str(), [&] { moon_constellation(instant); });
    }
    expect_error("Punkte", "one point", [&] { sky_track({0, 0}, t, t + 1, 1); });
    // from == to gives nothing; the end of the range is reachable.
    EXPECT_TRUE(moon_transits({0, 0}, t, t).empty());
    EXPECT_TRUE(sun_events({0, 0}, t, t).empty());
    EXPECT_TRUE(moon_sign_entries(t, t).empty());
    EXPECT_TRUE(moon_declination_turns(t, t).empty());
    EXPECT_FALSE(moon_transits({0, 0}, end_instant - 1, end_instant).empty());
    EXPECT_FALSE(moon_transits({0, 0}, first_instant, first_instant + 1).empty());
    EXPECT_FALSE(moon_declination_turns(first_instant, first_instant + 15).empty());
    EXPECT_FALSE(moon_sign_entries(end_instant - 3, end_instant).empty());
}

}  // namespace
