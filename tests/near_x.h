// EXPECT_NEAR for long double: gtest's own EXPECT_NEAR compares in double,
// which hides everything below about 1e-16 relative.
#pragma once

#include <cmath>
#include <cstdio>

#include <gtest/gtest.h>

inline ::testing::AssertionResult near_x(const char* a_text, const char* b_text, const char*,
                                         long double a, long double b, long double tolerance) {
    if (std::fabs(a - b) <= tolerance) return ::testing::AssertionSuccess();
    char buffer[256];
    std::snprintf(buffer, sizeof buffer, "%.21Lg vs %.21Lg: difference %.3Lg exceeds %.3Lg", a, b,
                  std::fabs(a - b), tolerance);
    return ::testing::AssertionFailure() << a_text << " and " << b_text << ": " << buffer;
}

#define EXPECT_NEAR_X(a, b, tolerance) EXPECT_PRED_FORMAT3(near_x, a, b, tolerance)
