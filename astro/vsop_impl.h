// Template part of vsop.h.
#pragma once

#include "angles.h"

namespace quendar {

template <class Body>
void planet_heliocentric(TDateTime t, long double& L, long double& B, long double& R) {
    // The body lives only for this call; leaving by an exception releases it too.
    Body body;
    body.set_instant(t);
    R = body.radius_vector();
    long double lon = body.heliocentric_longitude();
    long double lat = body.heliocentric_latitude();
    body.reduce_to_fk5(lon, lat);
    L = normalize_360(radians_to_degrees(lon));
    B = radians_to_degrees(lat);
}

}  // namespace quendar
