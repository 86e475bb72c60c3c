// The month's eclipses and apsides on the place's clock, what the place sees
// of them, and their German texts in the day tooltips and the phase line.
// The astronomy is replaced by fixed events here, so that each case shows one
// rule; the library's own eclipses are checked in test_eclipses, and the
// window shows them in the end-to-end tests.
#include <gtest/gtest.h>

#include <QTimeZone>

#include <algorithm>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "model/civiltime.h"
#include "model/compass.h"
#include "model/monthmodel.h"
#include "model/monthsky.h"
#include "model/skytexts.h"
#include "export/exportdialog.h"
#include "export/icalexport.h"
#include "export/skyexport.h"
#include "phases.h"
#include "qt_test_support.h"

using namespace quendar;

namespace {

const QTimeZone berlin("Europe/Berlin");
const QTimeZone sydney("Australia/Sydney");

// TT of a UTC clock time, with the library's Delta T.
TDateTime tt_utc(int y, int m, int d, int h, int min) {
    return to_tt(ut_instant(QDateTime(QDate(y, m, d), QTime(h, min), QTimeZone::utc()))).days;
}

// The total lunar eclipse of 3 March 2026 as catalogues give it (TT rounded
// to the minute; greatest 11:33 UT).
LunarEclipse total_march_2026() {
    LunarEclipse e{};
    e.kind = LunarEclipseKind::Total;
    e.penumbral_begin = tt_utc(2026, 3, 3, 8, 44);
    e.partial_begin = tt_utc(2026, 3, 3, 9, 50);
    e.total_begin = tt_utc(2026, 3, 3, 11, 4);
    e.greatest = tt_utc(2026, 3, 3, 11, 33);
    e.total_end = tt_utc(2026, 3, 3, 12, 3);
    e.partial_end = tt_utc(2026, 3, 3, 13, 17);
    e.penumbral_end = tt_utc(2026, 3, 3, 14, 23);
    e.penumbral_magnitude = 2.18L;
    e.umbral_magnitude = 1.15L;
    return e;
}

// A sky with the given events and a Moon whose rises and sets are given too.
struct FakeSky {
    std::vector<LunarEclipse> lunar;
    std::vector<SolarEclipse> solar;
    std::vector<LocalSolarEclipse> here;
    std::vector<LunarApsis> apsides;
    std::vector<HorizonEvent> horizon;
    std::vector<SunEvent> sun;  // none: no sun search is made
    bool moon_up_at_start = false;
    long double distance_km = 380000;
    // The Moon's azimuth at any instant: a rise in the west-north-west, which
    // the real Moon never shows, tells the fake from the library.
    long double azimuth = 300;

    SkyFunctions functions() const {
        SkyFunctions f;
        const auto within = [](auto events, TDateTime from, TDateTime to, auto instant) {
            decltype(events) kept;
            for (const auto& e : events)
                if (instant(e) >= from && instant(e) < to) kept.push_back(e);
            return kept;
        };
        f.lunar = [=, *this](TDateTime from, TDateTime to) {
            return within(lunar, from, to, [](const LunarEclipse& e) { return e.greatest; });
        };
        f.solar = [=, *this](TDateTime from, TDateTime to) {
            return within(solar, from, to, [](const SolarEclipse& e) { return e.greatest; });
        };
        f.solar_at = [=, *this](const GeoPlace&, TDateTime from, TDateTime to) {
            return within(here, from, to, [](const LocalSolarEclipse& e) { return e.greatest; });
        };
        f.apsides = [=, *this](TDateTime from, TDateTime to) {
            return within(apsides, from, to, [](const LunarApsis& a) { return a.instant; });
        };
        f.horizon = [=, *this](const GeoPlace&, TDateTime from, TDateTime to) {
            return within(horizon, from, to, [](const HorizonEvent& e) { return e.instant; });
        };
        f.moon_altitude = [=, *this](const GeoPlace&, TDateTime) { return moon_up_at_start ? 10.0L : -10.0L; };
        f.moon_distance = [=, *this](TDateTime) { return distance_km; };
        f.moon_horizontal = [=, *this](const GeoPlace&, TDateTime) { return HorizontalPosition{-0.8L, azimuth, distance_km}; };
        if (!sun.empty())
            f.sun = [=, *this](const GeoPlace&, TDateTime from, TDateTime to) {
                return within(sun, from, to, [](const SunEvent& e) { return e.instant; });
            };
        return f;
    }
};

std::string joined(const QStringList& lines) { return lines.join(QLatin1Char('\n')).toStdString(); }

}  // namespace

