#include <chrono>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "datetime.h"

using namespace quendar;

namespace {

struct DateCase {
    std::uint16_t y, m, d;
    TDateTime t;
    int day_of_week;  // 1 = Sunday
};

// Day counts from 1899-12-30 across the whole range of the calendar.
const DateCase dates[] = {
    {1899, 12, 30, 0, 7},       {1899, 12, 31, 1, 1},     {1900, 1, 1, 2, 2},
    {1900, 3, 1, 61, 5},        {2000, 1, 1, 36526, 7},   {2000, 2, 29, 36585, 3},
    {2003, 6, 1, 37773, 1},     {2003, 12, 1, 37956, 2},  {1752, 9, 14, -53797, 5},
    {1, 1, 1, -693593, 2},      {9999, 12, 31, 2958465, 6}, {1899, 12, 29, -1, 6},
};

TEST(Calendar, EncodeAndDecodeAgree) {
    for (const DateCase& c : dates) {
        EXPECT_EQ(EncodeDate(c.y, c.m, c.d), c.t) << c.y << "-" << c.m << "-" << c.d;
        std::uint16_t y, m, d;
        DecodeDate(c.t + 0.75, y, m, d);  // the time of day plays no part
        EXPECT_EQ(y, c.y);
        EXPECT_EQ(m, c.m);
        EXPECT_EQ(d, c.d);
        EXPECT_EQ(DayOfWeek(c.t + 0.5), c.day_of_week) << c.t;
    }
}

TEST(Calendar, NegativeValuesCountBackLinearly) {
    std::uint16_t y, m, d;
    DecodeDate(-0.25, y, m, d);  // 1899-12-29 18:00
    EXPECT_EQ(d, 29);
    DecodeDate(-1.25, y, m, d);  // 1899-12-28 18:00
    EXPECT_EQ(d, 28);
}

TEST(Calendar, RejectsDatesThatDoNotExist) {
    const std::uint16_t bad[][3] = {{2003, 2, 29}, {1900, 2, 29}, {2000, 13, 1}, {2000, 0, 1},
                                    {2000, 4, 31}, {2000, 1, 0},  {0, 1, 1},     {10000, 1, 1}};
    for (const auto& b : bad) EXPECT_THROW(EncodeDate(b[0], b[1], b[2]), EConvertError) << b[0] << "-" << b[1] << "-" << b[2];
    std::uint16_t y, m, d;
    for (TDateTime t : {-693594.0, 2958466.0, std::numeric_limits<double>::quiet_NaN(), 1e300})
        EXPECT_THROW(DecodeDate(t, y, m, d), EConvertError) << t;
}

// Today is the date on the local clock: the system clock's day in UTC, and in
// the zones furthest east and west of it one day after and one before (or two
// apart in all, when the clock is near midnight somewhere).
TEST(Calendar, TodayIsTheDateOfTheLocalClock) {
    const char* saved = std::getenv("TZ");
    const std::string old_zone = saved ? saved : "";
    const auto in_zone = [](const char* zone) {
        setenv("TZ", zone, 1);
        tzset();
        return Date();
    };
    const auto before = std::chrono::floor<std::chrono::days>(std::chrono::system_clock::now());
    const TDateTime utc = in_zone("UTC");
    const TDateTime east = in_zone("Pacific/Kiritimati");  // UTC+14
    const TDateTime west = in_zone("Pacific/Pago_Pago");   // UTC-11
    const auto after = std::chrono::floor<std::chrono::days>(std::chrono::system_clock::now());
    if (saved) setenv("TZ", old_zone.c_str(), 1); else unsetenv("TZ");
    tzset();

    EXPECT_EQ(utc, std::floor(utc));
    const auto day_of = [](std::chrono::sys_days day) {
        return static_cast<TDateTime>(day.time_since_epoch().count() + datetime_epoch_offset);
    };
    EXPECT_TRUE(utc == day_of(before) || utc == day_of(after));
    EXPECT_GE(east - utc, 0);
    EXPECT_LE(east - utc, 1);
    EXPECT_GE(utc - west, 0);
    EXPECT_LE(utc - west, 1);
    EXPECT_GE(east - west, 1);
}

}  // namespace
