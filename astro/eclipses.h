// Eclipses of the Sun and the Moon, and the Moon's perigees and apogees, from
// the library's own Sun (sun_position, VSOP87D) and Moon (moon_position, the
// main terms of ELP-2000/82), in the conventions of the eclipse catalogues
// (Meeus, Astronomical Algorithms, ch. 50 and 54; the Explanatory Supplement
// to the Astronomical Almanac, ch. on eclipses).
//
// Instants are TDateTime values in Terrestrial Time (TT, the catalogues'
// TD), like those of principal_phases; UT = TT - delta_t gives the clock.
// The computed instants are the roots of this library's Sun and Moon to well
// under a second; the theories themselves are good to about half a minute
// for eclipses and to several minutes for apsides (see README).
//
// Every function raises EConvertError, with a German message, for an instant
// outside the years 1 to 9999 (TDateTime -693593 up to, not including,
// 2958466; `to` may be 2958466 itself), a NaN or an infinity, for to < from,
// and (solar_eclipses_at) for a latitude outside -90..90 or a NaN or infinite
// coordinate.  from == to gives nothing.  An event belongs to the range when
// its greatest eclipse, maximum or apsis lies in [from, to), however the range
// is split.
#pragma once

#include <optional>
#include <vector>

#include "datetime.h"
#include "geoplace.h"

