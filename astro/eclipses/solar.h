// Solar eclipses on the Earth as a whole, and the discs of Sun and Moon seen
// from one point, which the local eclipses share.  Internal to the eclipse
// files.
//
// discs_seen(b, p)         b: the bodies of SyzygyTrack::at (TT instant);
//                          p: a geocentric point, equatorial Earth radii.
//                          The angular distance of the centres and the
//                          semi-diameters (radians) seen from p.
// eclipse_magnitude, obscuration, central_phase  of such discs: the
//                          catalogues' magnitude (diameters), the part of
//                          the Sun's area covered, and whether the Moon's
//                          umbral disc lies wholly inside the Sun's or
//                          covers it.
// solar_eclipse_near(track)  the global circumstances at the new moon of the
//                          track (instants TT), and whether the penumbra may
//                          touch the Earth at all (for the local search).
//
// Reference: the Explanatory Supplement to the Astronomical Almanac (1992),
// ch. 8 (Bessel's fundamental plane, gamma); Meeus, Astronomical Algorithms,
// ch. 54; the catalogues' k = 0.272488 (penumbra) and 0.272281 (umbra).
#pragma once

#include <optional>

#include "eclipses.h"
#include "eclipses/track.h"

namespace quendar::detail {

// Sun and Moon seen from the point p (equatorial Earth radii, geocentric).
struct DiscsSeen {
    long double distance;  // between the centres, radians
    long double sun;       // the Sun's semi-diameter
    long double moon_penumbral, moon_umbral;  // the Moon's, with k_penumbra and k_umbra
};

DiscsSeen discs_seen(const Bodies& b, Vec p);

// The catalogues' magnitude: the ratio of the apparent diameters during an
// annular or total phase, else the part of the Sun's diameter covered.
bool central_phase(const DiscsSeen& d);
long double eclipse_magnitude(const DiscsSeen& d);
// The part of the Sun's diameter covered, whatever the phase.
long double diameter_covered(const DiscsSeen& d);

// The part of the Sun's disc covered (planar discs).
long double obscuration(const DiscsSeen& d);

// The global circumstances; also the least distance of the axis, for the
// local search.
struct SolarSearch {
    std::optional<SolarEclipse> eclipse;
    bool penumbra_may_touch;  // a generous test for the local search
};

SolarSearch solar_eclipse_near(const SyzygyTrack& track);

}  // namespace quendar::detail
