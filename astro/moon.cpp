#include "moon.h"

#include <cstdlib>

#include "angles.h"
#include "constants.h"
#include "fpmath.h"
#include "moon_internal.h"
#include "moon_tables.h"
#include "vsop.h"
#include "vsop_internal.h"

namespace quendar {

// 2451544.5 is the Julian Day of 2000-01-01 00:00; the difference is exactly
// 2415018.5, the Julian Day of 1899-12-30 00:00.  Formed from EncodeDate at
// start-up, not written as a literal, so that it follows the calendar's epoch.
const long double jd_offset = 2451544.5L - EncodeDate(2000, 1, 1);

long double datetime_to_jd(TDateTime t) { return jd_offset + static_cast<long double>(t); }

namespace {

// Julian centuries from J2000.0.
long double centuries_since_j2000(TDateTime instant) {
    return (datetime_to_jd(instant) - j2000_jd) / days_per_century;
}

// The Moon's fundamental arguments and the additive-term angles of Meeus ch. 47,
// degrees, not reduced; E (47.6) is the factor for terms in the Sun's anomaly.
struct LunarArguments {
    long double Lp, D, M, Mp, F, A1, A2, A3, E;
};

LunarArguments lunar_arguments(long double T) {
    LunarArguments a;
    a.Lp = 218.3164591L + T * (481267.88134236L + T * (-0.0013268L + T * (1.0L / 538841 - T / 65194000)));
    a.D = moon_mean_elongation(T);
    a.M = 357.5291092L + T * (35999.0502909L + T * (-0.0001536L + T / 24490000));
    a.Mp = 134.9634114L + T * (477198.8676313L + T * (0.008997L + T * (1.0L / 69699 - T / 14712000)));
    a.F = moon_argument_of_latitude(T);
    a.A1 = 119.75L + 131.849L * T;
    a.A2 = 53.09L + 479264.29L * T;
    a.A3 = 313.45L + 481266.484L * T;
    a.E = 1 + T * (-0.002516L - 0.0000074L * T);
    return a;
}

// A periodic term's argument D, M, M', F multiplied out; degrees, not reduced.
template <class Row>
long double row_argument(const Row& row, const LunarArguments& a) {
    return row.D * a.D + row.M * a.M + row.Mprime * a.Mp + row.F * a.F;
}

// A term's value times E^|m|, m being its multiplier of M (Meeus 47.6).
long double eccentricity_factor(long double value, int m, long double E) {
    switch (std::abs(m)) {
        case 1: return value * E;
        case 2: return value * E * E;
        default: return value;
    }
}

// The sines and cosines of the periodic terms' arguments, the integer
// combinations D d + M m + M' m' + F f (+ Omega o for the nutation) of a
// table row, in two ways.  Direct: each combination multiplied out and
// handed to sin_deg and cos_deg, as moon_position and nutation_and_obliquity
// compute them.
struct DirectTermAngles {
    long double D, M, Mp, F, Om;

    template <class Row>
    long double argument(const Row& row) const {
        if constexpr (requires { row.Omega; })
            return row.D * D + row.M * M + row.Mprime * Mp + row.F * F + row.Omega * Om;
        else
            return row.D * D + row.M * M + row.Mprime * Mp + row.F * F;
    }
    template <class Row>
    long double sin(const Row& row) const { return sin_deg(argument(row)); }
    template <class Row>
    long double cos(const Row& row) const { return cos_deg(argument(row)); }
};

// cos k x and sin k x for k = 0 .. 4, from cos x and sin x by angle addition.
struct Multiples {
    long double c[5], s[5];

    explicit Multiples(long double x) {
        c[0] = 1, s[0] = 0;
        c[1] = cos_deg(x), s[1] = sin_deg(x);
        for (int k = 2; k < 5; ++k) {
            c[k] = c[k - 1] * c[1] - s[k - 1] * s[1];
            s[k] = s[k - 1] * c[1] + c[k - 1] * s[1];
        }
    }
    // (cos y, sin y) turned on to y + n x, |n| <= 4.
    void turn(long double& cos_y, long double& sin_y, int n) const {
        if (n == 0) return;
        const int k = std::abs(n);
        const long double cn = c[k], sn = n < 0 ? -s[k] : s[k];
        const long double turned = cos_y * cn - sin_y * sn;
        sin_y = sin_y * cn + cos_y * sn;
        cos_y = turned;
    }
};

// By recurrence: the multiples of the five arguments once, each term's sine
// and cosine as their product.  The tables' multipliers stay within 4.  The
// same values as DirectTermAngles to about 1e-17 relative, but a few
// multiplications per term instead of a reduction and a series.
struct RecurrenceTermAngles {
    Multiples D, M, Mp, F, Om;