// What a place sees of a lunar eclipse, from the Moon's rises and sets
// between the first and last contact, with each time on the place's clock.
// The sixteen points from north through east, each 22.5 degrees wide and
// centred on its direction; angles outside [0, 360) wrap.
TEST(Compass, PointsFromNorthThroughEast) {
    const struct {
        long double azimuth;
        const char* point;
        const char* direction;
    } rows[] = {
        {0, "N", "N, 0°"},          {11.24L, "N", "N, 11°"},      {11.25L, "NNO", "NNO, 11°"},
        {45, "NO", "NO, 45°"},      {67.5L, "ONO", "ONO, 68°"},   {90, "O", "O, 90°"},
        {112.5L, "OSO", "OSO, 113°"}, {135, "SO", "SO, 135°"},  {157.5L, "SSO", "SSO, 158°"},
        {180, "S", "S, 180°"},      {202.5L, "SSW", "SSW, 203°"}, {225, "SW", "SW, 225°"},
        {247.5L, "WSW", "WSW, 248°"}, {270, "W", "W, 270°"},    {292.5L, "WNW", "WNW, 293°"},
        {315, "NW", "NW, 315°"},    {337.5L, "NNW", "NNW, 338°"}, {348.74L, "NNW", "NNW, 349°"},
        {348.75L, "N", "N, 349°"},  {359.7L, "N", "N, 0°"},       {-90, "W", "W, 270°"},
        {450, "O", "O, 90°"},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(compass_point(row.azimuth), QString::fromUtf8(row.point)) << static_cast<double>(row.azimuth);
        EXPECT_EQ(compass_direction(row.azimuth), QString::fromUtf8(row.direction))
            << static_cast<double>(row.azimuth);
    }
    EXPECT_TRUE(compass_point(std::numeric_limits<long double>::quiet_NaN()).isEmpty());
}

TEST(LunarEclipseTexts, KindPhasesAndWhatThePlaceSees) {
    struct Case {
        const char* what;
        bool up_at_start;
        std::vector<HorizonEvent> horizon;
        const char* sight;
    };
    const std::vector<Case> cases = {
        {"up all through", true, {}, "in Sydney ganz zu sehen"},
        {"down all through", false, {}, "in Sydney nicht zu sehen"},
        {"rises during it", false, {{HorizonCrossing::Rise, tt_utc(2026, 3, 3, 10, 12)}},
         "in Sydney zu sehen ab Mondaufgang 21:12"},
        {"sets during it", true, {{HorizonCrossing::Set, tt_utc(2026, 3, 3, 12, 41)}},
         "in Sydney zu sehen bis Monduntergang 23:41"},
        {"rises and sets (near the poles)",
         false,
         {{HorizonCrossing::Rise, tt_utc(2026, 3, 3, 9, 0)}, {HorizonCrossing::Set, tt_utc(2026, 3, 3, 13, 0)}},
         "in Sydney zu sehen ab Mondaufgang 20:00 bis Monduntergang 00:00"},
    };
    for (const Case& c : cases) {
        FakeSky sky;
        sky.lunar = {total_march_2026()};
        sky.horizon = c.horizon;
        sky.moon_up_at_start = c.up_at_start;
        const MonthSky month = month_sky(2026, 3, sydney, GeoPlace{-33.87L, 151.21L}, {}, sky.functions());
        ASSERT_EQ(month.lunar.size(), 1u) << c.what;
        EXPECT_EQ(month.lunar[0].day, QDate(2026, 3, 3)) << c.what;
        const QStringList lines = sky_lines(month, QDate(2026, 3, 3), sydney, QStringLiteral("Sydney"));
        EXPECT_EQ(joined(lines),
                  "Totale Mondfinsternis, Maximum um 22:33 AEDT (Größe 1,15)\n"
                  "Halbschatten 19:44 bis 01:23 · Kernschatten 20:50 bis 00:17 · total 22:04 bis 23:03\n" +
                      std::string(c.sight))
            << c.what;
    }
}

