// A place on the Earth's surface, as the functions that see the sky from one
// take it (moonrise and moonset, the local circumstances of eclipses).
#pragma once

namespace quendar {

struct GeoPlace {
    long double latitude;   // degrees, geodetic, north positive, -90..90
    long double longitude;  // degrees, east positive
};

}  // namespace quendar