    template <class Row>
    void both(const Row& row, long double& c, long double& s) const {
        c = 1, s = 0;
        D.turn(c, s, row.D);
        M.turn(c, s, row.M);
        Mp.turn(c, s, row.Mprime);
        F.turn(c, s, row.F);
        if constexpr (requires { row.Omega; }) Om.turn(c, s, row.Omega);
    }
    template <class Row>
    long double sin(const Row& row) const {
        long double c, s;
        both(row, c, s);
        return s;
    }
    template <class Row>
    long double cos(const Row& row) const {
        long double c, s;
        both(row, c, s);
        return c;
    }
};

// The fundamental arguments of the nutation (Meeus 22), degrees, at T.
DirectTermAngles nutation_arguments(long double T) {
    return {normalize_360(297.85036L + T * (445267.11148L + T * (-0.0019142L + T / 189474))),
            normalize_360(357.52772L + T * (35999.05034L + T * (-0.0001603L - T / 300000))),
            normalize_360(134.96298L + T * (477198.867398L + T * (0.0086972L + T / 56250))),
            normalize_360(93.27191L + T * (483202.017538L + T * (-0.0036825L + T / 327270))),
            normalize_360(125.04452L + T * (-1934.136261L + T * (0.0020708L + T / 450000)))};
}

// The nutation in longitude (Meeus 22, table 22.A), degrees.  Flattened, as
// the series sums of vsop.cpp: the kernel of sin_deg inline in the loop.
template <class TermAngles>
[[gnu::flatten]] long double nutation_in_longitude(long double T, const TermAngles& angles) {
    long double S_psi = 0;  // 0.0001"
    for (const NutationRow& row : nutation_table)
        S_psi = S_psi + angles.sin(row) * (row.psi_sin + row.psi_rate * T * 0.1L);
    return S_psi * 0.0001L / 3600;
}

template <class TermAngles>
void nutation_series(long double& nutation_longitude, long double& true_obliquity, long double T,
                     const TermAngles& angles) {
    nutation_longitude = nutation_in_longitude(T, angles);
    long double S_eps = 0;  // 0.0001"
    for (const NutationRow& row : nutation_table)
        S_eps = S_eps + angles.cos(row) * (row.eps_cos + row.eps_rate * T * 0.1L);
    // Mean obliquity (Meeus 22.2), arcseconds; the nutation in obliquity is
    // added in arcseconds and the sum converted once.
    const long double eps0 = 84381.448L + T * (-46.815L + T * (-0.00059L + T * 0.001813L));
    true_obliquity = (eps0 + S_eps * 0.0001L) / 3600;
}

// The additive terms of the Moon's longitude (Meeus 47, after table 47.A:
// Venus by A1, Jupiter by A2, the flattening of the Earth by L' - F), in
// 0.000001 degree, added to the sum of the periodic terms in this order.
long double additive_longitude_terms(long double sum_l, const LunarArguments& a) {
    sum_l = sum_l + 3958 * sin_deg(a.A1);
    sum_l = sum_l + 1962 * sin_deg(a.Lp - a.F);
    sum_l = sum_l + 318 * sin_deg(a.A2);
    return sum_l;
}

// The Moon's geometric longitude of date (Meeus 47), degrees, not reduced.
template <class TermAngles>
[[gnu::flatten]] long double moon_geometric_longitude(const LunarArguments& a, const TermAngles& angles) {
    long double sum_l = 0;
    for (const MoonLRRow& row : moon_lr_table)
        sum_l = sum_l + eccentricity_factor(row.longitude * angles.sin(row), row.M, a.E);
    sum_l = additive_longitude_terms(sum_l, a);
    return a.Lp + sum_l / 1000000;
}

// The Moon's geometric longitude, latitude and distance of date (Meeus 47).
template <class TermAngles>
void moon_series(SkyPosition& position, const LunarArguments& a, const TermAngles& angles) {
    long double sum_r = 0, sum_b = 0;
    for (const MoonLRRow& row : moon_lr_table)
        sum_r = sum_r + eccentricity_factor(row.distance * angles.cos(row), row.M, a.E);
    for (const MoonBRow& row : moon_b_table)
        sum_b = sum_b + eccentricity_factor(row.latitude * angles.sin(row), row.M, a.E);
    sum_b = sum_b - 2235 * sin_deg(a.Lp);
    sum_b = sum_b + 382 * sin_deg(a.A3);
    sum_b = sum_b + 175 * sin_deg(a.A1 - a.F);
    sum_b = sum_b + 175 * sin_deg(a.A1 + a.F);
    sum_b = sum_b + 127 * sin_deg(a.Lp - a.Mp);
    sum_b = sum_b - 115 * sin_deg(a.Lp + a.Mp);

    position.longitude = moon_geometric_longitude(a, angles);
    position.latitude = sum_b / 1000000;
    position.distance = 385000.56L + sum_r / 1000;
}

}  // namespace

void nutation_and_obliquity(long double& nutation_longitude, long double& true_obliquity,
                            TDateTime instant) {
    const long double T = centuries_since_j2000(instant);
    nutation_series(nutation_longitude, true_obliquity, T, nutation_arguments(T));
}

namespace {

// ecliptic_to_equatorial with the nutation and obliquity already at hand.
void ecliptic_to_equatorial(SkyPosition& position, long double dpsi, long double eps) {
    position.longitude = normalize_360(position.longitude + dpsi);
    const long double lambda = position.longitude;
    const long double beta = position.latitude;
    // Meeus 13.3 and 13.4.
    const long double y = sin_deg(lambda) * cos_deg(eps) - tan_deg(beta) * sin_deg(eps);
    const long double x = cos_deg(lambda);
    position.right_ascension = atan2_deg(y, x);
    position.declination = asin_deg(sin_deg(beta) * cos_deg(eps) + cos_deg(beta) * sin_deg(eps) * sin_deg(lambda));
}

}  // namespace

void ecliptic_to_equatorial(SkyPosition& position, TDateTime instant) {
    long double dpsi, eps;
    nutation_and_obliquity(dpsi, eps, instant);
    ecliptic_to_equatorial(position, dpsi, eps);
}

namespace {

// The Sun's longitude seen from the Earth (Meeus 25.9 ff.) at heliocentric
// L (degrees) and R (au), reduced to [0, 360), degrees: geometric but for the
// annual aberration, without the nutation.
long double sun_longitude_from_earth(long double L, long double R) {
    long double theta = L + 180;
    // FK5 correction in the short form for the Sun (Meeus 25.9), on top of the full one that
    // earth_heliocentric made (reduce_to_fk5): the reference figures carry both.
    theta = theta + fk5_longitude_correction;
    // Annual aberration, 20.4898" at 1 au (Meeus 25.10).
    theta = theta - divide_x(sun_aberration_at_1_au, R);
    return normalize_360(theta);
}

// The Sun seen from the Earth at heliocentric L, B (degrees) and R (au) of
// the instant: sun_position from earth_heliocentric's coordinates.
void sun_from_earth(SkyPosition& position, long double L, long double B, long double R, TDateTime instant) {
    // Centuries as millennia times ten, not centuries_since_j2000: the reference figures round this way.
    const long double T = (datetime_to_jd(instant) - j2000_jd) / 365250 * 10;
    // The latitude's part of the short FK5 correction.
    const long double lambda1 = (L + 180) + T * (-1.397L - 0.00031L * T);
    position.longitude = sun_longitude_from_earth(L, R);
    position.latitude = -B + (cos_deg(lambda1) - sin_deg(lambda1)) * 0.03916L / 3600;
    position.distance = R * km_per_au;
    ecliptic_to_equatorial(position, instant);
}

}  // namespace

void sun_position(SkyPosition& position, TDateTime instant) {
    long double L, B, R;
    earth_heliocentric(instant, L, B, R);
    sun_from_earth(position, L, B, R, instant);
}

void detail::sun_position_fast(SkyPosition& position, TDateTime instant) {
    long double L, B, R;
    earth_heliocentric_fast(instant, L, B, R);
    sun_from_earth(position, L, B, R, instant);
}

void moon_position(SkyPosition& position, TDateTime instant) {
    const long double T = centuries_since_j2000(instant);
    const LunarArguments a = lunar_arguments(T);
    moon_series(position, a, DirectTermAngles{a.D, a.M, a.Mp, a.F, 0});
    ecliptic_to_equatorial(position, instant);
}

void detail::moon_position_by_recurrence(SkyPosition& position, long double& nutation_longitude,
                                         long double& true_obliquity, TDateTime instant) {
    const long double T = centuries_since_j2000(instant);
    const LunarArguments a = lunar_arguments(T);
    moon_series(position, a, RecurrenceTermAngles{Multiples(a.D), Multiples(a.M), Multiples(a.Mp), Multiples(a.F),
                                                  Multiples(0)});
    const DirectTermAngles n = nutation_arguments(T);
    nutation_series(nutation_longitude, true_obliquity, T,
                    RecurrenceTermAngles{Multiples(n.D), Multiples(n.M), Multiples(n.Mp), Multiples(n.F),
                                         Multiples(n.Om)});
    ecliptic_to_equatorial(position, nutation_longitude, true_obliquity);
}

namespace {

// The nutation in longitude of nutation_and_obliquity by recurrence, degrees.
long double nutation_longitude_by_recurrence(long double T) {
    const DirectTermAngles n = nutation_arguments(T);
    return nutation_in_longitude(T, RecurrenceTermAngles{Multiples(n.D), Multiples(n.M), Multiples(n.Mp),
                                                         Multiples(n.F), Multiples(n.Om)});
}

}  // namespace

long double detail::sun_longitude_fast(TDateTime instant) {
    long double L, B, R;
    earth_heliocentric_fast(instant, L, B, R);
    return normalize_360(sun_longitude_from_earth(L, R) +
                         nutation_longitude_by_recurrence(centuries_since_j2000(instant)));
}

long double detail::moon_longitude_by_recurrence(TDateTime instant) {
    const long double T = centuries_since_j2000(instant);
    const LunarArguments a = lunar_arguments(T);
    const RecurrenceTermAngles angles{Multiples(a.D), Multiples(a.M), Multiples(a.Mp), Multiples(a.F),
                                      Multiples(0)};
    return normalize_360(moon_geometric_longitude(a, angles) + nutation_longitude_by_recurrence(T));
}

// The elongation of sun_position and moon_position, from only the steps of
// theirs that reach the two longitudes, in the same order on the same
// values, and so equal to the last bit: the Sun's latitude and distance
// (which the longitude needs: the FK5 correction and the aberration) but not
// the Moon's, the nutation in longitude once for both (the same instant),
// neither the nutation in obliquity nor the equatorial coordinates: about a
// tenth less work, and the calendar asks for every day of every month.
long double moon_age(TDateTime instant) {
    long double L, B, R;
    earth_heliocentric(instant, L, B, R);
    const long double T = centuries_since_j2000(instant);
    const long double dpsi = nutation_in_longitude(T, nutation_arguments(T));
    const long double sun_longitude = normalize_360(sun_longitude_from_earth(L, R) + dpsi);
    // moon_position, for the longitude.
    const LunarArguments a = lunar_arguments(T);
    const long double moon_longitude =
        normalize_360(moon_geometric_longitude(a, DirectTermAngles{a.D, a.M, a.Mp, a.F, 0}) + dpsi);
    const long double elongation = normalize_360(moon_longitude - sun_longitude);
    return elongation / 360 * moon_age_month;
}

AgeEstimate moon_age_estimate(TDateTime instant) {
    // moon_age's Moon, without the nutation: moon_age adds the same nutation
    // to both longitudes.
    const long double T = centuries_since_j2000(instant);
    const LunarArguments a = lunar_arguments(T);
    const long double moon_longitude = moon_geometric_longitude(a, DirectTermAngles{a.D, a.M, a.Mp, a.F, 0});
    // The Sun of sun_longitude_from_earth with earth_heliocentric's FK5
    // correction (both add fk5_longitude_correction) and the aberration at
    // 1 au.  Left out: the FK5 correction's part from the latitude (below
    // 1e-6") and the aberration's change with the distance, which lies
    // between 0.98245 and 1.01755 au over the years 1 to 9999 (at most
    // 0.37"); 0.4" allows for both.
    const detail::BoundedValue L = detail::earth_longitude_estimate(instant);
    const long double sun_longitude =
        radians_to_degrees(L.value) + 180 + 2 * fk5_longitude_correction - sun_aberration_at_1_au;
    constexpr long double aberration_and_latitude_allowance = 0.4L / 3600;
    const long double bound = radians_to_degrees(L.bound) + aberration_and_latitude_allowance;
    const long double elongation = normalize_360(moon_longitude - sun_longitude);
    return {elongation / 360 * moon_age_month, bound / 360 * moon_age_month};
}

}  // namespace quendar