TEST(LunarEclipseTexts, PenumbralWithoutPlaceAndFarFuture) {
    LunarEclipse penumbral = total_march_2026();
    penumbral.kind = LunarEclipseKind::Penumbral;
    penumbral.partial_begin = penumbral.partial_end = penumbral.total_begin = penumbral.total_end = std::nullopt;
    penumbral.penumbral_magnitude = 0.95L;
    penumbral.umbral_magnitude = -0.05L;
    FakeSky sky;
    sky.lunar = {penumbral};
    const MonthSky month = month_sky(2026, 3, berlin, std::nullopt, {}, sky.functions());
    EXPECT_EQ(joined(sky_lines(month, QDate(2026, 3, 3), berlin, std::nullopt)),
              "Halbschattenfinsternis, Maximum um 12:33 MEZ (Größe 0,95 im Halbschatten)\n"
              "Halbschatten 09:44 bis 15:23");

    LocalLunarEclipse far{penumbral, QDate(2300, 3, 3), std::nullopt};
    EXPECT_EQ(joined(lunar_eclipse_lines(far, berlin, QStringLiteral("Berlin"))),
              "Halbschattenfinsternis (ohne Uhrzeit)");
}

// An event belongs to the day of its greatest phase on the place's clock: a
// greatest eclipse at 23:30 UTC on 31 March falls on 1 April in Berlin.
TEST(MonthSky, EventsBelongToTheirLocalDay) {
    LunarEclipse late = total_march_2026();
    late.greatest = tt_utc(2026, 3, 31, 23, 30);
    FakeSky sky;
    sky.lunar = {late};
    sky.apsides = {{Apsis::Perigee, tt_utc(2026, 3, 31, 22, 30), 357000}, {Apsis::Apogee, tt_utc(2026, 3, 15, 8, 0), 406000}};
    const MonthSky march = month_sky(2026, 3, berlin, std::nullopt, {}, sky.functions());
    EXPECT_TRUE(march.lunar.empty());
    ASSERT_EQ(march.apsides.size(), 1u);
    EXPECT_EQ(march.apsides[0].kind, Apsis::Apogee);
    const MonthSky april = month_sky(2026, 4, berlin, std::nullopt, {}, sky.functions());
    ASSERT_EQ(april.lunar.size(), 1u);
    EXPECT_EQ(april.lunar[0].day, QDate(2026, 4, 1));
    ASSERT_EQ(april.apsides.size(), 1u);
    EXPECT_EQ(apsis_line(april.apsides[0]).toStdString(), "Perigäum 00:30 MESZ · 357.000 km");
}

