// Extended-precision arithmetic primitives and floating-point errors.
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
//  * Sine, cosine and tangent are our own extended-precision series with an
//    exact reduction by pi/2, within a few units in the last place: several
//    times faster than the library's software versions and than the x87
//    unit's microcoded FSIN and FCOS, which matters for the 2,425-term VSOP87
//    sum.  Very large arguments fall back to the library.
#pragma once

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
// infinity.
long double sin_x(long double x);
long double cos_x(long double x);
long double tan_x(long double x);

// Two-argument arc tangent of y / x in radians, in [-pi, pi], with the
// quadrant from the signs of both arguments; atan2_x(0, 0) is 0.
// EInvalidOp for a NaN argument.
long double atan2_x(long double y, long double x);

// x rounded to the nearest integer, halves to the even integer, as a signed
// 64-bit integer.  EInvalidOp when x is a NaN, an infinity or outside the
// range of int64_t.
std::int64_t round_to_int64(long double x);

// x / y; EZeroDivide when y is zero and x is nonzero, EInvalidOp for 0 / 0 or
// a NaN operand, EOverflow when a finite quotient exceeds the format.
long double divide_x(long double x, long double y);

}  // namespace quendar
