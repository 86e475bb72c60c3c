#include "datetime.h"

#include <cmath>
#include <ctime>
#include <string>

namespace quendar {

namespace {

using namespace std::chrono;

constexpr year first_year{1};
constexpr year last_year{9999};

// The Gregorian date that contains the instant t.  floor,
// not truncation: -0.25 (1899-12-29 18:00) belongs to day -1.
year_month_day civil_date(TDateTime t) {
    if (!std::isfinite(t) || std::fabs(t) > 4.0e6)
        throw EConvertError("Ungültiger Datumswert: " + std::to_string(t));
    const auto days = static_cast<int>(std::floor(t)) - datetime_epoch_offset;
    const year_month_day date{sys_days{std::chrono::days{days}}};
    if (date.year() < first_year || date.year() > last_year)
        throw EConvertError("Datum außerhalb der Jahre 1 bis 9999: " + std::to_string(t));
    return date;
}

}  // namespace

TDateTime EncodeDate(std::uint16_t y, std::uint16_t m, std::uint16_t d) {
    const year_month_day date{year{y}, month{m}, day{d}};
    if (!date.ok() || date.year() < first_year || date.year() > last_year)
        throw EConvertError("Ungültiges Datum: " + std::to_string(y) + "-" + std::to_string(m) +
                            "-" + std::to_string(d));
    return static_cast<TDateTime>(sys_days{date}.time_since_epoch().count() + datetime_epoch_offset);
}

void DecodeDate(TDateTime t, std::uint16_t& y, std::uint16_t& m, std::uint16_t& d) {
    const year_month_day date = civil_date(t);
    y = static_cast<std::uint16_t>(static_cast<int>(date.year()));
    m = static_cast<std::uint16_t>(static_cast<unsigned>(date.month()));
    d = static_cast<std::uint16_t>(static_cast<unsigned>(date.day()));
}

int DayOfWeek(TDateTime t) {
    return static_cast<int>(weekday{sys_days{civil_date(t)}}.c_encoding()) + 1;
}

TDateTime Date() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return EncodeDate(static_cast<std::uint16_t>(local.tm_year + 1900),
                      static_cast<std::uint16_t>(local.tm_mon + 1),
                      static_cast<std::uint16_t>(local.tm_mday));
}

}  // namespace quendar