// A solar eclipse the place sees is told with its local circumstances; one
// it does not see in a short line; without a place every one is short.
TEST(MonthSky, SolarEclipsesHereAndElsewhere) {
    SolarEclipse global{SolarEclipseKind::Total, tt_utc(2026, 8, 12, 17, 46), 0.90L, 1.04L, GeoPlace{65.2L, -25.2L}};
    LocalSolarEclipse seen{};
    seen.kind = SolarEclipseKind::Partial;
    seen.begin = tt_utc(2026, 8, 12, 17, 32);
    seen.greatest = tt_utc(2026, 8, 12, 18, 13);
    seen.end = tt_utc(2026, 8, 12, 18, 54);
    seen.magnitude = 0.88L;
    seen.obscuration = 0.86L;
    seen.sun_altitude_begin = 8;
    seen.sun_altitude_greatest = 3;
    seen.sun_altitude_end = -1;
    SolarEclipse annular{SolarEclipseKind::Annular, tt_utc(2026, 2, 17, 12, 12), -0.97L, 0.96L, GeoPlace{-64.7L, 86.8L}};

    FakeSky sky;
    sky.solar = {global, annular};
    sky.here = {seen};
    const MonthSky august = month_sky(2026, 8, berlin, GeoPlace{52.52L, 13.4L}, {}, sky.functions());
    ASSERT_EQ(august.solar_here.size(), 1u);
    EXPECT_TRUE(august.solar_elsewhere.empty());
    EXPECT_EQ(joined(sky_lines(august, QDate(2026, 8, 12), berlin, QStringLiteral("Berlin"))),
              "Partielle Sonnenfinsternis in Berlin, Maximum um 20:13 MESZ (88 % des Durchmessers bedeckt)\n"
              "Beginn 19:32 · Ende 20:54 · die Sonne geht dabei unter");
    // With the Sun's rise and set, the time of what the Sun does during it.
    const struct {
        long double altitude_begin, altitude_end;
        std::vector<SunEvent> sun;
        const char* told;
    } crossings[] = {
        {8, -1, {{SunCrossing::CivilDusk, tt_utc(2026, 8, 12, 19, 20)}, {SunCrossing::Set, tt_utc(2026, 8, 12, 18, 34)}},
         "die Sonne geht dabei um 20:34 unter"},
        {-1, 8, {{SunCrossing::Rise, tt_utc(2026, 8, 12, 17, 40)}}, "die Sonne geht dabei um 19:40 auf"},
        {-1, -1, {{SunCrossing::Rise, tt_utc(2026, 8, 12, 17, 40)}, {SunCrossing::Set, tt_utc(2026, 8, 12, 18, 50)}},
         "die Sonne geht dabei um 19:40 auf und um 20:50 wieder unter"},
    };
    for (const auto& c : crossings) {
        FakeSky with_sun = sky;
        with_sun.here[0].sun_altitude_begin = c.altitude_begin;
        with_sun.here[0].sun_altitude_end = c.altitude_end;
        with_sun.sun = c.sun;
        const MonthSky seen_month = month_sky(2026, 8, berlin, GeoPlace{52.52L, 13.4L}, {}, with_sun.functions());
        EXPECT_EQ(joined(sky_lines(seen_month, QDate(2026, 8, 12), berlin, QStringLiteral("Berlin"))),
                  std::string("Partielle Sonnenfinsternis in Berlin, Maximum um 20:13 MESZ (88 % des Durchmessers "
                              "bedeckt)\nBeginn 19:32 · Ende 20:54 · ") + c.told);
    }

    const MonthSky february = month_sky(2026, 2, berlin, GeoPlace{52.52L, 13.4L}, {}, sky.functions());
    EXPECT_EQ(joined(sky_lines(february, QDate(2026, 2, 17), berlin, QStringLiteral("Berlin"))),
              "Ringförmige Sonnenfinsternis, in Berlin nicht zu sehen");
    const MonthSky nowhere = month_sky(2026, 8, berlin, std::nullopt, {}, sky.functions());
    EXPECT_TRUE(nowhere.solar_here.empty());
    EXPECT_EQ(joined(sky_lines(nowhere, QDate(2026, 8, 12), berlin, std::nullopt)),
              "Totale Sonnenfinsternis (nur in einem Teil der Erde zu sehen)");
}

// A full moon within 360,000 km is a Supermond, one beyond 405,000 km a
// Minimond; the bounds themselves are neither.
TEST(SkyTexts, SupermoonAndMicromoonByFixedDistances) {
    struct Case {
        long double km;
        const char* suffix;
    };
    for (const Case& c : std::vector<Case>{{356672, " · Supermond"}, {359999.9L, " · Supermond"}, {360000, ""},
                                           {384400, ""}, {405000, ""}, {405000.1L, " · Minimond"}})
        EXPECT_EQ(full_moon_size_suffix(c.km).toStdString(), c.suffix) << static_cast<double>(c.km);
}

// The model puts the lines into the tooltip of their day, names the full
// moon's eclipse in the phase's text and its size in the phase event.
TEST(MonthModelSky, TooltipsOfTheDayAndTheFullMoon) {
    FakeSky sky;
    sky.lunar = {total_march_2026()};
    sky.distance_km = 358000;
    MonthModel model;
    model.set_time_zone(berlin);
    model.set_sky_functions(sky.functions());
    model.set_date(QDate(2026, 3, 15));
    const std::string third = model.day_text(3).toStdString();
    EXPECT_NE(third.find("Vollmond um 12:38 MEZ · Supermond"), std::string::npos) << third;
    EXPECT_NE(third.find("\nTotale Mondfinsternis, Maximum um 12:33 MEZ (Größe 1,15)"), std::string::npos) << third;
    EXPECT_EQ(model.day_text(4).toStdString().find("Mondfinsternis"), std::string::npos);
    const auto full = std::find_if(model.phases().begin(), model.phases().end(),
                                   [](const LocalPhase& p) { return p.quarter == Quarter::FullMoon; });
    ASSERT_NE(full, model.phases().end());
    const std::vector<PhaseNote> notes = model.phase_notes();
    ASSERT_EQ(notes.size(), model.phases().size());
    const PhaseNote& note = notes[static_cast<std::size_t>(full - model.phases().begin())];
    EXPECT_EQ(note.eclipse, PhaseNote::Eclipse::Lunar);
    EXPECT_EQ(note.text.toStdString(), " · Totale Mondfinsternis");
    for (const PhaseNote& other : notes)
        if (&other != &note) {
            EXPECT_EQ(other.eclipse, PhaseNote::Eclipse::None);
        }
}

