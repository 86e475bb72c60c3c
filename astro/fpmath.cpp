#include "fpmath.h"

#include <cmath>
#include <sstream>

namespace quendar {

namespace {

std::string describe(const char* message, const std::string& what) {
    return what.empty() ? std::string(message) : std::string(message) + ": " + what;
}

std::string show(long double x) {
    std::ostringstream s;
    s.precision(21);
    s << x;
    return s.str();
}

void require_finite(long double x, const char* operation) {
    if (!std::isfinite(x)) throw EInvalidOp(std::string(operation) + " von " + show(x));
}

}  // namespace

EInvalidOp::EInvalidOp(const std::string& what)
    : EMathError(describe("Ungültige Gleitkommaoperation", what)) {}
EZeroDivide::EZeroDivide(const std::string& what)
    : EMathError(describe("Gleitkommadivision durch Null", what)) {}
EOverflow::EOverflow(const std::string& what)
    : EMathError(describe("Gleitkommaüberlauf", what)) {}

long double sqrt_x(long double x) {
    if (!(x >= 0)) throw EInvalidOp("Quadratwurzel von " + show(x));
    return std::sqrt(x);
}

namespace detail {

#ifndef QUENDAR_X87_TRIG

namespace {

constexpr bool exact(long double x) { return joined(split_extended(x)) == x; }

// The table of the sine and cosine kernel in fpmath.h, as generated.
constexpr CosTableEntry generated_cos_table[128] = {
#include "cos_table.inc"
};

constexpr bool table_splits_exactly() {
    for (const CosTableEntry& entry : generated_cos_table)
        if (!exact(entry.hi) || !exact((entry.hi - entry.unit) + entry.lo)) return false;
    return true;
}
static_assert(table_splits_exactly() && exact(pio64_3) && exact(-1.0L / 6));

constexpr CosKernelTable kernel_table() {
    CosKernelTable table{};
    for (int j = 0; j < 128; ++j) {
        const CosTableEntry& entry = generated_cos_table[j];
        table.entries[j] = {split_extended(entry.hi), entry.lo, entry.unit,
                            split_extended((entry.hi - entry.unit) + entry.lo)};
    }
    return table;
}

}  // namespace

// The kernel's table: the generated one with hi split.
constexpr CosKernelTable cos_table = kernel_table();
const KernelConstants kernel_constants = {split_extended(pio64_3), split_extended(-1.0L / 6)};

#endif

long double sin_outside(long double x) {
    require_finite(x, "Sinus");
    return std::sin(x);
}

long double cos_outside(long double x) {
    require_finite(x, "Kosinus");
    return std::cos(x);
}

}  // namespace detail

// The tangent as the quotient of the two, whose exact reduction keeps it
// accurate next to the poles: tan of the extended pi/2, which lies just above
// the true pi/2, is about -3.9e19.  No extended value is an odd multiple of
// pi/2, and the cosine there is tiny but not zero.
long double tan_x(long double x) {
    require_finite(x, "Tangens");
    return sin_x(x) / cos_x(x);
}

long double atan2_x(long double y, long double x) {
    if (std::isnan(y) || std::isnan(x)) throw EInvalidOp("Arkustangens von NaN");
    return std::atan2(y, x);
}

void detail::round_out_of_range(long double x) {
    throw EInvalidOp("Rundung von " + show(x) + " auf 64 Bit");
}

long double divide_x(long double x, long double y) {
    if (std::isnan(x) || std::isnan(y) || (x == 0 && y == 0) || (std::isinf(x) && std::isinf(y)))
        throw EInvalidOp("Division " + show(x) + " / " + show(y));
    if (y == 0) throw EZeroDivide(show(x) + " / 0");
    long double q = x / y;
    if (std::isinf(q) && std::isfinite(x)) throw EOverflow(show(x) + " / " + show(y));
    return q;
}

}  // namespace quendar
