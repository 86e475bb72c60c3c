// The eclipses and the Moon's perigees and apogees that fall in a calendar
// month on the clock of a time zone, and what of the eclipses can be seen
// from the place: the Moon above the horizon during a lunar eclipse, the Sun
// during a solar one.
//
// An event belongs to the local day of its greatest phase (an eclipse) or of
// its instant (an apsis), rounded to the minute like the principal phases.
// The astronomy's instants are TT; everything here carries them on to the
// zone's clock through civiltime.
#pragma once

#include <QDate>
#include <QDateTime>
#include <QTimeZone>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "eclipses.h"
#include "sky.h"
#include "model/civiltime.h"
#include "model/monthevents.h"

namespace quendar {

// The library's functions or stand-ins (for tests).  A search left empty is
// not made: its events are missing.
struct SkyFunctions {
    std::function<std::vector<LunarEclipse>(TDateTime from_tt, TDateTime to_tt)> lunar;
    std::function<std::vector<SolarEclipse>(TDateTime from_tt, TDateTime to_tt)> solar;
    std::function<std::vector<LocalSolarEclipse>(const GeoPlace&, TDateTime from_tt, TDateTime to_tt)> solar_at;
    std::function<std::vector<LunarApsis>(TDateTime from_tt, TDateTime to_tt)> apsides;
    HorizonFunction horizon;
    // The Moon's upper limb over the horizon at the place (moon_upper_limb_altitude), degrees.
    std::function<long double(const GeoPlace&, TDateTime tt)> moon_altitude;
    // The Moon's geocentric distance in km at tt (moon_position's).
    std::function<long double(TDateTime tt)> moon_distance;
    // The Sun's rises and sets (and twilights) at the place (sun_events).
    std::function<std::vector<SunEvent>(const GeoPlace&, TDateTime from_tt, TDateTime to_tt)> sun;
    // The sky of the place (sky.h): the Moon's and the Sun's direction at an
    // instant, the day's track of both, the Moon's transits, the bright
    // limb's angle from the zenith, its sign entries, declination turns and
    // constellation.
    std::function<HorizontalPosition(const GeoPlace&, TDateTime tt)> moon_horizontal;
    std::function<HorizontalPosition(const GeoPlace&, TDateTime tt)> sun_horizontal;
    std::function<std::vector<SkyTrackPoint>(const GeoPlace&, TDateTime from_tt, TDateTime to_tt, int count)> track;
    std::function<std::vector<MoonTransit>(const GeoPlace&, TDateTime from_tt, TDateTime to_tt)> transits;
    std::function<long double(const GeoPlace&, TDateTime tt)> bright_limb;
    std::function<std::vector<SignEntry>(TDateTime from_tt, TDateTime to_tt)> sign_entries;
    std::function<std::vector<DeclinationTurn>(TDateTime from_tt, TDateTime to_tt)> declination_turns;
    std::function<std::string(TDateTime tt)> constellation;
};
// moon_rises_and_sets, lunar_eclipses and the rest of the library.
SkyFunctions library_sky_functions();

// An instant on the zone's clock, rounded to the nearest minute.
QDateTime clock_minute(TDateTime tt, const QTimeZone& zone);

// What the place sees of a lunar eclipse, from the first to the last
// contact with the penumbra: whether the Moon is up at the first, and its
// rises and sets before the last.
struct LunarEclipseSight {
    bool up_at_begin = false;
    std::vector<LocalHorizonEvent> crossings;  // in time order

    bool whole() const { return up_at_begin && crossings.empty(); }
    bool none() const { return !up_at_begin && crossings.empty(); }
};

struct LocalLunarEclipse {
    LunarEclipse eclipse;                     // its instants in TT
    QDate day;                                // of the greatest eclipse on the clock
    std::optional<LunarEclipseSight> sight;   // none without a place
};

// A solar eclipse seen at the place (the Sun above the horizon for some of it).
struct LocalSolarEclipseAt {
    LocalSolarEclipse eclipse;  // its instants in TT
    QDate day;                  // of the maximum on the clock
    // The sunrise and the sunset between its first and last contact, where
    // the Sun rises or sets during it (TT); none where it does not, or where
    // no sun search is given.
    std::optional<TDateTime> sunrise, sunset;
};

// A solar eclipse on the Earth that the place does not see (every one,
// without a place).
struct ElsewhereSolarEclipse {
    SolarEclipse eclipse;
    QDate day;  // of the greatest eclipse on the clock
};

struct LocalApsis {
    Apsis kind;
    TDateTime instant;  // TT
    QDateTime local;    // rounded to the minute
    long double distance_km;
};

// From timeanddate's fixed distances: a full moon within 360,000 km of the
// centre of the Earth is a "Supermond", one beyond 405,000 km a "Minimond".
inline constexpr long double supermoon_km = 360000;
inline constexpr long double micromoon_km = 405000;

struct FullMoonDistance {
    QDate day;
    long double distance_km;
};

struct MonthSky {
    std::vector<LocalLunarEclipse> lunar;
    std::vector<LocalSolarEclipseAt> solar_here;
    std::vector<ElsewhereSolarEclipse> solar_elsewhere;
    std::vector<LocalApsis> apsides;
    std::vector<FullMoonDistance> full_moons;  // the distance of each full moon of the month
};

// The month's eclipses and apsides on zone's clock, seen from place (if
// any).  phases are the month's principal phases on that clock (for the
// full moons' distances).  Throws what the functions throw.
MonthSky month_sky(int year, int month, const QTimeZone& zone, const std::optional<GeoPlace>& place,
                   const std::vector<LocalPhase>& phases, const SkyFunctions& sky);

}  // namespace quendar