// The day tooltips' moonrises and moonsets come from the model's injected
// horizon, their directions from its moon_horizontal, and a day without
// either from its altitude: none from the library.
TEST(MonthModelSky, TheHorizonLineComesFromTheInjectedSky) {
    FakeSky sky;
    sky.horizon = {{HorizonCrossing::Rise, tt_utc(2026, 3, 5, 18, 7)}};
    sky.moon_up_at_start = true;
    MonthModel model;
    model.set_clock(Place{QStringLiteral("Berlin"), {}, {52.52, 13.4}, berlin, Place::Origin::Picked}, berlin);
    model.set_sky_functions(sky.functions());
    model.set_date(QDate(2026, 3, 15));
    ASSERT_EQ(model.horizon_events().size(), 1u);
    const std::string fifth = model.day_text(5).toStdString();
    EXPECT_NE(fifth.find("Mondaufgang 19:07 (WNW) · kein Monduntergang (Berlin, MEZ)"), std::string::npos) << fifth;
    const std::string sixth = model.day_text(6).toStdString();
    EXPECT_NE(sixth.find("Mond den ganzen Tag über dem Horizont (Berlin, MEZ)"), std::string::npos) << sixth;
}

// A failing search is reported once and leaves the month without eclipses,
// not without its days.
TEST(MonthModelSky, AFailureLeavesTheRestOfTheMonth) {
    FakeSky sky;
    SkyFunctions failing = sky.functions();
    failing.lunar = [](TDateTime, TDateTime) -> std::vector<LunarEclipse> {
        throw std::runtime_error("Finsternisse nicht berechenbar");
    };
    MonthModel model;
    model.set_time_zone(berlin);
    model.set_sky_functions(failing);
    int failures = 0;
    QObject::connect(&model, &MonthModel::failed, [&] { ++failures; });
    model.set_date(QDate(2026, 3, 15));
    EXPECT_FALSE(model.day_text(3).isEmpty());
    EXPECT_TRUE(model.sky().lunar.empty());
    EXPECT_EQ(failures, 1);
}

