// Calendar dates as day counts.
//
// Part of the compatibility layer (docs/compatibility.md), hence the classic
// names of its routines (EncodeDate, DecodeDate, DayOfWeek, Date).
//
// TDateTime counts days since 1899-12-30 00:00 as a double; its fraction is
// the time of day.  2000-01-01 00:00 is 36526.  Dates are those of the
// proleptic Gregorian calendar, years 1 to 9999; the arithmetic is that of
// std::chrono's civil calendar.
#pragma once

#include <chrono>
#include <cstdint>
#include <stdexcept>

namespace quendar {

using TDateTime = double;

// Raised by EncodeDate for a date that does not exist or lies outside the
// years 1 to 9999.
class EConvertError : public std::invalid_argument {
public:
    using std::invalid_argument::invalid_argument;
};

// Days from 1970-01-01 (std::chrono's epoch) back to 1899-12-30.
inline constexpr int datetime_epoch_offset = 25569;

// The TDateTime of 00:00 of a Gregorian date.  EConvertError for an invalid
// date or a year outside 1 to 9999.
TDateTime EncodeDate(std::uint16_t year, std::uint16_t month, std::uint16_t day);

// Year, month and day of the date of a TDateTime (the fraction, the time of
// day, plays no part; a negative value counts back from 1899-12-30 00:00
// linearly, so -0.25 is 1899-12-29 18:00).  EConvertError when the date lies
// outside the years 1 to 9999 or the value is not finite.
void DecodeDate(TDateTime t, std::uint16_t& year, std::uint16_t& month, std::uint16_t& day);

// Day of the week of a TDateTime: 1 for Sunday up to 7 for Saturday.
// EConvertError as for DecodeDate.
int DayOfWeek(TDateTime t);

// Today's date in the local time zone, at 00:00.
TDateTime Date();

}  // namespace quendar
