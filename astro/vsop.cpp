#include "vsop.h"

#include "angles.h"
#include "fpmath.h"

namespace quendar {

namespace {

// The TDateTime of 2000-01-01 00:00, taken from EncodeDate at start-up rather
// than written as 36526, so that the epoch follows the calendar functions.
const long double j2000_datetime = EncodeDate(2000, 1, 1);

constexpr std::int32_t highest_power = 5;  // series in tau^0 .. tau^5

SeriesTerm term_of(const SeriesTable* tables, std::int32_t powers, std::int32_t index,
                   std::int32_t power) {
    if (power < 0 || power >= powers) return {0, 0, 0};
    const SeriesTable& table = tables[power];
    if (index < 0 || index >= table.count) return {0, 0, 0};
    return table.terms[index];
}

}  // namespace

void TVSOP::set_instant(TDateTime t) { instant = t; }

long double TVSOP::millennia_since_j2000() const {
    return (static_cast<long double>(instant) - j2000_datetime - 0.5L) / 365250;
}

long double TVSOP::sum_series(const TermAccessor& accessor) const {
    const long double tau = millennia_since_j2000();
    long double S[highest_power + 1];
    for (std::int32_t p = 0; p <= highest_power; ++p) {
        S[p] = 0;
        // Each pass ends at the all-zero term past the end of the series, the
        // one end mark a body's accessors give (they serve no counts); no
        // stored amplitude is zero, so every stored term is summed.
        for (std::int32_t i = 0;; ++i) {
            const SeriesTerm term = accessor(i, p);
            const long double c = term.amplitude * cos_x(term.phase + term.frequency * tau);
            S[p] = S[p] + c;
            if (c == 0) break;
        }
    }
    // Horner's scheme in tau, innermost bracket first; the sums are in units
    // of 1e-8 rad or 1e-8 au and are scaled once.
    const long double sum = S[0] + tau * (S[1] + tau * (S[2] + tau * (S[3] + tau * (S[4] + tau * S[5]))));
    return 1e-8L * sum;
}

long double TVSOP::heliocentric_longitude() const {
    return sum_series({*this, &TVSOP::longitude_term});
}

long double TVSOP::heliocentric_latitude() const {
    return sum_series({*this, &TVSOP::latitude_term});
}

long double TVSOP::radius_vector() const { return sum_series({*this, &TVSOP::radius_term}); }

// Meeus 32.3: from the dynamical ecliptic and equinox of VSOP87 to FK5.  Both
// corrections come from the unreduced L and B.
void TVSOP::reduce_to_fk5(long double& L, long double& B) const {
    const long double T = 10 * millennia_since_j2000();
    const long double L1 = L + T * degrees_to_radians(-1.397L - 0.00031L * T);
    const long double cos_L1 = cos_x(L1);
    const long double sin_L1 = sin_x(L1);
    const long double dL = -degrees_to_radians(0.09033L / 3600) +
                           degrees_to_radians(0.03916L / 3600) * (cos_L1 + sin_L1) * tan_rad(B);
    const long double dB = degrees_to_radians(0.03916L / 3600) * (cos_L1 - sin_L1);
    L = L + dL;
    B = B + dB;
}

SeriesTerm TVSOPEarth::longitude_term(std::int32_t index, std::int32_t power) const {
    return term_of(vsop87d_earth_L, 6, index, power);
}

SeriesTerm TVSOPEarth::latitude_term(std::int32_t index, std::int32_t power) const {
    return term_of(vsop87d_earth_B, 5, index, power);
}

SeriesTerm TVSOPEarth::radius_term(std::int32_t index, std::int32_t power) const {
    return term_of(vsop87d_earth_R, 6, index, power);
}

void earth_heliocentric(TDateTime t, long double& L, long double& B, long double& R) {
    planet_heliocentric<TVSOPEarth>(t, L, B, R);
}

}  // namespace quendar
