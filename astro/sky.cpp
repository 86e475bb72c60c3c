// The Moon and the Sun in the sky of a place, built on the observer and the
// topocentric vector of horizon.h, the Moon and the Sun interpolated on the
// grids of apparent_track.h, and the one search of search.h:
//
//   transits      roots of sin H', H' the Moon's topocentric hour angle
//                 (rising through 0: upper, falling through 180: lower);
//   sun events    roots of sin h - sin h0 for the Sun's topocentric altitude h
//                 and h0 = -50', -6, -12 and -18 degrees;
//   sign entries  roots of sin(6 lambda), lambda the Moon's apparent
//                 longitude of date (zero at every multiple of 30 degrees);
//   turns         extrema of the Moon's apparent declination.
#include "sky.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <string>

#include "angles.h"
#include "apparent_track.h"
#include "fpmath.h"
#include "horizon.h"
#include "instant_range.h"
#include "moon.h"
#include "moon_internal.h"
#include "search.h"
#include "sky_internal.h"

namespace quendar {

namespace {

using detail::ApparentSample;

// A body seen from the place: its topocentric vector in the meridian frame
// and the local apparent sidereal time.
struct Seen {
    MeridianVector v;
    long double local_sidereal_time;  // degrees
};

Seen seen(const Observer& observer, TDateTime tt, const ApparentSample& body) {
    const long double jd_ut = datetime_to_jd(tt) - body.delta_t_days;
    const long double local = apparent_sidereal_time(jd_ut, body.equation_of_equinoxes) + observer.longitude;
    const long double hour_angle = local - body.right_ascension;
    const long double sin_parallax = earth_equatorial_radius_km / body.distance;
    return {topocentric_vector(observer, hour_angle, body.declination, sin_parallax), local};
}

// A body's direction in the frame of the place's horizon, in units of its
// geocentric distance, and its topocentric distance.
struct Local {
    long double east, north, up;
    long double distance_km;
};

Local local(const Observer& observer, TDateTime tt, const ApparentSample& body) {
    const MeridianVector v = seen(observer, tt, body).v;
    // The geodetic zenith, the north point and the east point of the horizon
    // in the meridian frame (y points west).
    const long double r = sqrt_x(v.x * v.x + v.y * v.y + v.z * v.z);
    return {-v.y, observer.cos_latitude * v.z - observer.sin_latitude * v.x,
            observer.cos_latitude * v.x + observer.sin_latitude * v.z, r * body.distance};
}

HorizontalPosition horizontal(const Local& l) {
    const long double level = sqrt_x(l.north * l.north + l.east * l.east);
    long double azimuth = atan2_deg(l.east, l.north);
    if (azimuth < 0) azimuth = azimuth + 360;
    if (azimuth >= 360) azimuth = 0;
    return {atan2_deg(l.up, level), azimuth, l.distance_km};
}

HorizontalPosition horizontal(const Observer& observer, TDateTime tt, const ApparentSample& body) {
    return horizontal(local(observer, tt, body));
}

// A Local in double precision, for the interpolated track: 1e-16 of a
// radian is far below its 0.1", and double arithmetic, the C library's atan2
// among it, is several times faster than extended.
struct TrackLocal {
    double east, north, up, distance_km;
};

HorizontalPosition track_horizontal(const TrackLocal& l) {
    const double degrees = 180 / 3.14159265358979323846;
    double azimuth = std::atan2(l.east, l.north) * degrees;
    if (azimuth < 0) azimuth += 360;
    if (azimuth >= 360) azimuth = 0;
    const double altitude = std::atan2(l.up, std::sqrt(l.north * l.north + l.east * l.east)) * degrees;
    return {altitude, azimuth, l.distance_km};
}

TrackLocal track_local(const Observer& observer, TDateTime tt, const ApparentSample& body) {
    const Local l = local(observer, tt, body);
    return {static_cast<double>(l.east), static_cast<double>(l.north), static_cast<double>(l.up),
            static_cast<double>(l.distance_km)};
}

// sky_track's nodes: the directions of the horizon's frame turn with the
// Earth, once a day, and a cubic through four of them 10 minutes apart
// follows them to 0.02".
constexpr long double track_node_step = 1.0L / 144;

// The Sun's thresholds of sun_events: the centre's altitude in degrees, and
// the crossings rising and sinking through it.
struct SunThreshold {
    long double altitude;
    SunCrossing rising, sinking;
};
constexpr SunThreshold sun_thresholds[] = {
    // The upper limb on the horizon with 34' of refraction: the centre a
    // semi-diameter of 16' lower.
    {-(horizon_refraction + 16.0L / 60), SunCrossing::Rise, SunCrossing::Set},
    {-6, SunCrossing::CivilDawn, SunCrossing::CivilDusk},
    {-12, SunCrossing::NauticalDawn, SunCrossing::NauticalDusk},
    {-18, SunCrossing::AstronomicalDawn, SunCrossing::AstronomicalDusk},
};

// The search's bounds, in radians per day of the sines searched: the hour
// angle turns at most 6.30 rad/day (the Earth's rotation); a sine of an
// altitude changes at most by that times cos(latitude) plus the body's own
// motion in declination (the Sun's 0.007 rad/day), its second derivative at
// most by 6.3^2 cos(latitude) plus small terms; the Moon's topocentric hour
// angle runs at most 2 % faster than the geocentric one (parallax); the
// Moon's longitude grows by at most 15.4 degrees a day, six times that in
// sin(6 lambda).  All with margin.
detail::ScanBounds sun_bounds(const GeoPlace& place) {
    const long double cos_latitude = std::fabs(cos_deg(place.latitude));
    return {6.35L * cos_latitude + 0.05L, 42 * cos_latitude + 0.2L, 1.0L / 72, 1};
}
constexpr detail::ScanBounds transit_bounds{6.6L, 0, 1.0L / 72, 1};
constexpr detail::ScanBounds sign_bounds{6 * 16.5L * pi_x / 180, 0, 1.0L / 24, 1};

// The declination's turns are about 13.6 days apart; sampled once a day,
// each lies alone in a bracket of three samples.
constexpr long double declination_step = 1;

void check_place_and_range(const GeoPlace& place, TDateTime from, TDateTime to) {
    check_place(place);
    check_range(from, to);
}

long double moon_declination_exact(TDateTime tt) {
    SkyPosition moon;
    long double nutation_longitude, true_obliquity;
    detail::moon_position_by_recurrence(moon, nutation_longitude, true_obliquity, tt);
    return moon.declination;
}

struct BoundaryRow {
    long double ra_low, ra_high, dec_low;
    const char* name;
};
constexpr BoundaryRow constellation_boundaries[] = {
#include "constellation_boundaries.inc"
};

}  // namespace

HorizontalPosition moon_horizontal(const GeoPlace& place, TDateTime tt) {
    check_place(place);
    check_instant(tt, "Zeitpunkt");
    return horizontal(observer_at(place), tt, detail::moon_sample(tt));
}

HorizontalPosition sun_horizontal(const GeoPlace& place, TDateTime tt) {
    check_place(place);
    check_instant(tt, "Zeitpunkt");
    return horizontal(observer_at(place), tt, detail::sun_sample(tt));
}

std::vector<SkyTrackPoint> sky_track(const GeoPlace& place, TDateTime from, TDateTime to, int count) {
    check_place_and_range(place, from, to);
    if (count < 2) throw EConvertError("Zu wenige Punkte für den Lauf am Himmel: " + std::to_string(count));
    const Observer observer = observer_at(place);
    detail::MoonTrack moon;
    detail::SunTrack sun;
    std::vector<SkyTrackPoint> track;
    track.reserve(static_cast<std::size_t>(count));
    const long double span = static_cast<long double>(to) - from;
    const auto instant = [&](int i) {
        return i == count - 1 ? to : std::min(to, static_cast<TDateTime>(from + span * i / (count - 1)));
    };
    const long double intervals = std::ceil(span / track_node_step);
    if (span == 0 || count <= intervals + 4) {
        for (int i = 0; i < count; ++i) {
            const TDateTime t = instant(i);
            track.push_back({t, horizontal(observer, t, moon.at(t)), horizontal(observer, t, sun.at(t))});
        }
        return track;
    }
    // Nodes -1 .. n + 1 at from + j h, and Lagrange's cubic through the four
    // around each point.
    const int n = static_cast<int>(intervals);
    const long double h = span / n;
    std::vector<TrackLocal> moon_nodes, sun_nodes;
    moon_nodes.reserve(static_cast<std::size_t>(n) + 3);
    sun_nodes.reserve(static_cast<std::size_t>(n) + 3);
    for (int j = -1; j <= n + 1; ++j) {
        const TDateTime t = static_cast<TDateTime>(from + j * h);
        moon_nodes.push_back(track_local(observer, t, moon.at(t)));
        sun_nodes.push_back(track_local(observer, t, sun.at(t)));
    }
    const double points_per_node = static_cast<double>(n) / (count - 1);
    for (int i = 0; i < count; ++i) {
        const double u = i * points_per_node;
        const int k = std::clamp(static_cast<int>(u), 0, n - 1);
        const double p = u - k;
        const double w[4] = {
            -p * (p - 1) * (p - 2) / 6,
            (p + 1) * (p - 1) * (p - 2) / 2,
            -(p + 1) * p * (p - 2) / 2,
            (p + 1) * p * (p - 1) / 6,
        };
        const auto at = [&](const std::vector<TrackLocal>& nodes) {
            const TrackLocal* node = &nodes[static_cast<std::size_t>(k)];  // nodes k - 1 .. k + 2
            TrackLocal sum{0, 0, 0, 0};
            for (int j = 0; j < 4; ++j) {
                sum.east += w[j] * node[j].east;
                sum.north += w[j] * node[j].north;
                sum.up += w[j] * node[j].up;
                sum.distance_km += w[j] * node[j].distance_km;
            }
            return track_horizontal(sum);
        };
        track.push_back({instant(i), at(moon_nodes), at(sun_nodes)});
    }
    return track;
}

long double refraction(long double true_altitude) {
    // Meeus 16.4, R in minutes of arc for 1010 hPa and 10 degrees C, with
    // Meeus's +0.0019279' so that R is 0 at 90 degrees (without it, it would
    // be -0.11" there and just under 0 above 89.9).  It is used down to
    // -2 degrees, where it gives 44.5' (the Sun or the Moon just below the
    // horizon seen over a sea); below that there is no standard refraction
    // and the function is 0, a step down from 44.5'.
    if (!(true_altitude >= -2)) return std::isnan(true_altitude) ? true_altitude : 0;
    const long double h = std::min(true_altitude, 90.0L);
    const long double minutes = 1.02L / tan_deg(h + 10.3L / (h + 5.11L)) + 0.0019279L;
    return std::max(minutes, 0.0L) / 60;
}

std::vector<MoonTransit> moon_transits(const GeoPlace& place, TDateTime from, TDateTime to) {
    check_place_and_range(place, from, to);
    std::vector<MoonTransit> transits;
    if (from == to) return transits;
    const Observer observer = observer_at(place);
    detail::MoonTrack moon;
    const auto sin_hour_angle = [&](TDateTime tt) {
        const MeridianVector v = seen(observer, tt, moon.at(tt)).v;
        return v.y / sqrt_x(v.x * v.x + v.y * v.y);
    };
    detail::scan_roots(sin_hour_angle, from, to, transit_bounds, [&](TDateTime instant, bool rising) {
        transits.push_back({rising ? Culmination::Upper : Culmination::Lower, instant,
                            horizontal(observer, instant, detail::moon_sample(instant)).altitude});
    });
    return transits;
}

std::vector<SunEvent> sun_events(const GeoPlace& place, TDateTime from, TDateTime to) {
    check_place_and_range(place, from, to);
    std::vector<SunEvent> events;
    if (from == to) return events;
    const Observer observer = observer_at(place);
    detail::SunTrack sun;
    for (const SunThreshold& threshold : sun_thresholds) {
        const long double sin_threshold = sin_deg(threshold.altitude);
        const auto over = [&](TDateTime tt) {
            return sin_altitude(observer, seen(observer, tt, sun.at(tt)).v) - sin_threshold;
        };
        detail::scan_roots(over, from, to, sun_bounds(place), [&](TDateTime instant, bool rising) {
            events.push_back({rising ? threshold.rising : threshold.sinking, instant});
        });
    }
    std::stable_sort(events.begin(), events.end(),
                     [](const SunEvent& a, const SunEvent& b) { return a.instant < b.instant; });
    return events;
}

long double detail::bright_limb_position_angle(long double sun_right_ascension, long double sun_declination,
                                               long double moon_right_ascension, long double moon_declination) {
    // Meeus 48.5.
    const long double d = sun_right_ascension - moon_right_ascension;
    const long double chi =
        atan2_deg(cos_deg(sun_declination) * sin_deg(d),
                  sin_deg(sun_declination) * cos_deg(moon_declination) -
                      cos_deg(sun_declination) * sin_deg(moon_declination) * cos_deg(d));
    return chi < 0 ? chi + 360 : chi;
}

long double moon_bright_limb_zenith_angle(const GeoPlace& place, TDateTime tt) {
    check_place(place);
    check_instant(tt, "Zeitpunkt");
    const Observer observer = observer_at(place);
    const ApparentSample moon = detail::moon_sample(tt), sun = detail::sun_sample(tt);
    const Seen s = seen(observer, tt, moon);
    // The topocentric Moon: hour angle, declination and right ascension.
    const long double hour_angle = atan2_deg(s.v.y, s.v.x);
    const long double declination = atan2_deg(s.v.z, sqrt_x(s.v.x * s.v.x + s.v.y * s.v.y));
    const long double right_ascension = s.local_sidereal_time - hour_angle;
    const long double chi =
        detail::bright_limb_position_angle(sun.right_ascension, sun.declination, right_ascension, declination);
    // The parallactic angle (Meeus 14.1), numerator and denominator times
    // cos(latitude) so that the poles need no infinite tangent.
    const long double q = atan2_deg(observer.cos_latitude * sin_deg(hour_angle),
                                    observer.sin_latitude * cos_deg(declination) -
                                        observer.cos_latitude * sin_deg(declination) * cos_deg(hour_angle));
    long double angle = chi - q;
    if (angle < 0) angle = angle + 360;
    if (angle >= 360) angle = angle - 360;
    return angle >= 360 ? 0 : angle;
}

std::vector<SignEntry> moon_sign_entries(TDateTime from, TDateTime to) {
    check_range(from, to);
    std::vector<SignEntry> entries;
    if (from == to) return entries;
    const auto boundary = [](TDateTime tt) { return sin_deg(6 * detail::moon_longitude_by_recurrence(tt)); };
    detail::scan_roots(boundary, from, to, sign_bounds, [&](TDateTime instant, bool) {
        // The instant is the first past the boundary: the longitude lies at
        // a multiple of 30 degrees, just above it.
        const long double longitude = detail::moon_longitude_by_recurrence(instant);
        const int sign = static_cast<int>(std::llround(longitude / 30) % 12);
        entries.push_back({sign, instant});
    });
    return entries;
}

std::vector<DeclinationTurn> moon_declination_turns(TDateTime from, TDateTime to) {
    check_range(from, to);
    std::vector<DeclinationTurn> turns;
    if (from == to) return turns;
    detail::scan_extrema(moon_declination_exact, from, to, declination_step, 1e-7L,
                         [&](const detail::Extremum& turn, bool maximum) {
                             turns.push_back({maximum, turn.instant, turn.value});
                         });
    return turns;
}

void detail::precess(long double& right_ascension, long double& declination, long double jd_from,
                     long double jd_to) {
    // Meeus 21.2, angles in arc seconds; T from J2000.0 to the starting
    // equinox, t from there to the final one, in Julian centuries.
    const long double T = (jd_from - 2451545) / 36525;
    const long double t = (jd_to - jd_from) / 36525;
    const long double rate = 2306.2181L + (1.39656L - 0.000139L * T) * T;
    const long double zeta = (rate + ((0.30188L - 0.000344L * T) + 0.017998L * t) * t) * t / 3600;
    const long double z = (rate + ((1.09468L + 0.000066L * T) + 0.018203L * t) * t) * t / 3600;
    const long double theta =
        ((2004.3109L - (0.85330L + 0.000217L * T) * T) - ((0.42665L + 0.000217L * T) + 0.041833L * t) * t) * t /
        3600;
    // Meeus 21.4.
    const long double a0 = right_ascension + zeta;
    const long double cos_d0 = cos_deg(declination), sin_d0 = sin_deg(declination);
    const long double A = cos_d0 * sin_deg(a0);
    const long double B = cos_deg(theta) * cos_d0 * cos_deg(a0) - sin_deg(theta) * sin_d0;
    const long double C = sin_deg(theta) * cos_d0 * cos_deg(a0) + cos_deg(theta) * sin_d0;
    long double ra = atan2_deg(A, B) + z;
    ra = normalize_360(ra);
    right_ascension = ra >= 360 ? 0 : ra;
    declination = atan2_deg(C, sqrt_x(A * A + B * B));
}

const char* detail::constellation_b1875(long double right_ascension, long double declination) {
    for (const BoundaryRow& row : constellation_boundaries)
        if (declination >= row.dec_low && right_ascension >= row.ra_low && right_ascension < row.ra_high)
            return row.name;
    return constellation_boundaries[std::size(constellation_boundaries) - 1].name;  // the south pole
}

std::string moon_constellation(TDateTime tt) {
    check_instant(tt, "Zeitpunkt");
    const ApparentSample moon = detail::moon_sample(tt);
    long double right_ascension = normalize_360(moon.right_ascension), declination = moon.declination;
    if (right_ascension >= 360) right_ascension = 0;
    detail::precess(right_ascension, declination, datetime_to_jd(tt), detail::b1875_jd);
    return detail::constellation_b1875(right_ascension, declination);
}

}  // namespace quendar
