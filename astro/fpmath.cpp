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

// 2^63, the first value outside int64_t.
constexpr long double two_63 = 9223372036854775808.0L;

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
// The table of the sine and cosine kernel in fpmath.h.
const CosTableEntry cos_table[128] = {
#include "cos_table.inc"
};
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

std::int64_t round_to_int64(long double x) {
    // The range check comes first: converting a value outside int64_t is
    // undefined in C++, so such a value must never reach the conversion.
    // Near 2^63 the extended format has no fractions left, so a value in
    // range stays in range once rounded.
    if (!(x >= -two_63 && x < two_63)) throw EInvalidOp("Rundung von " + show(x) + " auf 64 Bit");
    // FISTP itself rather than llrintl, which is a library call: to nearest,
    // ties to even (the default mode).
    std::int64_t n;
    asm("fistpll %0" : "=m"(n) : "t"(x) : "st");
    return n;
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
