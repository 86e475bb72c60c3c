// Every German text the window builds from the astronomy: phase names, the
// phase line's entries, the day tooltips (which are also the days' names for
// screen readers), dates, clock times and zone names, and the sheet's own
// labels (month names, weekday abbreviations, the title).
#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <array>
#include <exception>
#include <string_view>
#include <vector>

#include "model/dayphases.h"
#include "model/monthevents.h"

namespace quendar {

// German month names, indexed 1..12 (index 0 is empty), and weekday
// abbreviations, indexed by the sheet's grid column 0 (Sunday) .. 6
// (Saturday).  UTF-8.
extern const std::array<std::string_view, 13> month_names;
extern const std::array<std::string_view, 7> weekday_names;

// Title of the sheet, e.g. "Dezember 2003".
QString sheet_title(int year, int month);

// German name of the phase that picture 0..27 shows.
QString phase_name(int picture);

// "Neumond", "Erstes Viertel", "Vollmond", "Letztes Viertel".
QString quarter_name(Quarter quarter);

// The zone of a civil time as German users know it: "MEZ" and "MESZ" for
// Central European standard and summer time, "MEHSZ" for the double summer
// time of 1945 and 1947; otherwise the zone database's own abbreviation
// ("EST", "UTC", "LMT", "+03").
QString german_zone_name(const QDateTime& local);

// "Donnerstag, 24. Dezember 2026".
QString long_german_date(QDate date);

// "02:28 MEZ".
QString clock_text(const QDateTime& local);

// The phase line's entry: "24. 02:28", or "24." from first_untimed_year on.
QString phase_short_text(const LocalPhase& phase);

// The entry's full text: "Vollmond: Donnerstag, 24. Dezember 2026, 02:28 MEZ",
// then note (" · Totale Mondfinsternis", PhaseNote); from first_untimed_year
// on the date, note and, on two more lines, why the time is missing.
QString phase_full_text(const LocalPhase& phase, const QString& note = {});
// The same as a screen reader reads it (spoken_text), one sentence for the
// date and one for why the time is missing, without the tooltip's line
// breaks: "Vollmond: Donnerstag, 24. Dezember 2026, 02:28 MEZ, Totale
// Mondfinsternis."
QString phase_spoken_text(const LocalPhase& phase, const QString& note = {});

// The phase in a day's tooltip: "Vollmond um 02:28 MEZ", or "Vollmond (ohne
// Uhrzeit)" from first_untimed_year on.
QString phase_on_day_text(const LocalPhase& phase);

// What the Moon does on a local day at a place, for its line in the day's
// tooltip.
struct DayHorizon {
    std::vector<LocalHorizonEvent> events;  // the day's rises and sets, in time order
    bool above = false;                     // without events: above the horizon all day (else below)
};

// The line of a day's moonrises and moonsets at the place named place_name,
// each with its direction on the compass where its azimuth is known, with
// the zone's name of the day ("MEZ", "AEDT"; from noon for a day without
// events):
//   "Monduntergang 03:10 (WNW) · Mondaufgang 14:32 (ONO) (Berlin, MEZ)"
//   "Mondaufgang 14:32 (ONO) · kein Monduntergang (Berlin, MEZ)"
//   "Mond den ganzen Tag über dem Horizont (Tromsø, MEZ)"
QString horizon_line(const DayHorizon& day, const QString& place_name, const QString& zone_name);
// The line from first_untimed_year on, when times of rise and set are not
// known to the minute.
QString untimed_horizon_line(const QString& place_name);
// The line without a place: how to pick one.
QString no_place_horizon_line();

// What a screen reader announces for a newly shown month: its title and its
// principal phases on the clock, "Januar 2027. Neumond 7. Januar 21:24,
// Erstes Viertel 15. Januar 21:58, ..." (the days alone from
// first_untimed_year on); the title alone for a month without phases.
QString month_announcement(const QString& month_title, const std::vector<LocalPhase>& phases);

// What the tooltip of a day tells beyond its picture.
struct DayFacts {
    long double lit_fraction;  // of the Moon's disc at the picture's instant, 0..1
    long double distance_km;   // centre of the Earth to centre of the Moon, then
    QString phase_event;       // "Vollmond um 02:28 MEZ"; empty on a day without one
    QString horizon;           // the day's moonrise and moonset line; empty for none
    // Delta T at the picture's instant, in seconds.  The picture is for 12:00
    // TT; where Delta T exceeds an hour the tooltip says how far that lies
    // from the clock.
    long double delta_t_seconds = 0;
    // The picture's instant on the shown clock, to the minute; where it is
    // not noon within the hour (far east or west of the zone's meridian,
    // summer time), the tooltip says it.  Invalid: not said.
    QDateTime picture_local = {};
    QStringList sky = {};  // the day's eclipses, perigee or apogee, a line each
};

// Tooltip of a day cell, in three or four short lines, e.g.
//   Donnerstag, 24. Dezember 2026 · Vollmond um 02:28 MEZ
//   Vollmond · Mondalter 15,3 Tage (12 Uhr)
//   zu 100 % beleuchtet · 356.672 km entfernt
//   Monduntergang 09:08 (NW) · Mondaufgang 16:03 (NO) (Berlin, MEZ)
// (the first line without its second half on a day without a phase event,
// no fourth line without a horizon text).
QString day_tooltip(int year, int month, int day, const DayPhase& phase, const DayFacts& facts);

// What a screen reader reads for a text shown on the screen: each line a
// sentence that ends with a full stop, "·" and parentheses read as commas,
// "ΔT" as "Delta T":
//   "Vollmond · Mondalter 15,3 Tage (12 Uhr)" is read
//   "Vollmond, Mondalter 15,3 Tage, 12 Uhr."
// Orca reads "·" as "Mittelpunkt" at every punctuation level but none, and
// parentheses and a hyphen ("Mondaufgang und -untergang") by their names at
// its default level.
QString spoken_text(const QString& shown);

// The message of an error caught with catch (...): what() of a
// std::exception (UTF-8), "Unbekannter Fehler." for anything else or an
// empty message.
QString message_of(const std::exception_ptr& error);

}  // namespace quendar
