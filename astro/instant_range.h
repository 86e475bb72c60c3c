// The arguments the library's functions check: instants of the calendar's
// years 1 to 9999, ranges of them and places on the Earth.  Internal to the
// astronomy library.
#pragma once

#include <cmath>
#include <cstdio>
#include <string>

#include "datetime.h"
#include "geoplace.h"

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

// EConvertError unless [from, to) is a range of such instants (to may be
// end_instant) with from <= to.
inline void check_range(TDateTime from, TDateTime to) {
    check_instant(from, "Beginn des Zeitraums");
    check_instant(to, "Ende des Zeitraums", true);
    if (to < from)
        throw EConvertError("Ende des Zeitraums liegt vor seinem Beginn: " + datetime_text(from) + " bis " +
                            datetime_text(to));
}

// EConvertError unless place has finite coordinates and a latitude in
// -90..90.
inline void check_place(const GeoPlace& place) {
    if (!std::isfinite(place.latitude) || !std::isfinite(place.longitude))
        throw EConvertError("Geografische Koordinaten sind keine endlichen Zahlen: Breite " +
                            datetime_text(static_cast<double>(place.latitude)) + ", Länge " +
                            datetime_text(static_cast<double>(place.longitude)));
    if (place.latitude < -90 || place.latitude > 90)
        throw EConvertError("Geografische Breite liegt nicht zwischen -90 und 90 Grad: " +
                            datetime_text(static_cast<double>(place.latitude)));
}

}  // namespace quendar
