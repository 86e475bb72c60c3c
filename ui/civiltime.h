// Civil time for the instants of the astronomy: Terrestrial Time to Universal
// Time by Delta T, Universal Time to the clock of a time zone (with its
// daylight saving time, from the system's time-zone database through
// QTimeZone), and the German texts for dates, clock times and zones.
#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTimeZone>

#include "datetime.h"

namespace quendar {

// The instant of a TDateTime read as Universal Time (days since
// 1899-12-30 00:00 UT), in UTC; millisecond resolution.
QDateTime utc_instant(TDateTime ut);

// The TDateTime in Universal Time of an instant (the inverse of utc_instant).
TDateTime ut_datetime(const QDateTime& instant);

// The clock time in zone of an instant given in TT, as principal_phases gives
// it: UT = TT - delta_t(TT), then the zone's offset at that instant.  Throws
// what delta_t throws (EConvertError outside the years 1 to 9999).
QDateTime civil_time(TDateTime tt, const QTimeZone& zone);

// The same instant rounded to the nearest whole minute of its zone's clock
// (half a minute rounds up), so that its date and its "HH:mm" agree with
// each other.
QDateTime nearest_minute(const QDateTime& local);

// The zone of a civil time as German users know it: "MEZ" and "MESZ" for
// Central European standard and summer time, "MEHSZ" for the double summer
// time of 1945 and 1947; otherwise the zone database's own abbreviation
// ("EST", "UTC", "LMT", "+03").
QString german_zone_name(const QDateTime& local);

// "Donnerstag, 24. Dezember 2026".
QString long_german_date(QDate date);

}  // namespace quendar
