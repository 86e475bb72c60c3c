#include "apparent_track.h"

#include "horizon.h"
#include "moon.h"
#include "moon_internal.h"

namespace quendar::detail {

ApparentSample moon_sample(TDateTime tt) {
    SkyPosition moon;
    long double nutation_longitude, true_obliquity;
    moon_position_by_recurrence(moon, nutation_longitude, true_obliquity, tt);
    return {moon.right_ascension, moon.declination, moon.distance, delta_t_days_at(tt),
            equation_of_the_equinoxes(nutation_longitude, true_obliquity)};
}

ApparentSample sun_sample(TDateTime tt) {
    SkyPosition sun;
    sun_position_fast(sun, tt);
    return {sun.right_ascension, sun.declination, sun.distance, delta_t_days_at(tt), equation_of_the_equinoxes(tt)};
}

}  // namespace quendar::detail