// The export: a lunar eclipse the place sees and a solar one there are
// events from first to last contact in UTC; one the place does not see is
// left out; apsides only when asked for, without an end.
TEST(SkyExport, EventsOfAYear) {
    LunarEclipse unseen = total_march_2026();
    unseen.greatest = tt_utc(2026, 8, 28, 4, 13);
    unseen.penumbral_begin = tt_utc(2026, 8, 28, 1, 22);
    unseen.penumbral_end = tt_utc(2026, 8, 28, 7, 3);
    LocalSolarEclipse seen{};
    seen.kind = SolarEclipseKind::Partial;
    seen.begin = tt_utc(2026, 8, 12, 17, 15);
    seen.greatest = tt_utc(2026, 8, 12, 18, 8);
    seen.end = tt_utc(2026, 8, 12, 18, 59);
    seen.magnitude = 0.87L;
    seen.sun_altitude_begin = 8, seen.sun_altitude_greatest = 2, seen.sun_altitude_end = -3;
    FakeSky sky;
    sky.lunar = {total_march_2026(), unseen};
    sky.here = {seen};
    sky.apsides = {{Apsis::Perigee, tt_utc(2026, 12, 24, 8, 52), 356672}};
    // Up for the March eclipse, down all through August's.
    SkyFunctions functions = sky.functions();
    functions.moon_altitude = [](const GeoPlace&, TDateTime tt) { return tt < tt_utc(2026, 6, 1, 0, 0) ? 5.0L : -5.0L; };
    const ExportPlace berlin_place{GeoPlace{52.52L, 13.4L}, QStringLiteral("Berlin")};
    const QString stamp = QStringLiteral("20261215T120000Z");

    const std::string eclipses =
        sky_year_events(2026, berlin, berlin_place, SkyExportChoice{true, false}, stamp, functions).toStdString();
    EXPECT_NE(eclipses.find("UID:mondfinsternis-20260303@quendar.github.io\r\nDTSTAMP:20261215T120000Z\r\n"
                            "DTSTART:20260303T084400Z\r\nDTEND:20260303T142300Z\r\nSUMMARY:Totale Mondfinsternis\r\n"),
              std::string::npos)
        << eclipses;
    EXPECT_NE(eclipses.find("in Berlin ganz zu sehen"), std::string::npos);
    EXPECT_EQ(eclipses.find("20260828"), std::string::npos) << "an eclipse Berlin does not see";
    EXPECT_NE(eclipses.find("UID:sonnenfinsternis-20260812@quendar.github.io\r\nDTSTAMP:20261215T120000Z\r\n"
                            "DTSTART:20260812T171500Z\r\nDTEND:20260812T185900Z\r\n"
                            "SUMMARY:Partielle Sonnenfinsternis in Berlin\r\n"),
              std::string::npos)
        << eclipses;
    EXPECT_EQ(eclipses.find("Perig"), std::string::npos);

    // Where the Sun sets during it (or rises), the event ends at sunset
    // (begins at sunrise), and its description says so.
    sky.sun = {{SunCrossing::Set, tt_utc(2026, 8, 12, 18, 34)}};
    SkyFunctions with_sunset = functions;
    with_sunset.sun = sky.functions().sun;
    QString sunset = QString::fromUtf8(
        sky_year_events(2026, berlin, berlin_place, SkyExportChoice{true, false}, stamp, with_sunset));
    EXPECT_TRUE(sunset.contains(QStringLiteral("DTSTART:20260812T171500Z\r\nDTEND:20260812T183400Z\r\n"))) << sunset.toStdString();
    EXPECT_TRUE(sunset.remove(QStringLiteral("\r\n ")).contains(
        QStringLiteral("Der Termin endet mit dem Sonnenuntergang um 20:34 MESZ\\; die Finsternis dauert bis 20:59 MESZ")))
        << sunset.toStdString();
    seen.sun_altitude_begin = -3, seen.sun_altitude_end = 8;
    sky.here = {seen};
    sky.sun = {{SunCrossing::Rise, tt_utc(2026, 8, 12, 17, 40)}};
    SkyFunctions with_sunrise = sky.functions();
    with_sunrise.moon_altitude = functions.moon_altitude;
    QString sunrise = QString::fromUtf8(
        sky_year_events(2026, berlin, berlin_place, SkyExportChoice{true, false}, stamp, with_sunrise));
    EXPECT_TRUE(sunrise.contains(QStringLiteral("DTSTART:20260812T174000Z\r\nDTEND:20260812T185900Z\r\n"))) << sunrise.toStdString();
    EXPECT_TRUE(sunrise.remove(QStringLiteral("\r\n ")).contains(QStringLiteral("Der Termin beginnt mit dem Sonnenaufgang um 19:40 MESZ")))
        << sunrise.toStdString();

    const std::string apsides =
        sky_year_events(2026, berlin, std::nullopt, SkyExportChoice{false, true}, stamp, functions).toStdString();
    EXPECT_EQ(apsides,
              "BEGIN:VEVENT\r\nUID:perigaeum-20261224@quendar.github.io\r\nDTSTAMP:20261215T120000Z\r\n"
              "DTSTART:20261224T085200Z\r\nSUMMARY:Perigäum\\, 356.672 km\r\nTRANSP:TRANSPARENT\r\nEND:VEVENT\r\n");
    EXPECT_TRUE(sky_year_events(2026, berlin, berlin_place, SkyExportChoice{false, false}, stamp, functions).isEmpty());
}

