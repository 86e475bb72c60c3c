// The German texts of the month's eclipses and apsides (monthsky.h): the
// lines of the day tooltips, which are also what screen readers read, and
// the words the phase line adds to a full or new moon with an eclipse.
//
// Every time is on the place's clock, to the minute; a time whose zone name
// differs from that of the line's first time (a change to or from daylight
// saving time in between) carries its own.  From first_untimed_year on only
// the kind is given, as for the phases.
#pragma once

#include <QString>
#include <QStringList>

#include <optional>

#include "model/monthsky.h"

namespace quendar {

// "Totale Mondfinsternis", "Partielle Mondfinsternis", "Halbschattenfinsternis".
QString lunar_eclipse_name(LunarEclipseKind kind);
// "Totale Sonnenfinsternis", "Ringförmige Sonnenfinsternis",
// "Hybride Sonnenfinsternis", "Partielle Sonnenfinsternis".
QString solar_eclipse_name(SolarEclipseKind kind);

// A lunar eclipse in the tooltip of its day, e.g.
//   Totale Mondfinsternis, Maximum um 22:33 AEDT (Größe 1,15)
//   Halbschatten 20:44 bis 00:23 · Kernschatten 21:50 bis 23:17 · total 22:04 bis 23:03
//   in Sydney ganz zu sehen
// The last line only with a place (place_name).
QStringList lunar_eclipse_lines(const LocalLunarEclipse& eclipse, const QTimeZone& zone,
                                const std::optional<QString>& place_name);

// A solar eclipse seen at the place, e.g.
//   Partielle Sonnenfinsternis in Berlin, Maximum um 19:13 MESZ (88 % des Durchmessers bedeckt)
//   Beginn 18:32 · Ende 19:54 · die Sonne geht dabei unter
QStringList solar_eclipse_here_lines(const LocalSolarEclipseAt& eclipse, const QTimeZone& zone,
                                     const QString& place_name);

// A solar eclipse the place does not see, in one short line:
// "Totale Sonnenfinsternis, in Berlin nicht zu sehen", or without a place
// "Totale Sonnenfinsternis (nur in einem Teil der Erde zu sehen)".
QString solar_eclipse_elsewhere_line(const ElsewhereSolarEclipse& eclipse, const std::optional<QString>& place_name);

// "Perigäum 09:52 MEZ · 356.672 km", "Apogäum …"; the kind alone from
// first_untimed_year on.
QString apsis_line(const LocalApsis& apsis);

// " · Supermond" for a full moon within supermoon_km, " · Minimond" beyond
// micromoon_km, else empty.
QString full_moon_size_suffix(long double distance_km);

// What a full or new moon of the phase line adds for its eclipse:
// " · Totale Mondfinsternis", " · Partielle Sonnenfinsternis in Berlin";
// empty without one.
QString phase_eclipse_suffix(const MonthSky& sky, const LocalPhase& phase, const std::optional<QString>& place_name);

// What an entry of the phase line shows of an eclipse at its phase: the
// words added to its full text and which body is eclipsed, for its mark.
struct PhaseNote {
    enum class Eclipse { None, Lunar, Solar };
    Eclipse eclipse = Eclipse::None;
    QString text;
};
PhaseNote phase_note(const MonthSky& sky, const LocalPhase& phase, const std::optional<QString>& place_name);

// The tooltip lines of every eclipse and apsis of day, in that order.
QStringList sky_lines(const MonthSky& sky, QDate day, const QTimeZone& zone, const std::optional<QString>& place_name);

}  // namespace quendar
