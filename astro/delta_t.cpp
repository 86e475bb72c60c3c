// Delta T = TT - UT by the polynomials of Espenak and Meeus (Five Millennium
// Canon of Solar Eclipses, NASA/TP-2006-214141), copied with their source in
// astro/data/delta_t_polynomials.md.
#include <cmath>
#include <iterator>

#include "delta_t.h"

#include "instant_range.h"

namespace quendar {

namespace {

// One interval of the decimal year y, up to (not including) y_end: Delta T is
// sum c[i] u^i seconds with u = (y - origin) / scale.  The published forms
// t^3 / 7129 and the like are kept as divisions.
struct DeltaTPolynomial {
    long double y_end, origin, scale;
    long double c[8];
};

constexpr long double long_term_origin = 1820;  // the parabola -20 + 32 u^2, u in centuries from 1820

constexpr DeltaTPolynomial delta_t_polynomials[] = {
    {-500, long_term_origin, 100, {-20, 0, 32}},
    {500, 0, 100, {10583.6L, -1014.41L, 33.78311L, -5.952053L, -0.1798452L, 0.022174192L, 0.0090316521L}},
    {1600, 1000, 100, {1574.2L, -556.01L, 71.23472L, 0.319781L, -0.8503463L, -0.005050998L, 0.0083572073L}},
    {1700, 1600, 1, {120, -0.9808L, -0.01532L, 1.0L / 7129}},
    {1800, 1700, 1, {8.83L, 0.1603L, -0.0059285L, 0.00013336L, -1.0L / 1174000}},
    {1860, 1800, 1,
     {13.72L, -0.332447L, 0.0068612L, 0.0041116L, -0.00037436L, 0.0000121272L, -0.0000001699L, 0.000000000875L}},
    {1900, 1860, 1, {7.62L, 0.5737L, -0.251754L, 0.01680668L, -0.0004473624L, 1.0L / 233174}},
    {1920, 1900, 1, {-2.79L, 1.494119L, -0.0598939L, 0.0061966L, -0.000197L}},
    {1941, 1920, 1, {21.20L, 0.84493L, -0.076100L, 0.0020936L}},
    {1961, 1950, 1, {29.07L, 0.407L, -1.0L / 233, 1.0L / 2547}},
    {1986, 1975, 1, {45.45L, 1.067L, -1.0L / 260, -1.0L / 718}},
    {2005, 2000, 1, {63.86L, 0.3345L, -0.060374L, 0.0017275L, 0.000651814L, 0.00002373599L}},
    {2050, 2000, 1, {62.92L, 0.32217L, 0.005589L}},
    // -20 + 32 u^2 - 0.5628 (2150 - y) with 2150 - y = 330 - 100 u.
    {2150, long_term_origin, 100, {-20 - 0.5628L * 330, 0.5628L * 100, 32}},
    {INFINITY, long_term_origin, 100, {-20, 0, 32}},
};

}  // namespace

long double delta_t(TDateTime t) {
    check_instant(t, "Zeitpunkt");
    // Decimal year: 36540.5 is 2000-01-15 12:00, the middle of January 2000.
    const long double y = 2000 + (t - 36540.5L) / 365.2425L;
    const DeltaTPolynomial* p = std::begin(delta_t_polynomials);
    while (y >= p->y_end) ++p;
    const long double u = (y - p->origin) / p->scale;
    long double sum = 0;
    for (int i = static_cast<int>(std::size(p->c)) - 1; i >= 0; --i) sum = sum * u + p->c[i];
    return sum;
}

}  // namespace quendar
