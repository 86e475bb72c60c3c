// The Sun and the Moon around one syzygy, the walk over the syzygies that
// may bring an eclipse, and the constants and helpers that the lunar, solar
// and local eclipse files share.  Internal to the eclipse files.
//
// SyzygyTrack(centre)      centre: TT, TDateTime (days), an estimated new or
//                          full moon (Meeus ch. 49).  The Moon is evaluated 7
//                          times, 0.1 day apart (moon_position by recurrence,
//                          with the nutation), the Sun 3 times, 0.3 day
//                          apart; at(t) interpolates their apparent
//                          geocentric equatorial vectors (equatorial Earth
//                          radii) and the equation of the equinoxes
//                          (degrees) by Lagrange's polynomials, to about
//                          1e-8 degree within +-0.3 day of the centre.
//                          delta_t_days() is Delta T (days) at the centre,
//                          for the sidereal time.
// eclipse_seasons(from, to, quarter, margin)
//                          from, to: TT, TDateTime; quarter 0 (new moon) or
//                          2 (full moon); margin: days.  The estimated
//                          instants (TT) of those syzygies within margin of
//                          [from, to) whose Moon is near enough to a node.
// contact(f, t0, f0, direction, step, limit)
//                          long double TT instants (days): the root of f
//                          beside t0 (f(t0) = f0 < 0) towards direction
//                          (+1 later, -1 earlier), by steps of `step` days
//                          no further than `limit`, then regula falsi, to
//                          time_tolerance.  EInvalidOp when f stays negative.
//
// Reference: Meeus, Astronomical Algorithms, ch. 49 (the phases) and ch. 54
// (the test on F); the Explanatory Supplement to the Astronomical Almanac,
// ch. on eclipses, for the constants.
//
// Notes: everything depends on a syzygy's number alone, so a range split
// anywhere gives the same events.  The interpolation is the reason for the
// track: a contact or a maximum costs dozens of evaluations, each of which
// would otherwise be a sum of the whole series.
#pragma once

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "angles.h"
#include "apparent_track.h"
#include "constants.h"
#include "datetime.h"
#include "eclipses/vectors.h"
#include "fpmath.h"
#include "horizon.h"
#include "moon.h"
#include "moon_internal.h"
#include "search.h"

namespace quendar::detail {

constexpr long double arcsecond = pi_x / (180 * 3600);  // radians
// The Moon's radius in equatorial Earth radii: for the penumbra, the first and
// last contacts and the lunar eclipses; and for the umbra of solar eclipses.
constexpr long double k_penumbra = 0.272488L;
constexpr long double k_umbra = 0.272281L;
// The Sun's semi-diameter at 1 au, radians.
constexpr long double sun_semi_diameter_au = 959.63L * arcsecond;
// The Sun's radius in equatorial Earth radii, from its semi-diameter at 1 au.
inline const long double sun_radius = sun_semi_diameter_au * km_per_au / earth_equatorial_radius_km;

constexpr long double time_tolerance = 1e-9L;  // days, 0.1 ms

// The apparent geocentric places of Sun and Moon as vectors in equatorial
// Earth radii, and the equation of the equinoxes (degrees), at one instant.
struct Bodies {
    Vec moon, sun;
    long double equation_of_equinoxes;
};

// Sun and Moon within 0.3 day of a syzygy, interpolated.
class SyzygyTrack {
public:
    static constexpr int moon_nodes = 7;
    static constexpr long double moon_step = 0.1L;  // days
    static constexpr long double sun_step = 0.3L;   // days, nodes at -1, 0, 1 steps
    static constexpr long double half_width = 0.3L;

    explicit SyzygyTrack(long double centre) : centre_(centre), delta_t_days_(delta_t_days_at(static_cast<TDateTime>(centre))) {
        for (int j = 0; j < moon_nodes; ++j) {
            SkyPosition moon;
            long double nutation_longitude, true_obliquity;
            const TDateTime t = static_cast<TDateTime>(centre + (j - 3) * moon_step);
            detail::moon_position_by_recurrence(moon, nutation_longitude, true_obliquity, t);
            moon_[j] = equatorial_vector(moon.right_ascension, moon.declination,
                                         moon.distance / earth_equatorial_radius_km);
            equinoxes_[j] = equation_of_the_equinoxes(nutation_longitude, true_obliquity);
        }
        for (int j = 0; j < 3; ++j) {
            SkyPosition sun;
            sun_position(sun, static_cast<TDateTime>(centre + (j - 1) * sun_step));
            sun_[j] = equatorial_vector(sun.right_ascension, sun.declination, sun.distance / earth_equatorial_radius_km);
        }
    }

    long double centre() const { return centre_; }
    long double begin() const { return centre_ - half_width; }
    long double end() const { return centre_ + half_width; }
    long double delta_t_days() const { return delta_t_days_; }

    Bodies at(long double t) const {
        // Lagrange's weights for the nodes -3 .. 3 (Moon) and -1 .. 1 (Sun).
        const long double p = (t - centre_) / moon_step;
        long double w[moon_nodes];
        for (int j = 0; j < moon_nodes; ++j) {
            long double product = 1;
            for (int i = 0; i < moon_nodes; ++i)
                if (i != j) product = product * (p - (i - 3)) / (j - i);
            w[j] = product;
        }
        Bodies b{{0, 0, 0}, {0, 0, 0}, 0};
        for (int j = 0; j < moon_nodes; ++j) {
            b.moon = b.moon + w[j] * moon_[j];
            b.equation_of_equinoxes = b.equation_of_equinoxes + w[j] * equinoxes_[j];
        }
        const long double q = (t - centre_) / sun_step;
        b.sun = (q * (q - 1) / 2) * sun_[0] + (1 - q * q) * sun_[1] + (q * (q + 1) / 2) * sun_[2];
        return b;
    }

private:
    long double centre_, delta_t_days_;
    Vec moon_[moon_nodes];
    long double equinoxes_[moon_nodes];
    Vec sun_[3];
};

// The estimated instants (TT) of the new moons (quarter 0) or full moons
// (quarter 2) within `margin` days of [from, to) that may bring an eclipse.
std::vector<long double> eclipse_seasons(TDateTime from, TDateTime to, int quarter, long double margin);

// Margin around [from, to) for the syzygies: every maximum, even a local one
// that the parallax moves by a few hours, lies within the track's 0.3 day.
constexpr long double season_margin = SyzygyTrack::half_width + 0.05L;

inline bool in_range(long double t, TDateTime from, TDateTime to) {
    const TDateTime instant = static_cast<TDateTime>(t);
    return instant >= from && instant < to;
}

[[noreturn]] void no_contact(const char* what, long double t);

// The root of f on the side of t0 (where f < 0) towards `direction` (+1
// later, -1 earlier), within the track: root_outwards of search.h, and
// EInvalidOp if f stays negative up to `limit`.
template <class F>
long double contact(F f, long double t0, long double f0, int direction, long double step, long double limit) {
    const std::optional<long double> root = root_outwards(f, t0, f0, direction, step, limit, time_tolerance);
    if (!root) no_contact("Finsternis", t0);
    return *root;
}

}  // namespace quendar::detail
