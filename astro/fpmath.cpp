#include "fpmath.h"

#include <cmath>
#include <limits>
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

// 2^63: the x87 unit's FSIN, FCOS and FPTAN reduce their argument only below
// this magnitude, and it is the first value outside int64_t.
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

// The x87 instructions work on the top of the register stack: "+t" ties the
// operand to st(0).  FPTAN replaces st(0) by the tangent and then pushes 1.0,
// so the tangent ends in st(1) ("=u") under the 1.0 in st(0) ("=t").
long double sin_x(long double x) {
    require_finite(x, "Sinus");
    if (std::fabs(x) >= two_63) return std::sin(x);
    asm("fsin" : "+t"(x));
    return x;
}

long double cos_x(long double x) {
    require_finite(x, "Kosinus");
    if (std::fabs(x) >= two_63) return std::cos(x);
    asm("fcos" : "+t"(x));
    return x;
}

long double tan_x(long double x) {
    require_finite(x, "Tangens");
    if (std::fabs(x) >= two_63) return std::tan(x);
    long double one, tangent;
    asm("fptan" : "=t"(one), "=u"(tangent) : "0"(x));
    return tangent;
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
    return static_cast<std::int64_t>(std::nearbyint(x));  // to nearest, ties to even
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