namespace quendar {

// --- Lunar eclipses -----------------------------------------------------------

enum class LunarEclipseKind { Penumbral = 0, Partial = 1, Total = 2 };

// A lunar eclipse as seen from the centre of the Earth; it looks the same from
// everywhere the Moon is above the horizon, so the instants are worldwide
// (the Moon's altitude at a place is moon_rises_and_sets' business).
struct LunarEclipse {
    LunarEclipseKind kind;
    TDateTime greatest;                        // the Moon closest to the axis of the Earth's shadow
    TDateTime penumbral_begin, penumbral_end;  // first and last contact with the penumbra
    std::optional<TDateTime> partial_begin, partial_end;  // with the umbra; none for a penumbral eclipse
    std::optional<TDateTime> total_begin, total_end;      // inside the umbra; only for a total eclipse
    long double penumbral_magnitude;  // at greatest eclipse, in units of the Moon's diameter
    long double umbral_magnitude;     // negative for a penumbral eclipse, as catalogues give it
};

// Every lunar eclipse whose greatest eclipse lies in [from, to), in time order.
//
// The shadow is the almanacs' (Chauvenet's): the angular radii of umbra and
// penumbra at the Moon's distance are
//     1.02 (0.998340 pi_moon - s_sun + pi_sun)  and  1.02 (0.998340 pi_moon + s_sun + pi_sun),
// pi_moon the Moon's equatorial horizontal parallax, s_sun = 959.63"/r and
// pi_sun = 8.794"/r the Sun's semi-diameter and parallax at r au; 0.998340
// takes the Earth's flattening into account and 1.02 its atmosphere.  The
// Moon's radius is 0.272488 equatorial Earth radii.  The Moon's distance from
// the shadow's axis is the angle between its apparent geocentric place and
// the point opposite the Sun's apparent place.  Magnitudes are the parts of
// the Moon's diameter inside umbra and penumbra at greatest eclipse: the
// umbral magnitude is negative for a penumbral eclipse, the penumbral one
// exceeds 1 for every total eclipse.  (Danjon's enlargement, which some
// sources use, gives penumbral magnitudes about 0.025 smaller and umbral
// ones about 0.005 smaller.)
std::vector<LunarEclipse> lunar_eclipses(TDateTime from, TDateTime to);

// --- Solar eclipses -----------------------------------------------------------

enum class SolarEclipseKind { Partial = 0, Annular = 1, Total = 2, Hybrid = 3 };

// A solar eclipse on the Earth as a whole.
struct SolarEclipse {
    SolarEclipseKind kind;
    TDateTime greatest;      // the axis of the Moon's shadow closest to the Earth's centre
    long double gamma;       // that least distance in equatorial Earth radii, positive north
    long double magnitude;   // at the point of greatest eclipse
    GeoPlace greatest_at;    // that point
};

// Every solar eclipse whose greatest eclipse lies in [from, to), in time order.
//
// The Moon's shadow is the cone tangent to the Sun (959.63" at 1 au) and the
// Moon (0.272488 equatorial Earth radii for the penumbra, 0.272281 for the
// umbra, as the catalogues take them); the Earth is the ellipsoid of
// horizon.h.  gamma is the distance of the shadow's axis from the Earth's
// centre in the plane through the centre perpendicular to the axis (the
// fundamental plane of Bessel's method), signed by the side of the equator's
// plane on which the axis passes.
//
// greatest_at is where the axis meets the Earth at greatest eclipse; when it
// misses the Earth, the point of the Earth nearest to it, where the Sun
// stands on the horizon.  magnitude is the eclipse seen from there: the
// ratio of the Moon's apparent diameter to the Sun's for a central eclipse
// (above 1 for total, below for annular), the part of the Sun's diameter
// covered otherwise, as the catalogues give it also for a non-central total
// or annular eclipse (above 1 when the umbra covers that point).
//
// kind: Total or Annular when the umbra or the antumbra touches the Earth
// (also when the axis itself misses, the catalogues' "non-central" eclipses);
// Hybrid when the central line is total along one part of it and annular
// along another (the surface is nearer the Moon at mid-track than at its
// ends); Partial when only the penumbra touches the Earth.
std::vector<SolarEclipse> solar_eclipses(TDateTime from, TDateTime to);

// A solar eclipse as seen from one place on the ground (height 0).
struct LocalSolarEclipse {
    SolarEclipseKind kind;   // Partial, Annular or Total, as seen there
    TDateTime begin, greatest, end;                       // first contact, maximum, last contact
    std::optional<TDateTime> central_begin, central_end;  // second and third contact, if annular or total there
    long double magnitude;    // fraction of the Sun's diameter covered at maximum
    long double obscuration;  // fraction of the Sun's disc (area) covered at maximum
    long double sun_altitude_begin, sun_altitude_greatest, sun_altitude_end;  // degrees, topocentric, no refraction
};

// Every solar eclipse seen at `place` whose maximum lies in [from, to), with
// the Sun above the horizon there for some part of it; contacts outside
// daylight are still given, with the Sun's altitude at them.
//
// The place lies on the ellipsoid at height 0; Sun and Moon are topocentric
// (horizon.h), the Moon's radius 0.272488 Earth radii for the first and last
// contacts and the partial magnitude, 0.272281 for the second and third
// contacts.  The contacts are the instants at which the discs touch, the
// maximum the instant of their least distance.  magnitude is the catalogues'
// eclipse magnitude: the part of the Sun's diameter covered, and during an
// annular or total phase the ratio of the apparent diameters (below or above
// 1); obscuration the part of the Sun's area covered (1 when total).
//
// "Above the horizon" is the almanacs' daylight: the Sun's centre higher than
// -50' geometric altitude (its upper limb above the horizon with the
// standard 34' of refraction).  The altitudes given are geometric, without
// refraction, of the Sun's centre: an eclipse at sunrise or sunset has
// begin or end altitudes below zero.  Any finite longitude is taken modulo 360.
std::vector<LocalSolarEclipse> solar_eclipses_at(const GeoPlace& place, TDateTime from, TDateTime to);

// --- Perigee and apogee ---------------------------------------------------------

enum class Apsis { Perigee = 0, Apogee = 1 };

// An apsis: its kind, its instant (TT) and the Moon's geocentric distance
// then, centre to centre, in km.
struct LunarApsis {
    Apsis kind;
    TDateTime instant;
    long double distance_km;
};

// Every least and greatest geocentric distance of the Moon in [from, to): the
// extrema of moon_position's distance, one perigee and one apogee in each
// anomalistic month (27.55 days), in time order.  These are the extrema of
// the theory's main terms: against a full ephemeris (DE431) they lie within
// about 11 minutes and 9 km (the distance near an apsis changes so slowly
// that small terms left out of the series move its instant by minutes).
std::vector<LunarApsis> lunar_apsides(TDateTime from, TDateTime to);

}  // namespace quendar
