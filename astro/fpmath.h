// Extended-precision arithmetic primitives and floating-point errors.
//
// Part of the compatibility layer (docs/compatibility.md), hence the classic
// names of its exceptions (EInvalidOp, EZeroDivide, EOverflow).
//
// All astronomy in Quendar is computed in the x87 80-bit extended format
// (long double on x86-64: 64-bit significand), rounded to nearest with ties to
// even.  The operations below are the primitives on which the angle functions
// and the series evaluation rest.  They differ from the plain <cmath> calls in
// two ways:
//
//  * Invalid operations raise an exception at the operation instead of
//    yielding NaN: the square root of a negative number, a trigonometric
//    function of a NaN or an infinity, and the conversion of a NaN, an
//    infinity or an out-of-range value to a 64-bit integer.  Division by zero
//    and overflow have their own exceptions.  Underflow, denormals and inexact
//    results pass silently.
//  * Sine and cosine are our own table-driven kernel, inline so that the
//    2,425-term VSOP87 sum makes no call per term, within 2 units in the
//    last place of glibc's sinl and cosl; the tangent is their quotient.
//    Arguments beyond about 1.05e8 in magnitude go to the library.
#pragma once

#include <bit>
#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <string>

static_assert(sizeof(long double) >= 10 && __LDBL_MANT_DIG__ == 64,
              "Quendar needs the x87 80-bit extended format for long double");

