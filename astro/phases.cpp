#include "phases.h"

#include <cmath>
#include <string>

#include "angles.h"
#include "fpmath.h"
#include "moon.h"

namespace quendar {

namespace {

constexpr long double synodic_month = 29.530588861L;

long double elongation(TDateTime t) {
    SkyPosition sun, moon;
    sun_position(sun, t);
    moon_position(moon, t);
    return normalize_360(moon.longitude - sun.longitude);
}

// Signed difference a - b of two angles, degrees in [-180, 180].
long double angle_difference(long double a, long double b) {
    const long double d = normalize_360(a - b);
    return d > 180 ? d - 360 : d;
}

void check_instant(TDateTime t) {
    std::uint16_t y, m, d;
    DecodeDate(t, y, m, d);
}

}  // namespace

std::vector<PhaseEvent> principal_phases(TDateTime from, TDateTime to) {
    check_instant(from);
    check_instant(to);
    if (to < from)
        throw EConvertError("Zeitraum endet vor seinem Beginn");
    std::vector<PhaseEvent> events;
    const long double jd_from = datetime_to_jd(from);
    long double k = std::floor((jd_from - 2451550.09766L) / synodic_month * 4) / 4 - 0.5L;
    for (;; k += 0.25L) {
        const long double T = k / 1236.85L;
        const long double jde = 2451550.09766L + synodic_month * k + T * T * (0.00015437L + T * (-0.000000150L + T * 0.00000000073L));
        long double t = jde - jd_offset;
        if (t > to + 2) break;
        const int q = static_cast<int>(std::llround(k * 4)) & 3;
        const long double target = 90.0L * q;
        long double f = angle_difference(elongation(t), target);
        long double t_prev = t, f_prev = f;
        t = t - f / (360 / synodic_month);
        for (int i = 0; i < 20; ++i) {
            f = angle_difference(elongation(t), target);
            const long double step = -f * (t - t_prev) / (f - f_prev);
            t_prev = t; f_prev = f;
            t += step;
            if (std::fabs(step) < 1e-8L) break;
        }
        if (t >= from && t < to)
            events.push_back({static_cast<Quarter>(q), static_cast<TDateTime>(t)});
    }
    return events;
}

long double delta_t(TDateTime t) {
    check_instant(t);
    const long double y = 2000 + (t - 36540.5L) / 365.2425L;
    auto u2 = [](long double y) { const long double u = (y - 1820) / 100; return -20 + 32 * u * u; };
    if (y < -500) return u2(y);
    if (y < 500) { const long double u = y / 100;
        return 10583.6L + u * (-1014.41L + u * (33.78311L + u * (-5.952053L + u * (-0.1798452L + u * (0.022174192L + u * 0.0090316521L))))); }
    if (y < 1600) { const long double u = (y - 1000) / 100;
        return 1574.2L + u * (-556.01L + u * (71.23472L + u * (0.319781L + u * (-0.8503463L + u * (-0.005050998L + u * 0.0083572073L))))); }
    if (y < 1700) { const long double x = y - 1600; return 120 + x * (-0.9808L + x * (-0.01532L + x / 7129)); }
    if (y < 1800) { const long double x = y - 1700; return 8.83L + x * (0.1603L + x * (-0.0059285L + x * (0.00013336L - x / 1174000))); }
    if (y < 1860) { const long double x = y - 1800;
        return 13.72L + x * (-0.332447L + x * (0.0068612L + x * (0.0041116L + x * (-0.00037436L + x * (0.0000121272L + x * (-0.0000001699L + x * 0.000000000875L)))))); }
    if (y < 1900) { const long double x = y - 1860; return 7.62L + x * (0.5737L + x * (-0.251754L + x * (0.01680668L + x * (-0.0004473624L + x / 233174)))); }
    if (y < 1920) { const long double x = y - 1900; return -2.79L + x * (1.494119L + x * (-0.0598939L + x * (0.0061966L - x * 0.000197L))); }
    if (y < 1941) { const long double x = y - 1920; return 21.20L + x * (0.84493L + x * (-0.076100L + x * 0.0020936L)); }
    if (y < 1961) { const long double x = y - 1950; return 29.07L + x * (0.407L + x * (-1.0L / 233 + x / 2547)); }
    if (y < 1986) { const long double x = y - 1975; return 45.45L + x * (1.067L + x * (-1.0L / 260 - x / 718)); }
    if (y < 2005) { const long double x = y - 2000;
        return 63.86L + x * (0.3345L + x * (-0.060374L + x * (0.0017275L + x * (0.000651814L + x * 0.00002373599L)))); }
    if (y < 2050) { const long double x = y - 2000; return 62.92L + x * (0.32217L + x * 0.005589L); }
    if (y < 2150) return u2(y) - 0.5628L * (2150 - y);
    return u2(y);
}

long double illuminated_fraction(TDateTime t) {
    check_instant(t);
    SkyPosition sun, moon;
    sun_position(sun, t);
    moon_position(moon, t);
    const long double cos_psi = cos_deg(moon.latitude) * cos_deg(moon.longitude - sun.longitude);
    const long double sin_psi = sqrt_x(1 - cos_psi * cos_psi);
    const long double i = atan2_rad(sun.distance * sin_psi, moon.distance - sun.distance * cos_psi);
    return (1 + std::cos(i)) / 2;
}

}  // namespace quendar