// The whole file with the library's sky: Berlin's year 2026 holds the
// partial solar eclipse of 12 August and the partial lunar eclipse of
// 28 August (until moonset), not the total lunar eclipse of 3 March, which
// happens while the Moon is down there; the years' dialog asks for the
// eclipses by default and the apsides on request.
TEST(SkyExport, BerlinsYear2026WithTheLibrary) {
    PhaseExport request{2026, 2026, berlin, QDateTime(QDate(2026, 12, 15), QTime(12, 0), QTimeZone::utc())};
    request.place = ExportPlace{GeoPlace{52.52437L, 13.41053L}, QStringLiteral("Berlin")};
    request.sky_functions = library_sky_functions();
    ExportYearsDialog dialog(2026);
    request.sky = dialog.choice();
    EXPECT_TRUE(request.sky.eclipses);
    EXPECT_FALSE(request.sky.apsides);
    const std::string text =
        phases_icalendar(request, [](TDateTime from, TDateTime to) { return principal_phases(from, to); })
            .toStdString();
    EXPECT_NE(text.find("UID:sonnenfinsternis-20260812@"), std::string::npos);
    EXPECT_NE(text.find("UID:mondfinsternis-20260828@"), std::string::npos);
    EXPECT_EQ(text.find("UID:mondfinsternis-20260303@"), std::string::npos);
    EXPECT_EQ(text.find("UID:perigaeum-"), std::string::npos);

    dialog.apsides->setChecked(true);
    dialog.eclipses->setChecked(false);
    request.sky = dialog.choice();
    const std::string apsides =
        phases_icalendar(request, [](TDateTime from, TDateTime to) { return principal_phases(from, to); })
            .toStdString();
    EXPECT_EQ(apsides.find("finsternis-"), std::string::npos);
    // Thirteen or fourteen of each kind in a year: one per anomalistic month.
    std::size_t perigees = 0;
    for (std::size_t at = 0; (at = apsides.find("UID:perigaeum-", at)) != std::string::npos; ++at) ++perigees;
    EXPECT_GE(perigees, 13u);
    EXPECT_LE(perigees, 14u);
}

TEST(SkyExport, EventsRoundOnUtcAlsoInALocalMeanTimeYear) {
    // Berlin kept local mean time until April 1893 (+0:53:28): rounded on
    // that clock, most eclipse and apsis minutes would differ from those of
    // the same export made in UTC.  Every event of 1887 and 1888 must carry
    // the same UTC minutes in both files.
    const auto events = [](const QTimeZone& zone) {
        PhaseExport request{1886, 1889, zone, QDateTime(QDate(2026, 12, 15), QTime(12, 0), QTimeZone::utc())};
        request.place = ExportPlace{GeoPlace{52.52437L, 13.41053L}, QStringLiteral("Berlin")};
        request.sky = SkyExportChoice{true, true};
        request.sky_functions = library_sky_functions();
        const QString text = QString::fromUtf8(
            phases_icalendar(request, [](TDateTime from, TDateTime to) { return principal_phases(from, to); }));
        std::map<QString, QString> times;  // UID: DTSTART and DTEND
        for (const QString& event : text.split(QStringLiteral("BEGIN:VEVENT"))) {
            QString uid, when;
            for (const QString& line : event.split(QStringLiteral("\r\n"))) {
                if (line.startsWith(QStringLiteral("UID:"))) uid = line.mid(4);
                if (line.startsWith(QStringLiteral("DTSTART:")) || line.startsWith(QStringLiteral("DTEND:")))
                    when += line + QLatin1Char(' ');
            }
            if (uid.contains(QStringLiteral("-1887")) || uid.contains(QStringLiteral("-1888"))) times[uid] = when;
        }
        return times;
    };
    const std::map<QString, QString> local = events(berlin), utc = events(QTimeZone::utc());
    EXPECT_EQ(local, utc);
    // Both kinds are in it: eclipses seen in Berlin and the apsides.
    const auto has = [&](const char* kind) {
        return std::any_of(local.begin(), local.end(), [&](const auto& e) { return e.first.startsWith(QLatin1String(kind)); });
    };
    EXPECT_TRUE(has("mondfinsternis-") && has("perigaeum-") && has("apogaeum-"));
}

int main(int argc, char** argv) { return quendar::test::run_german_widget_tests(argc, argv); }
