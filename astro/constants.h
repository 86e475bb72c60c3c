// The astronomy's constants, each once, with its source: the units of time,
// the mean lunation by which the phases and the eclipses count the
// syzygies, the kilometres per au, the Moon's mean elongation and argument
// of latitude, and the Sun's altitude at sunrise and sunset.  Part of the
// library's interface (the texts of ui/ read the daylight limit).
//
// Notes: moon_age keeps its own scale, moon_age_month (29.530589 days): a
// rounded synodic month that the phase pictures are drawn to, not the
// 29.530588861 of Meeus's mean phase below; the two must not be merged.
#pragma once

namespace quendar {

// Seconds in a day of TT or UT (86,400 SI seconds; Delta T is in seconds).
inline constexpr long double seconds_per_day = 86400;

// The Julian Day of J2000.0 (2000-01-01 12h TT) and the days of a Julian
// century, the time argument T of Meeus's polynomials (Meeus 22.1).
inline constexpr long double j2000_jd = 2451545;
inline constexpr long double days_per_century = 36525;

// The mean synodic month in days and the JDE (TT) of the mean new moon
// k = 0 of 2000 January 6 (Meeus, Astronomical Algorithms, 49.1).  The
// phases and the eclipses count their syzygies from this epoch: principal
// phase n lies near new_moon_2000_jde + synodic_month n / 4.
inline constexpr long double synodic_month = 29.530588861L;
inline constexpr long double new_moon_2000_jde = 2451550.09766L;

// The Sun's correction in longitude from VSOP87's dynamical frame to FK5,
// -0.09033" (Meeus 32.3, and again in the short form of 25.9), and the
// annual aberration of the Sun at 1 au, 20.4898" (Meeus 25.10), in degrees.
inline constexpr long double fk5_longitude_correction = -0.09033L / 3600;
inline constexpr long double sun_aberration_at_1_au = 20.4898L / 3600;

// The month of moon_age (moon.h): the age is the elongation as a share of
// 29.530589 days.
inline constexpr long double moon_age_month = 29.530589L;

// Kilometres per au, the factor by which sun_position turns VSOP87's R into
// km and the eclipses turn km back into au: 1.7 km short of the IAU's
// 149,597,870.7 km, kept because the reference figures of the Sun's distance
// (tests/test_moon.cpp) were made with it.
inline constexpr long double km_per_au = 149597869;

// The Moon's mean elongation D (Meeus 47.2) and mean argument of latitude F
// (Meeus 47.5), degrees, not reduced, T in Julian centuries of TT from
// J2000.0.
inline constexpr long double moon_mean_elongation(long double T) {
    return 297.8502042L + T * (445267.1115168L + T * (-0.00163L + T * (1.0L / 545868 - T / 113065000)));
}
inline constexpr long double moon_argument_of_latitude(long double T) {
    return 93.2720993L + T * (483202.0175273L + T * (-0.0034029L + T * (-1.0L / 3526000 + T / 863310000)));
}

// The Sun's centre at sunrise and sunset, degrees of geometric altitude: the
// upper limb on the horizon with the standard 34' of refraction, 16' of
// semi-diameter above the centre (the almanacs' sunrise and sunset, as in
// the Explanatory Supplement to the Astronomical Almanac).  "In daylight" is
// above it.  sun_events forms the same -50' as 34' + 16' (sky.cpp), which
// rounds one bit apart; its instants are kept as they are.
inline constexpr long double sun_daylight_altitude = -50.0L / 60;

}  // namespace quendar
