// The date picker's formats and month steps: which display format a locale
// gets, with a four-digit year, and a month's step that keeps the day.
#pragma once

#include <QDate>
#include <QLocale>
#include <QString>

namespace quendar {

// The date `months` months after date (before it, if negative) with the same
// day, or the month's last day where the month is shorter (31 January + 1 is
// 28 or 29 February).  Stays at date when that month lies wholly outside
// first..last; a date of the month outside the range gives the range's end.
QDate months_later(QDate date, int months, QDate first, QDate last);

// The format with the year always written with four digits, so that every
// date in the picker's range can be shown and typed unambiguously
// ("dd.MM.yy" becomes "dd.MM.yyyy").
QString four_digit_year_format(const QString& format);

// The picker's display format for a locale: dd.MM.yyyy, the window's own
// German, where the locale is C or POSIX (no preference at all); otherwise
// the locale's short date format with a four-digit year, or yyyy-MM-dd where
// the picker cannot read that format.
QString picker_display_format(const QLocale& locale);

}  // namespace quendar
