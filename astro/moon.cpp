#include "moon.h"

#include <cstdlib>

#include "angles.h"
#include "fpmath.h"
#include "moon_internal.h"
#include "moon_tables.h"
#include "vsop.h"

namespace quendar {

// 2451544.5 is the Julian Day of 2000-01-01 00:00; the difference is exactly
// 2415018.5, the Julian Day of 1899-12-30 00:00.  Formed from EncodeDate at
// start-up, not written as a literal, so that it follows the calendar's epoch.
const long double jd_offset = 2451544.5L - EncodeDate(2000, 1, 1);

long double datetime_to_jd(TDateTime t) { return jd_offset + static_cast<long double>(t); }

namespace {

constexpr long double j2000_jd = 2451545;
constexpr long double days_per_century = 36525;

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
    a.D = 297.8502042L + T * (445267.1115168L + T * (-0.00163L + T * (1.0L / 545868 - T / 113065000)));
    a.M = 357.5291092L + T * (35999.0502909L + T * (-0.0001536L + T / 24490000));
    a.Mp = 134.9634114L + T * (477198.8676313L + T * (0.008997L + T * (1.0L / 69699 - T / 14712000)));
    a.F = 93.2720993L + T * (483202.0175273L + T * (-0.0034029L + T * (-1.0L / 3526000 + T / 863310000)));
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

}  // namespace

void nutation_and_obliquity(long double& nutation_longitude, long double& true_obliquity,
                            TDateTime instant) {
    const long double T = centuries_since_j2000(instant);
    // Fundamental arguments of the nutation (Meeus 22), degrees.
    const long double D = normalize_360(297.85036L + T * (445267.11148L + T * (-0.0019142L + T / 189474)));
    const long double M = normalize_360(357.52772L + T * (35999.05034L + T * (-0.0001603L - T / 300000)));
    const long double Mp = normalize_360(134.96298L + T * (477198.867398L + T * (0.0086972L + T / 56250)));
    const long double F = normalize_360(93.27191L + T * (483202.017538L + T * (-0.0036825L + T / 327270)));
    const long double Om = normalize_360(125.04452L + T * (-1934.136261L + T * (0.0020708L + T / 450000)));

    long double S_psi = 0, S_eps = 0;  // 0.0001"
    for (const NutationRow& row : nutation_table) {
        const long double argument = row.D * D + row.M * M + row.Mprime * Mp + row.F * F + row.Omega * Om;
        S_psi = S_psi + sin_deg(argument) * (row.psi_sin + row.psi_rate * T * 0.1L);
        S_eps = S_eps + cos_deg(argument) * (row.eps_cos + row.eps_rate * T * 0.1L);
    }
    nutation_longitude = S_psi * 0.0001L / 3600;
    // Mean obliquity (Meeus 22.2), arcseconds; the nutation in obliquity is
    // added in arcseconds and the sum converted once.
    const long double eps0 = 84381.448L + T * (-46.815L + T * (-0.00059L + T * 0.001813L));
    true_obliquity = (eps0 + S_eps * 0.0001L) / 3600;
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

void sun_position(SkyPosition& position, TDateTime instant) {
    long double L, B, R;
    earth_heliocentric(instant, L, B, R);
    // The Sun seen from the Earth (Meeus 25.9 ff.).
    long double theta = L + 180;
    long double beta = -B;
    // Centuries as millennia times ten, not centuries_since_j2000: the reference figures round this way.
    const long double T = (datetime_to_jd(instant) - j2000_jd) / 365250 * 10;
    // FK5 correction in the short form for the Sun (Meeus 25.9), on top of the full one that
    // earth_heliocentric made (reduce_to_fk5): the reference figures carry both.
    const long double lambda1 = theta + T * (-1.397L - 0.00031L * T);
    theta = theta - 0.09033L / 3600;
    beta = beta + (cos_deg(lambda1) - sin_deg(lambda1)) * 0.03916L / 3600;
    // Annual aberration, 20.4898" at 1 au (Meeus 25.10).
    theta = theta - divide_x(20.4898L / 3600, R);
    position.longitude = normalize_360(theta);
    position.latitude = beta;
    position.distance = R * 149597869;
    ecliptic_to_equatorial(position, instant);
}

void detail::moon_position_and_nutation(SkyPosition& position, long double& nutation_longitude,
                                       long double& true_obliquity, TDateTime instant) {
    const long double T = centuries_since_j2000(instant);
    const LunarArguments a = lunar_arguments(T);

    long double sum_r = 0, sum_l = 0, sum_b = 0;
    for (const MoonLRRow& row : moon_lr_table)
        sum_r = sum_r + eccentricity_factor(row.distance * cos_deg(row_argument(row, a)), row.M, a.E);
    for (const MoonLRRow& row : moon_lr_table)
        sum_l = sum_l + eccentricity_factor(row.longitude * sin_deg(row_argument(row, a)), row.M, a.E);
    // Additive terms: Venus (A1), Jupiter (A2) and the flattening of the Earth.
    sum_l = sum_l + 3958 * sin_deg(a.A1);
    sum_l = sum_l + 1962 * sin_deg(a.Lp - a.F);
    sum_l = sum_l + 318 * sin_deg(a.A2);
    for (const MoonBRow& row : moon_b_table)
        sum_b = sum_b + eccentricity_factor(row.latitude * sin_deg(row_argument(row, a)), row.M, a.E);
    sum_b = sum_b - 2235 * sin_deg(a.Lp);
    sum_b = sum_b + 382 * sin_deg(a.A3);
    sum_b = sum_b + 175 * sin_deg(a.A1 - a.F);
    sum_b = sum_b + 175 * sin_deg(a.A1 + a.F);
    sum_b = sum_b + 127 * sin_deg(a.Lp - a.Mp);
    sum_b = sum_b - 115 * sin_deg(a.Lp + a.Mp);

    position.longitude = a.Lp + sum_l / 1000000;
    position.latitude = sum_b / 1000000;
    position.distance = 385000.56L + sum_r / 1000;
    nutation_and_obliquity(nutation_longitude, true_obliquity, instant);
    ecliptic_to_equatorial(position, nutation_longitude, true_obliquity);
}

void moon_position(SkyPosition& position, TDateTime instant) {
    long double nutation_longitude, true_obliquity;
    detail::moon_position_and_nutation(position, nutation_longitude, true_obliquity, instant);
}

long double moon_age(TDateTime instant) {
    SkyPosition sun, moon;
    sun_position(sun, instant);
    moon_position(moon, instant);
    const long double elongation = normalize_360(moon.longitude - sun.longitude);
    return elongation / 360 * 29.530589L;
}

}  // namespace quendar
