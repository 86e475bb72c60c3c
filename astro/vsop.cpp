#include "vsop.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "angles.h"
#include "constants.h"
#include "fpmath.h"
#include "vsop_internal.h"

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
        long double s = 0;  // a local, not S[p], so that it stays in a register
        // Each pass ends at the all-zero term past the end of the series, the
        // one end mark a body's accessors give (they serve no counts); no
        // stored amplitude is zero, so every stored term is summed.
        for (std::int32_t i = 0;; ++i) {
            const SeriesTerm term = accessor(i, p);
            const long double c = term.amplitude * cos_x(term.phase + term.frequency * tau);
            s = s + c;
            if (c == 0) break;
        }
        S[p] = s;
    }
    // Horner's scheme in tau, innermost bracket first; the sums are in units
    // of 1e-8 rad or 1e-8 au and are scaled once.
    const long double sum = S[0] + tau * (S[1] + tau * (S[2] + tau * (S[3] + tau * (S[4] + tau * S[5]))));
    return 1e-8L * sum;
}

long double TVSOP::heliocentric_longitude() const {
    return sum_series({*this, TermAccessor::Coordinate::longitude});
}

long double TVSOP::heliocentric_latitude() const {
    return sum_series({*this, TermAccessor::Coordinate::latitude});
}

long double TVSOP::radius_vector() const {
    return sum_series({*this, TermAccessor::Coordinate::radius});
}