namespace quendar {

// Common base of the floating-point errors.
class EMathError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Invalid operation: square root of a negative number, a NaN or an infinity
// where a number is needed, or a value too large for a 64-bit integer.
class EInvalidOp : public EMathError {
public:
    explicit EInvalidOp(const std::string& what);
};

// Division of a finite, nonzero number by zero.
class EZeroDivide : public EMathError {
public:
    explicit EZeroDivide(const std::string& what);
};

// A finite operation whose result is too large for the extended format.
class EOverflow : public EMathError {
public:
    explicit EOverflow(const std::string& what);
};

// Square root; EInvalidOp for a negative argument or a NaN.
long double sqrt_x(long double x);

// Sine, cosine and tangent of an angle in radians; EInvalidOp for a NaN or an
// infinity.  Sine and cosine are inline (below).
inline long double sin_x(long double x);
inline long double cos_x(long double x);
long double tan_x(long double x);

// Two-argument arc tangent of y / x in radians, in [-pi, pi], with the
// quadrant from the signs of both arguments; atan2_x(0, 0) is 0.
// EInvalidOp for a NaN argument.
long double atan2_x(long double y, long double x);

// x rounded to the nearest integer, halves to the even integer, as a signed
// 64-bit integer.  EInvalidOp when x is a NaN, an infinity or outside the
// range of int64_t.  Inline (below).
inline std::int64_t round_to_int64(long double x);

// x / y; EZeroDivide when y is zero and x is nonzero, EInvalidOp for 0 / 0 or
// a NaN operand, EOverflow when a finite quotient exceeds the format.
long double divide_x(long double x, long double y);

// --- Inline definitions ---------------------------------------------------

namespace detail {

// An extended value as the nearest double and the rest, which holds the at
// most 11 bits of the 64-bit significand that the double lacks: their sum,
// formed in extended precision, is the value exactly.  The kernel loads its
// extended values so, because one load of an 80-bit value costs several
// micro-operations on every x86 (eight on AMD's Zen) and a load of a double
// one; the results are the same to the last bit.
struct SplitExtended {
    double high, rest;
};
constexpr SplitExtended split_extended(long double x) {
    const double high = static_cast<double>(x);
    return {high, static_cast<double>(x - high)};
}
constexpr long double joined(const SplitExtended& x) { return static_cast<long double>(x.high) + x.rest; }

// Raises the EInvalidOp of round_to_int64.
[[noreturn, gnu::cold]] void round_out_of_range(long double x);

}  // namespace detail

inline std::int64_t round_to_int64(long double x) {
    // The range check comes first: converting a value outside int64_t is
    // undefined in C++, so such a value must never reach the conversion.
    // Near 2^63 the extended format has no fractions left, so a value in
    // range stays in range once rounded.
    if (!(x >= -0x1p63L && x < 0x1p63L)) [[unlikely]]
        detail::round_out_of_range(x);
    // FISTP itself: to nearest, ties to even (the default mode).  llrintl
    // would be a library call.
    std::int64_t n;
    asm("fistpll %0" : "=m"(n) : "t"(x) : "st");
    return n;
}

namespace detail {

// Sine and cosine of the arguments that the kernel does not take: EInvalidOp
// for a NaN or an infinity, the library's sinl and cosl for the rest.
[[gnu::cold]] long double sin_outside(long double x);
[[gnu::cold]] long double cos_outside(long double x);

#ifdef QUENDAR_X87_TRIG

// The x87 unit's FSIN and FCOS in place of the kernel, for arguments below
// 2^63 in magnitude.  Only the benchmarks build the astronomy this way
// (bench/CMakeLists.txt), to compare the kernel with the processor's own
// instructions inside the same code.
template <unsigned q>
inline long double cos_shifted(long double x) {
    if (!(std::fabs(x) < 0x1p63L)) [[unlikely]]
        return q == 0 ? cos_outside(x) : sin_outside(x);
    if (q == 0)
        asm("fcos" : "+t"(x));
    else
        asm("fsin" : "+t"(x));
    return x;
}

#else

// cos(j pi/64) for j = 0 .. 127 as hi + lo: hi the nearest long double, lo
// the double nearest to the rest (about 117 bits in all); unit is the sign of
// hi where |hi| > 1/2 and 0 elsewhere.  Generated by tools/gen_cos_table.py.
struct CosTableEntry {
    long double hi;
    double lo;
    double unit;
};

// cos_table as the kernel reads it, hi split, and with the sum
// (hi - unit) + lo that the kernel forms of the sine's entry, rounded as the
// kernel rounds it (made from cos_table.inc when the program is compiled).
struct CosKernelEntry {
    SplitExtended hi;
    double lo;
    double unit;
    SplitExtended hi_less_unit_plus_lo;
};
struct CosKernelTable {
    CosKernelEntry entries[128];
};
extern const CosKernelTable cos_table;

// The kernel's two extended constants, split: P3 of pi/64 (below) and -1/6.
// Defined in fpmath.cpp, out of the compiler's sight here, so that it does
// not fold each sum back into one 80-bit constant.
struct KernelConstants {
    SplitExtended pio64_3, minus_one_sixth;
};
extern const KernelConstants kernel_constants;

// pi/64 = P1 + P2 + P3 (Cody & Waite) to 130 bits: P1 and P2 lie on the grids
// of 2^-35 and 2^-66 with 31 and 28 bits, so for |j| < 2^31 the products j P1
// and j P2 and both subtractions from x are exact; P3 has 64 bits.  P1 and P2
// are doubles and cost no extended load; P3 is kernel_constants.pio64_3.
inline constexpr double pio64_1 = 0x6487ed51p-35;
inline constexpr double pio64_2 = 0x85a308dp-66;
inline constexpr long double pio64_3 = 0xc4c6628b80dc1cd1p-132L;
// A double is enough: it moves x 64/pi by less than 3e-7 for |j| < 2^31, so j
// is the nearest integer or, within 3e-7 of a half, the next one, and |r|
// stays below pi/128 (1 + 6e-7).
inline constexpr double sixty_four_over_pi = 0x1.45f306dc9c883p+4;
// Adding and subtracting 1.5 * 2^63 rounds a value below 2^62 in magnitude to
// the nearest integer (ties to even) in the extended format itself.
inline constexpr double round_to_integer = 0x1.8p+63;

// j, an integer, as an int: FIST stores it without popping it from the
// register stack, and the table index leaves the path of r there.  A NaN or
// a j outside int32_t gives INT32_MIN, the x87 unit's integer indefinite.
inline std::int32_t fist(long double j) {
    std::int32_t i;
    asm("fistl %0" : "=m"(i) : "t"(j));
    return i;
}

// Evaluates v here.  The x87 stack holds eight values, and the compiler, left
// to itself, starts the second polynomial before the first is done and
// spills to memory.
inline void settle(long double& v) { asm("" : "+t"(v)); }

// x - j pi/64 as r + r_lo: r the rounded difference, r_lo its rounding
// error (both extended), for an integer j with |j| < 2^31 within one of
// x 64/pi.  (x - j P1) - j P2 is exact, the rest is rounded once in r.  An
// object holds P3 joined, so that a loop over many arguments loads it once.
struct ReducedAngle {
    long double r, r_lo;
};
struct AngleReducer {
    long double pio64_3 = joined(kernel_constants.pio64_3);
    ReducedAngle operator()(long double x, long double j) const {
        const long double b = (x - j * pio64_1) - j * pio64_2;  // exact
        const long double p3 = j * pio64_3;
        const long double r = b - p3;
        return {r, (b - r) - p3};
    }
};

// cos(a + r + r_lo) for a = i pi/64 (i taken modulo 128) and a reduced angle
// from AngleReducer: the second half of the kernel below, apart so that a
// sum over many arguments can reduce them all first (vsop.cpp).
//
// With C = cos a and S = sin a = cos(a - pi/2) from the table, and u the unit
// of S,
//
//     cos x = C + (((C_lo - ((S - u + S_lo) r + S (sin r - r + r_lo)))
//                   + C (cos r - 1)) - u r).
//
// Every term but C and u r is small, and u r is exact.  Where cos x crosses
// zero (i next to 32 and 96), C and u r cancel to a result in a lower binade
// than C; the split keeps that cancellation exact instead of rounding S r
// first, and r_lo, C_lo and S_lo keep the rounding errors of the reduction
// and of the table out of the result, which is within about 0.8 units in the
// last place (0.75 measured).  cos r - 1 and sin r - r are the Taylor series of degree 8 and
// 9 in r (the first omitted terms are below 3e-23 relative), by Horner's rule
// in z = r^2.  Only -1/6 needs the extended format; the other coefficients
// are exact or doubles.
//
// in_turn: the two polynomials and the small terms are evaluated one after
// the other (settle), as the one-argument kernel needs them with the rest of
// a caller's values on the x87 stack.  A loop that does nothing else (the
// second pass of vsop.cpp's sums) runs faster without: about 3 % of the
// Moon's age on Zen 5.  The same operations either way, so the same bits.
template <bool in_turn = true>
inline long double cos_of_reduced(const ReducedAngle& angle, std::uint32_t i) {
    const long double r = angle.r;
    const long double z = r * r;
    long double sin_r_minus_r =
        r * (z * (joined(kernel_constants.minus_one_sixth) + z * (1.0 / 120 + z * (-1.0 / 5040 + z * (1.0 / 362880))))) +
        angle.r_lo;
    if constexpr (in_turn) settle(sin_r_minus_r);
    const CosKernelEntry& s = cos_table.entries[(i - 32) & 127];
    const long double s_hi = joined(s.hi);
    long double small = joined(s.hi_less_unit_plus_lo) * r + s_hi * sin_r_minus_r;
    if constexpr (in_turn) settle(small);
    long double cos_r_minus_1 = z * (-0.5 + z * (1.0 / 24 + z * (-1.0 / 720 + z * (1.0 / 40320))));
    if constexpr (in_turn) settle(cos_r_minus_1);
    const CosKernelEntry& c = cos_table.entries[i & 127];
    const long double c_hi = joined(c.hi);
    return c_hi + (((c.lo - small) + c_hi * cos_r_minus_1) - s.unit * r);
}

// cos(x - q pi/2) in radians: q = 0 gives the cosine, q = 1 the sine.
//
// x = a + r + r_lo with a = j pi/64 the nearest table point, |r| <= pi/128
// (plus rounding) and r_lo the rounding error of r (AngleReducer), then
// cos_of_reduced with the table index j - 32 q.
//
// The kernel takes every x with |j| < 2^31, |x| up to about 1.05e8: there the
// reduction is exact.  The rest (NaN and infinity included, whose j
// comes back as INT32_MIN) goes to sin_outside and cos_outside.
template <unsigned q>
inline long double cos_shifted(long double x) {
    const long double j = (x * sixty_four_over_pi + round_to_integer) - round_to_integer;
    const std::int32_t n = fist(j);
    if (n == INT32_MIN) [[unlikely]]
        return q == 0 ? cos_outside(x) : sin_outside(x);
    const std::uint32_t i = static_cast<std::uint32_t>(n) - 32 * q;  // j - 32 q modulo 2^32
    return cos_of_reduced(AngleReducer{}(x, j), i);
}

// The kernel's j for x from an estimate, for sums that know x roughly before
// they have it exactly (vsop.cpp).  With c = sixty_four_over_pi, e = x c +
// table_point_shift in double precision, within 2^-20 of the exact value,
// gives j in n where x c lies more than 2^-19 from a half: that is the j of
// cos_shifted, which rounds x c to 64 bits (an error below 2^-36 here) and
// then to the nearest integer.  false elsewhere (about 4 arguments in a
// million), when x c is outside (-2^27, 2^27) and when e is not finite; n
// is then of no use, and the caller takes cos_x itself.
//
// Adding 1.5 * 2^28 to a double of magnitude below 2^27 rounds it to a
// multiple of 2^-24 and leaves that multiple, offset by 2^51, in the low 52
// bits of the sum: the test is integer arithmetic on them.
inline constexpr double table_point_shift = 0x1.8p+28;
inline bool table_point_of_estimate(double e, std::int32_t& n) {
    const auto bits = std::bit_cast<std::uint64_t>(e);
    // k = 2^24 (x c + 1/2), rounded: n is k / 2^24 rounded down, and the low
    // 24 bits of k are how far x c lies past the half below it.
    const std::int64_t k =
        static_cast<std::int64_t>(bits & 0xfffffffffffffu) - (std::int64_t{1} << 51) + (std::int64_t{1} << 23);
    n = static_cast<std::int32_t>(k >> 24);
    const auto past_half = static_cast<std::uint32_t>(k) & 0xffffffu;
    constexpr std::uint32_t margin = 32;  // 2^-19 in units of 2^-24
    // e in [2^28, 2^29) (a finite number, |x c| < 2^27), and x c not within
    // the margin of either half; no branch, for loops that test many.
    return ((bits >> 52) == 0x41b) & (past_half - margin <= 0xffffffu - 2 * margin);
}

#endif

}  // namespace detail

inline long double sin_x(long double x) {
    if (x == 0) return x;  // sin(-0) is -0; the kernel's sum would give +0
    return detail::cos_shifted<1>(x);
}
inline long double cos_x(long double x) { return detail::cos_shifted<0>(x); }

}  // namespace quendar
