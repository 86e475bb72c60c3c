// Julian Day, nutation, the apparent positions of the Sun and the Moon, and
// the age of the Moon (Meeus, Astronomical Algorithms, ch. 7, 22, 25, 47, 49).
//
// Instants are TDateTime values taken as they are: no time zone and no
// Delta T correction.  All arithmetic is in 80-bit extended precision and all
// angles are in degrees.
#pragma once

#include "datetime.h"

namespace quendar {

// Julian Day of TDateTime 0 (1899-12-30 00:00).
extern const long double jd_offset;

// JD = 2415018.5 + t, formed in extended precision (exact for |t| >= 1024).
long double datetime_to_jd(TDateTime t);

// A geocentric position.  Angles in degrees, distance in kilometres.
struct SkyPosition {
    long double longitude;        // ecliptic; apparent, in [0, 360], once ecliptic_to_equatorial has run
    long double latitude;         // ecliptic, positive to the north
    long double distance;         // centre of the Earth to centre of the body, km
    long double right_ascension;  // degrees, in [-180, 180]
    long double declination;      // degrees, in [-90, 90]
};

// Nutation in longitude and true obliquity of the ecliptic, degrees, from the
// first 31 terms of the IAU 1980 theory (Meeus table 22.A, eq. 22.2).
void nutation_and_obliquity(long double& nutation_longitude, long double& true_obliquity,
                            TDateTime instant);

// Adds the nutation in longitude to position.longitude (reduced to one turn)
// and sets right ascension and declination from it (Meeus 13.3, 13.4).  Not
// idempotent: every call adds the nutation again.
void ecliptic_to_equatorial(SkyPosition& position, TDateTime instant);

// Apparent geocentric position of the Sun from the VSOP87D Earth (Meeus ch. 25,
// "higher accuracy").
void sun_position(SkyPosition& position, TDateTime instant);

// Apparent geocentric position of the Moon from the main terms of ELP-2000/82
// (Meeus ch. 47, tables 47.A and 47.B).
void moon_position(SkyPosition& position, TDateTime instant);

// Age of the Moon in days: the elongation of the Moon from the Sun scaled to
// the mean synodic month of 29.530589 days; in [0, 29.530589].
long double moon_age(TDateTime instant);

// moon_age(instant) estimated at about a tenth of its cost, with a bound: the
// age lies within bound of age on the circle of 29.530589 days (an estimate
// near 0 may stand for an age near 29.53).  The Moon is moon_age's; the Sun
// is the longitude of the VSOP87D terms above 1e-7 rad with the aberration
// at 1 au.  bound is about 5e-5 days in this century and 3e-3 days at the
// year 9999: enough to tell most days' pictures without moon_age.
struct AgeEstimate {
    long double age, bound;
};
AgeEstimate moon_age_estimate(TDateTime instant);

}  // namespace quendar
