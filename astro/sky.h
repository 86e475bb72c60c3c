// Where the Moon and the Sun stand in the sky of a place, and the Moon's
// events that an observer plans by: its transits of the meridian, the Sun's
// rise, set and twilights, the Moon's tropical sign, the turning points of
// its declination and its constellation.
//
// Time scales: every TDateTime here is Terrestrial Time (TT), like the
// instants of principal_phases; the sidereal time behind the horizon is that
// of UT = TT - delta_t (horizon.h).  Places as in riseset.h: geodetic
// latitude and longitude on the ellipsoid, at sea level.  Angles in degrees.
//
// EConvertError, with a German message, for a latitude outside -90..90, a NaN
// or infinite coordinate, an instant outside the years 1 to 9999 (`to` may be
// 10000-01-01, the end of the range) and to < from; from == to gives nothing.
// Near the poles a day may have no rise, set, dawn or dusk, and the Sun or the
// Moon may stay up or down for days; a transit happens every day.
#pragma once

#include <string>
#include <vector>

#include "datetime.h"
#include "geoplace.h"

namespace quendar {

// A body seen from the place: the direction of its centre over the horizon
// of the geodetic vertical and its distance.  Apparent places (moon_position,
// sun_position, with nutation and aberration) made topocentric on the
// ellipsoid (Meeus ch. 11 and 40, the Sun's parallax of 8.8" included) at the
// apparent sidereal time of UT = TT - delta_t (Meeus ch. 12).  Degrees and km.
struct HorizontalPosition {
    long double altitude;     // topocentric, of the centre, without refraction
    long double azimuth;      // from north through east, [0, 360)
    long double distance_km;  // from the place
};
// Both at the instant tt (TT), uninterpolated: the Moon from the main terms
// of ELP-2000/82 by angle addition (moon_internal.h, within 1e-12 degree of
// moon_position), the Sun from the complete VSOP87D Earth.  What the theories
// allow against DE431 is in the README (the Moon about 10", the Sun under 1").
HorizontalPosition moon_horizontal(const GeoPlace& place, TDateTime tt);
HorizontalPosition sun_horizontal(const GeoPlace& place, TDateTime tt);

// The Moon's and the Sun's horizontal positions at `count` instants equally spaced from `from` to `to`, both
// included (count >= 2), as a view of the day plots them: interpolated between exact positions a few hours
// apart, within 1" of moon_horizontal and sun_horizontal.  Errors as above; from == to is allowed here and
// gives `count` copies of one instant.  The geocentric places are interpolated (the Moon's every 6 hours, the
// Sun's every day, by cubics through four of them); the Earth's turn is computed exactly at every instant.
// EConvertError also for count < 2.
struct SkyTrackPoint {
    TDateTime instant;
    HorizontalPosition moon;
    HorizontalPosition sun;
};
std::vector<SkyTrackPoint> sky_track(const GeoPlace& place, TDateTime from, TDateTime to, int count);

// The standard refraction for a true altitude (Saemundsson, Meeus 16.4, 1010 hPa and 10 °C), degrees; the
// apparent altitude is altitude + refraction(altitude). Defined for altitudes from -2 degrees up; 0 below.
// With Meeus's correction of +0.0019279' that makes it 0 at 90 degrees (and never negative); 34.4' at the
// almanacs' horizon (true altitude -0.575), 44.5' at -2 degrees and then a step to 0: the standard
// atmosphere says nothing about a body further below the horizon.  A NaN gives a NaN.
long double refraction(long double true_altitude);

enum class Culmination { Upper = 0, Lower = 1 };
// The Moon on the place's meridian: topocentric hour angle 0 (upper) or 180 (lower), with its altitude there
// (as in moon_horizontal). Every one with from <= instant < to, in time order.  The observer lies in the
// meridian's plane, so the topocentric and the geocentric transit are one instant; the upper one is the
// Moon's highest point of the day only to within minutes (the Moon's motion in declination).  Roots of the
// interpolated Moon of moonrise and moonset, to the last bit of the TDateTime; upper and lower alternate,
// about 12.4 hours apart, at every latitude, the poles included (where the meridian is the longitude's).
struct MoonTransit {
    Culmination kind;
    TDateTime instant;
    long double altitude;
};
std::vector<MoonTransit> moon_transits(const GeoPlace& place, TDateTime from, TDateTime to);

enum class SunCrossing {
    Rise = 0,
    Set = 1,
    CivilDawn = 2,
    CivilDusk = 3,
    NauticalDawn = 4,
    NauticalDusk = 5,
    AstronomicalDawn = 6,
    AstronomicalDusk = 7
};
// Sunrise and sunset: the upper limb on the horizon with 34' of refraction (the centre at -50', the almanac's
// definition); dawn and dusk: the centre at -6, -12 and -18 degrees, rising through it or sinking. In time order.
// Every one with from <= instant < to, topocentric altitude of the geodetic vertical, to the last bit of the
// TDateTime; near the poles a kind may be missing for days or months (the midnight sun: none at all).
struct SunEvent {
    SunCrossing crossing;
    TDateTime instant;
};
std::vector<SunEvent> sun_events(const GeoPlace& place, TDateTime from, TDateTime to);

// Where the Moon's lit side faces in the sky of the place: the angle of the midpoint of its bright limb from the
// direction to the zenith, in the sense of position angles, [0, 360): 0 lit from above, 90 from the left, 180 from
// below, 270 from the right, for an observer facing the Moon. It is the position angle of the bright limb
// (Meeus 48.5, from the topocentric Moon) less the parallactic angle (Meeus 14.1).  At tt (TT), uninterpolated;
// the Sun geocentric.  The midpoint of the bright limb faces the Sun along the great circle through both, so
// near new and full moon, with the Sun almost behind or opposite the Moon, the angle swings fast.
long double moon_bright_limb_zenith_angle(const GeoPlace& place, TDateTime tt);

// The Moon's tropical sign: its apparent geocentric ecliptic longitude of date in 30-degree parts, 0 = Aries
// (0..30 degrees) to 11 = Pisces. Every entry into a sign with from <= instant < to, in time order.
// The geocentric Moon never runs backwards, so the signs follow each other, one every 2 to 2.5 days; the
// instant is the first TDateTime at which the longitude has reached the sign's first degree.
struct SignEntry {
    int sign;
    TDateTime instant;
};
std::vector<SignEntry> moon_sign_entries(TDateTime from, TDateTime to);

// The turning points of the Moon's apparent geocentric declination: from a southern turn to the next northern
// one the Moon rises ("aufsteigend"), then sinks ("absteigend"). In time order.  Every one with
// from <= instant < to, northern and southern alternating about 13.66 days apart, with the declination there
// (degrees).  A turn is flat: its instant is good to about a minute, its declination to a few arc seconds.
struct DeclinationTurn {
    bool northern;
    TDateTime instant;
    long double declination;
};
std::vector<DeclinationTurn> moon_declination_turns(TDateTime from, TDateTime to);

// The constellation of the Moon's apparent geocentric place at tt, by the IAU boundaries (Delporte 1930, as
// Roman 1987 tabulates them for B1875.0), as its three-letter IAU abbreviation ("Tau").  The apparent place
// of date is precessed to B1875.0 (Meeus 21.2 to 21.4, the rigorous method) and looked up by Roman's rule,
// the first row of his table that holds it; nutation and aberration stay in it (under 20"), which moves a
// boundary crossing by under a minute.
std::string moon_constellation(TDateTime tt);

}  // namespace quendar
