// Civil time for the instants of the astronomy: Terrestrial Time to Universal
// Time by Delta T, Universal Time to the clock of a time zone (with its
// daylight saving time, from the system's time-zone database through
// QTimeZone), and calendar dates as TDateTime day counts.
//
// The astronomy's functions take and return bare TDateTime values, which
// they read as TT.  Past that boundary every instant carries its scale in
// its type: TtInstant for the theory's time, UtInstant for the clock's.
#pragma once

#include <QDate>
#include <QDateTime>
#include <QTimeZone>

#include "datetime.h"

namespace quendar {

// An instant in Terrestrial Time (Meeus's TD): days since 1899-12-30 00:00 TT.
// The time argument of the theory (moon_age, principal_phases, moon_rises_and_sets).
struct TtInstant {
    TDateTime days;
    friend bool operator==(TtInstant, TtInstant) = default;
};

// An instant in Universal Time: days since 1899-12-30 00:00 UT.  The time of
// clocks (through a zone's offset) and of sidereal time.
struct UtInstant {
    TDateTime days;
    friend bool operator==(UtInstant, UtInstant) = default;
};

// UT = TT - Delta T.  Delta T is tabulated against TT, but it changes by well
// under a second between TT and UT, so its value at TT serves.  Throws what
// delta_t throws (EConvertError outside the years 1 to 9999).
UtInstant to_ut(TtInstant tt);
// TT = UT + Delta T (at UT, for the same reason).
TtInstant to_tt(UtInstant ut);

// The instant of a UtInstant as a QDateTime in UTC; millisecond resolution.
QDateTime utc_instant(UtInstant ut);
// The UtInstant of a QDateTime (the inverse of utc_instant).
UtInstant ut_instant(const QDateTime& instant);

// The clock time in zone of an instant in TT, as principal_phases gives it:
// UT = TT - delta_t(TT), then the zone's offset at that instant.  Throws what
// delta_t throws.
QDateTime civil_time(TtInstant tt, const QTimeZone& zone);

// The same instant rounded to the nearest whole minute of its zone's clock
// (half a minute rounds up), so that its date and its "HH:mm" agree with
// each other.
QDateTime nearest_minute(const QDateTime& local);

// TDateTime of 00:00 of a calendar date, and the calendar date of a
// TDateTime.  A calendar date has no time scale: the sheet reads 12:00 of it
// as TT, the clock as UT plus the zone's offset.
TDateTime to_datetime(QDate date);
QDate to_qdate(TDateTime t);

}  // namespace quendar
