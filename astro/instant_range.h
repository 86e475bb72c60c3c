// The instants that the phase functions accept: those of the calendar's
// years 1 to 9999.  Internal to the astronomy library.
#pragma once

#include <cstdio>
#include <string>

#include "datetime.h"

namespace quendar {

// TDateTime of 0001-01-01 00:00, and of 10000-01-01 00:00, the first instant
// after the years 1 to 9999.
inline constexpr TDateTime first_instant = -693593;
inline constexpr TDateTime end_instant = 2958466;

// The number as text, to the last digit, for an error message.
inline std::string datetime_text(TDateTime t) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.17g", t);
    return buffer;
}

// EConvertError, naming `what`, unless first_instant <= t < end_instant, or
// t <= end_instant when the end of a range may reach it.  A NaN fails both.
inline void check_instant(TDateTime t, const char* what, bool end_included = false) {
    if (!(t >= first_instant && (t < end_instant || (end_included && t == end_instant))))
        throw EConvertError(std::string(what) + " liegt nicht in den Jahren 1 bis 9999: " + datetime_text(t));
}

}  // namespace quendar