// Meeus 32.3: from the dynamical ecliptic and equinox of VSOP87 to FK5.  Both
// corrections come from the unreduced L and B.
void TVSOP::reduce_to_fk5(long double& L, long double& B) const {
    const long double T = 10 * millennia_since_j2000();
    const long double L1 = L + T * degrees_to_radians(-1.397L - 0.00031L * T);
    const long double cos_L1 = cos_x(L1);
    const long double sin_L1 = sin_x(L1);
    const long double dL = degrees_to_radians(fk5_longitude_correction) +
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

namespace {

// A VSOP87 term with its three values split (detail::SplitExtended: the same
// values, cheaper to load than three 80-bit ones), and for the cosine's
// table point the term's phase and frequency times 64/pi in double
// precision, the phase's with detail::table_point_shift added.
struct SplitTerm {
    detail::SplitExtended amplitude, phase, frequency;
#ifndef QUENDAR_X87_TRIG
    double shifted_table_phase, table_frequency;
#endif
};

// The series of one coordinate without their end marks.
struct SplitCoordinate {
    std::vector<SplitTerm> power[highest_power + 1];
};

SplitCoordinate split_coordinate(const SeriesTable* tables, std::int32_t powers) {
    SplitCoordinate coordinate;
    for (std::int32_t p = 0; p < powers; ++p) {
        coordinate.power[p].reserve(static_cast<std::size_t>(tables[p].count));
        for (std::int32_t i = 0; i < tables[p].count; ++i) {
            const SeriesTerm& term = tables[p].terms[i];
            coordinate.power[p].push_back({
                detail::split_extended(term.amplitude), detail::split_extended(term.phase),
                detail::split_extended(term.frequency),
#ifndef QUENDAR_X87_TRIG
                static_cast<double>(term.phase) * detail::sixty_four_over_pi + detail::table_point_shift,
                static_cast<double>(term.frequency) * detail::sixty_four_over_pi,
#endif
            });
        }
    }
    return coordinate;
}

// The argument B + C tau of a term, as TVSOP::sum_series forms it.
inline long double argument(const SplitTerm& term, long double tau) {
    return detail::joined(term.phase) + detail::joined(term.frequency) * tau;
}

// TVSOP::sum_series over the split terms: the same operations on the same
// values in the same order, so the same result to the last bit.  The end
// mark's zero is added too, as sum_series adds it.  Flattened: GCC does not
// inline the cosine kernel here by itself, and a call per term passes its
// argument and the running sum through memory in the 80-bit format (the
// call made the sum about 1.4 times as slow on a Skylake Xeon).
//
// tau is read split too, once per term: the eight values of the x87 stack
// are all in use in the loop, so the compiler keeps tau in memory, and a
// load of a double and an addition cost fewer micro-operations than a load
// of the 80-bit value (one against four on Skylake, against eight on Zen).
[[gnu::flatten]] long double split_sum_one_pass(const SplitCoordinate& coordinate, long double tau) {
    detail::SplitExtended tau_split = detail::split_extended(tau);
    long double S[highest_power + 1];
    for (std::int32_t p = 0; p <= highest_power; ++p) {
        long double s = 0;
        for (const SplitTerm& term : coordinate.power[p]) {
            asm("" : "+m"(tau_split));  // read anew for each term, not kept as one 80-bit value
            s = s + detail::joined(term.amplitude) * cos_x(argument(term, detail::joined(tau_split)));
        }
        S[p] = s + 0.0L;
    }
    const long double sum = S[0] + tau * (S[1] + tau * (S[2] + tau * (S[3] + tau * (S[4] + tau * S[5]))));
    return 1e-8L * sum;
}

#ifdef QUENDAR_X87_TRIG

// The benchmarks' build with the x87 unit's FCOS has no kernel to split.
long double split_sum(const SplitCoordinate& coordinate, long double tau) { return split_sum_one_pass(coordinate, tau); }

#else

// split_sum_one_pass in two passes over blocks of terms, the same operations
// on the same values, so again the same result to the last bit: the first
// reduces each term's argument (detail::AngleReducer), the second finishes
// the cosines (detail::cos_of_reduced) and sums.  Why: a term is a chain of
// some twenty dependent x87 operations of about six cycles each (Zen 5), and
// the processor overlaps terms only as far as its window of waiting
// operations reaches, so two short chains run faster than one long one.
// The table point comes from the double estimate of the argument
// (detail::table_point_of_estimate), off the x87 unit's path; where it is
// not certain for some term (a few sums in a thousand), the coordinate is
// summed in one pass.
//
// The estimate is within 2^-23 of the argument times 64/pi (c), as
// table_point_of_estimate requires (2^-20): each double of B c, C c and tau
// and each product is within 2^-53 of its exact value relative, 2^-24 at
// most for the |x c| < 2^27 that the estimate takes, and each of its two
// roundings to the grid of 2^-24 adds up to 2^-25.
long double split_sum(const SplitCoordinate& coordinate, long double tau) {
    constexpr std::size_t block = 128;  // 4.6 kB of reduced arguments, in the first-level cache
    detail::ReducedAngle angle[block];
    std::uint32_t table_index[block];
    const double tau_estimate = static_cast<double>(tau);
    const detail::AngleReducer reduce;
    long double S[highest_power + 1];
    for (std::int32_t p = 0; p <= highest_power; ++p) {
        const std::vector<SplitTerm>& terms = coordinate.power[p];
        long double s = 0;
        for (std::size_t first = 0; first < terms.size(); first += block) {
            const std::size_t count = std::min(block, terms.size() - first);
            const SplitTerm* term = terms.data() + first;
            bool certain = true;
            for (std::size_t k = 0; k < count; ++k) {
                std::int32_t n;
                certain &= detail::table_point_of_estimate(
                    term[k].shifted_table_phase + term[k].table_frequency * tau_estimate, n);
                const long double j = n;
                angle[k] = reduce(argument(term[k], tau), j);
                table_index[k] = static_cast<std::uint32_t>(n);
            }
            if (!certain) [[unlikely]]
                return split_sum_one_pass(coordinate, tau);
            for (std::size_t k = 0; k < count; ++k)
                s = s + detail::joined(term[k].amplitude) * detail::cos_of_reduced<false>(angle[k], table_index[k]);
        }
        S[p] = s + 0.0L;
    }
    const long double sum = S[0] + tau * (S[1] + tau * (S[2] + tau * (S[3] + tau * (S[4] + tau * S[5]))));
    return 1e-8L * sum;
}

#endif

// planet_heliocentric<TVSOPEarth>, step for step, with each coordinate's
// series summed by sum(coordinate, tau).
template <class Coordinate>
void earth_from_series(TDateTime t, const Coordinate& longitude, const Coordinate& latitude,
                       const Coordinate& radius, long double (*sum)(const Coordinate&, long double),
                       long double& L, long double& B, long double& R) {
    TVSOPEarth body;
    body.set_instant(t);
    const long double tau = body.millennia_since_j2000();
    R = sum(radius, tau);
    long double lon = sum(longitude, tau);
    long double lat = sum(latitude, tau);
    body.reduce_to_fk5(lon, lat);
    L = normalize_360(radians_to_degrees(lon));
    B = radians_to_degrees(lat);
}

}  // namespace

// The series summed from their split terms.
void earth_heliocentric(TDateTime t, long double& L, long double& B, long double& R) {
    static const SplitCoordinate longitude = split_coordinate(vsop87d_earth_L, 6);
    static const SplitCoordinate latitude = split_coordinate(vsop87d_earth_B, 5);
    static const SplitCoordinate radius = split_coordinate(vsop87d_earth_R, 6);
    earth_from_series(t, longitude, latitude, radius, split_sum, L, B, R);
}

namespace {

// Two doubles, in GCC's vector extension: the fast sum runs over two terms
// at a time, in an SSE register on any x86-64.
typedef double Double2 __attribute__((vector_size(16)));

// One series of earth_heliocentric_fast: its periodic terms as arrays of
// doubles, two terms to an element (the last padded with a zero amplitude),
// its constant terms (frequency 0) summed once in extended precision.
struct FastSeries {
    std::vector<Double2> amplitude, phase, frequency;
    long double constant = 0;
};

struct FastCoordinate {
    FastSeries power[highest_power + 1];
    std::int32_t powers = 0;
};

FastCoordinate fast_coordinate(const SeriesTable* tables, std::int32_t powers) {
    FastCoordinate coordinate;
    coordinate.powers = powers;
    for (std::int32_t p = 0; p < powers; ++p) {
        FastSeries& series = coordinate.power[p];
        const auto pairs = static_cast<std::size_t>(tables[p].count + 1) / 2;
        series.amplitude.reserve(pairs);
        series.phase.reserve(pairs);
        series.frequency.reserve(pairs);
        std::size_t periodic = 0;
        for (std::int32_t i = 0; i < tables[p].count; ++i) {
            const SeriesTerm& term = tables[p].terms[i];
            if (term.frequency == 0) {
                series.constant = series.constant + term.amplitude * cos_x(term.phase);
                continue;
            }
            if (periodic % 2 == 0) {
                series.amplitude.push_back(Double2{});
                series.phase.push_back(Double2{});
                series.frequency.push_back(Double2{});
            }
            series.amplitude.back()[periodic % 2] = static_cast<double>(term.amplitude);
            series.phase.back()[periodic % 2] = static_cast<double>(term.phase);
            series.frequency.back()[periodic % 2] = static_cast<double>(term.frequency);
            ++periodic;
        }
    }
    return coordinate;
}

// cos x, |x| up to about 1e6 rad, to about 1e-14 absolute beyond the
// rounding of x itself: x less the nearest multiple of 2 pi (rounded by
// adding and subtracting 1.5 * 2^52; 2 pi in two parts), then the Taylor
// series of cos to r^24, whose remainder on [-pi, pi] is below
// pi^26 / 26! = 2e-14.
inline Double2 fast_cos(Double2 x) {
    constexpr double inverse_two_pi = 0.15915494309189533577;
    constexpr double two_pi_high = 6.28318530717958623200;  // the double nearest 2 pi
    constexpr double two_pi_low = 2.44929359829470635445e-16;
    constexpr double round_shift = 6755399441055744.0;  // 1.5 * 2^52
    const Double2 k = (x * inverse_two_pi + round_shift) - round_shift;
    const Double2 r = (x - k * two_pi_high) - k * two_pi_low;
    const Double2 z = r * r;
    // (-1)^j / (2j)! for j = 12 down to 0, by Horner's scheme in z.
    constexpr double coefficients[] = {
        1.0 / 620448401733239439360000.0, -1.0 / 1124000727777607680000.0, 1.0 / 2432902008176640000.0,
        -1.0 / 6402373705728000.0,        1.0 / 20922789888000.0,          -1.0 / 87178291200.0,
        1.0 / 479001600.0,                -1.0 / 3628800.0,                1.0 / 40320.0,
        -1.0 / 720.0,                     1.0 / 24.0,                      -1.0 / 2.0,
        1.0,
    };
    Double2 c = z * coefficients[0] + coefficients[1];
    for (int j = 2; j < 13; ++j) c = c * z + coefficients[j];
    return c;
}

// sum over p of tau^p S_p, 1e-8 times, as TVSOP::sum_series.
long double fast_sum(const FastCoordinate& coordinate, long double tau) {
    long double S[highest_power + 1] = {};
    const double tau_double = static_cast<double>(tau);
    for (std::int32_t p = 0; p < coordinate.powers; ++p) {
        const FastSeries& series = coordinate.power[p];
        Double2 s = {};
        for (std::size_t i = 0; i < series.amplitude.size(); ++i)
            s += series.amplitude[i] * fast_cos(series.phase[i] + series.frequency[i] * tau_double);
        S[p] = series.constant + (static_cast<long double>(s[0]) + s[1]);
    }
    const long double sum = S[0] + tau * (S[1] + tau * (S[2] + tau * (S[3] + tau * (S[4] + tau * S[5]))));
    return 1e-8L * sum;
}

}  // namespace

void detail::earth_heliocentric_fast(TDateTime t, long double& L, long double& B, long double& R) {
    static const FastCoordinate longitude = fast_coordinate(vsop87d_earth_L, 6);
    static const FastCoordinate latitude = fast_coordinate(vsop87d_earth_B, 5);
    static const FastCoordinate radius = fast_coordinate(vsop87d_earth_R, 6);
    earth_from_series(t, longitude, latitude, radius, fast_sum, L, B, R);
}

namespace {

// The longitude series of earth_longitude_estimate: the periodic terms of at
// least estimate_threshold (1e-8 rad), the constant terms, and per power the
// sum of the amplitudes left out.
constexpr double estimate_threshold = 10;

struct EstimateTerm {
    double amplitude, phase, frequency;
};

struct LongitudeEstimateSeries {
    std::vector<EstimateTerm> power[highest_power + 1];
    double left_out[highest_power + 1] = {};
};

LongitudeEstimateSeries longitude_estimate_series() {
    LongitudeEstimateSeries series;
    for (std::int32_t p = 0; p <= highest_power; ++p)
        for (std::int32_t i = 0; i < vsop87d_earth_L[p].count; ++i) {
            const SeriesTerm& term = vsop87d_earth_L[p].terms[i];
            const auto amplitude = static_cast<double>(term.amplitude);
            if (term.frequency == 0 || std::fabs(amplitude) >= estimate_threshold)
                series.power[p].push_back(
                    {amplitude, static_cast<double>(term.phase), static_cast<double>(term.frequency)});
            else
                series.left_out[p] += std::fabs(amplitude);
        }
    return series;
}

}  // namespace

detail::BoundedValue detail::earth_longitude_estimate(TDateTime t) {
    static const LongitudeEstimateSeries series = longitude_estimate_series();
    TVSOPEarth body;
    body.set_instant(t);
    const double tau = static_cast<double>(body.millennia_since_j2000());
    double sum = 0, left_out = 0;
    for (std::int32_t p = highest_power; p >= 0; --p) {
        double s = 0;
        for (const EstimateTerm& term : series.power[p]) s += term.amplitude * std::cos(term.phase + term.frequency * tau);
        sum = sum * tau + s;
        left_out = left_out * std::fabs(tau) + series.left_out[p];
    }
    // The rounding of the arguments and of the sums in double precision adds
    // less than 1e-10 rad up to the year 9999 (the sum itself is about 5e4
    // rad there); the bound allows ten times that.
    constexpr double rounding = 1e-9;
    return {1e-8L * sum, 1e-8L * left_out + rounding};
}

}  // namespace quendar
