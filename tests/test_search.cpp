// The one search of the events (astro/search.h) on functions whose roots
// and extrema are known in closed form: simple and steep crossings, a
// crossing at the start of a range, a grazing pair of roots that the
// curvature bound must find and a near miss that it must not, a flat
// extremum and a plateau, and the searches that the phases, the eclipses
// and the apsides walk from a start value.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <utility>
#include <vector>

#include "search.h"

using namespace quendar;
using namespace quendar::detail;

namespace {

constexpr long double pi = std::numbers::pi_v<long double>;

struct RootCase {
    const char* name;
    long double (*f)(double);
    double a, b;
    long double root;
};

// bracketed_root gives the first TDateTime on b's side: the pair of adjacent
// doubles around it straddles the crossing, whichever end the bracket came
// from.
TEST(Search, BracketedRootIsTheLastBitOfTheCrossing) {
    const RootCase cases[] = {
        {"line", [](double t) { return static_cast<long double>(t) - pi; }, 0, 10, pi},
        {"cube root of 2", [](double t) { return static_cast<long double>(t) * t * t - 2; }, 0, 3, std::cbrt(2.0L)},
        {"cosine", [](double t) { return std::cos(static_cast<long double>(t)); }, 1, 2, pi / 2},
        {"triple root", [](double t) { return std::pow(static_cast<long double>(t) - 1.25L, 3); }, -4, 9, 1.25L},
        {"step", [](double t) { return t < 0.3 ? -1.0L : 1.0L; }, 0, 1, static_cast<long double>(0.3)},
        {"far epoch", [](double t) { return static_cast<long double>(t) - 2958465.123456789L; }, 2958465, 2958466,
         2958465.123456789L},
    };
    for (const RootCase& c : cases) {
        for (const auto& [a, b] : {std::pair{c.a, c.b}, std::pair{c.b, c.a}}) {
            const double root = bracketed_root(c.f, a, c.f(a), b, c.f(b));
            const double before = std::nextafter(root, a);
            EXPECT_EQ(above(c.f(root)), above(c.f(b))) << c.name;
            EXPECT_NE(above(c.f(before)), above(c.f(b))) << c.name;
            EXPECT_LE(std::fabs(root - c.root), std::fabs(static_cast<long double>(root) - before)) << c.name;
        }
    }
}

// Every root of sin t in [0, 20): one exactly at the start of the range,
// which the scan must not lose, and the signs of the crossings.
TEST(Search, ScanFindsEveryRootInOrderWithItsDirection) {
    std::vector<std::pair<double, bool>> roots;
    scan_roots([](double t) { return std::sin(static_cast<long double>(t)); }, 0, 20, ScanBounds{1, 0, 0.05L, 1},
               [&](double t, bool rising) { roots.push_back({t, rising}); });
    ASSERT_EQ(roots.size(), 7u);
    for (std::size_t k = 0; k < roots.size(); ++k) {
        EXPECT_NEAR(roots[k].first, k * pi, 1e-14L * (k + 1)) << k;
        EXPECT_EQ(roots[k].second, k % 2 == 0) << k;
    }
}

// A parabola grazing zero between two short steps: with 1e-6 above zero the
// two roots 5 -+ 0.001 lie within one step and only the curvature bound
// finds them; with 1e-6 below, a near miss, there are none.
TEST(Search, GrazingDoubleRootIsFoundAndANearMissIsNot) {
    const ScanBounds bounds{12, 2.5L, 0.5L, 1};
    for (const long double lift : {1e-6L, -1e-6L}) {
        std::vector<std::pair<double, bool>> roots;
        const auto f = [lift](double t) { return lift - (t - 5.0L) * (t - 5.0L); };
        scan_roots(f, 0, 10, bounds, [&](double t, bool rising) { roots.push_back({t, rising}); });
        if (lift < 0) {
            EXPECT_TRUE(roots.empty());
            continue;
        }
        ASSERT_EQ(roots.size(), 2u);
        EXPECT_NEAR(roots[0].first, 4.999, 1e-12);
        EXPECT_TRUE(roots[0].second);
        EXPECT_NEAR(roots[1].first, 5.001, 1e-12);
        EXPECT_FALSE(roots[1].second);
    }
}

// Extrema by golden sections and by Brent's parabolas, a sharp one, a flat
// one ((t - 1)^4, whose values near the bottom differ only in their tiny
// magnitudes) and a plateau, where any instant on it is the extremum.
TEST(Search, ExtremaSharpFlatAndOnAPlateau) {
    const auto hill = [](double t) { return 1 - (t - 2.0L) * (t - 2.0L); };
    EXPECT_NEAR(bracketed_extremum(hill, 0, 3, 1, 1e-9L, [](double, long double) { return false; }).instant, 2, 1e-8);
    EXPECT_NEAR(parabolic_extremum(hill, 0, 3, 1.5, hill(1.5), 1, 1e-9L).instant, 2, 1e-8);

    const auto flat = [](double t) { return std::pow(t - 1.0L, 4); };
    const Extremum flat_bottom = bracketed_extremum(flat, -2, 3, -1, 1e-9L, [](double, long double) { return false; });
    EXPECT_NEAR(flat_bottom.instant, 1, 1e-8);
    EXPECT_NEAR(parabolic_extremum(flat, -2, 3, 0.5, flat(0.5), -1, 1e-9L).instant, 1, 1e-4);
    EXPECT_NEAR(minimum_within([](long double t) { return std::pow(t - 1, 4); }, -2, 3, 1e-9L), 1, 1e-8L);

    const auto plateau = [](double t) { return std::fmax(std::fabs(t - 5.0L) - 1, 0.0L); };
    const Extremum on_plateau = bracketed_extremum(plateau, 0, 9, -1, 1e-9L, [](double, long double) { return false; });
    EXPECT_GE(on_plateau.instant, 4);
    EXPECT_LE(on_plateau.instant, 6);
    EXPECT_LE(on_plateau.value, 1e-8L);

    // Every extremum of sin t in [0, 10), maxima and minima told apart.
    std::vector<std::pair<long double, bool>> extrema;
    scan_extrema([](double t) { return std::sin(static_cast<long double>(t)); }, 0, 10, 0.3L, 1e-9L,
                 [&](const Extremum& e, bool maximum) { extrema.push_back({e.instant, maximum}); });
    ASSERT_EQ(extrema.size(), 3u);
    for (std::size_t k = 0; k < extrema.size(); ++k) {
        EXPECT_NEAR(extrema[k].first, pi / 2 + k * pi, 1e-8L) << k;
        EXPECT_EQ(extrema[k].second, k % 2 == 0) << k;
    }
}

// The eclipses' searches over long double instants: a root reached by steps
// outwards on either side (and none when the limit comes first), the
// deepest of two dips on a grid where a golden section over the whole
// range would settle in the wrong one, and regula falsi on a steep curve.
TEST(Search, EclipseSearchesOutwardsOnAGridAndWithin) {
    const auto f = [](long double t) { return t * t - 4; };
    EXPECT_NEAR(*root_outwards(f, 0, f(0), +1, 0.3L, 3, 1e-12L), 2, 1e-11L);
    EXPECT_NEAR(*root_outwards(f, 0, f(0), -1, 0.3L, -3, 1e-12L), -2, 1e-11L);
    EXPECT_FALSE(root_outwards(f, 0, f(0), +1, 0.3L, 1.5L, 1e-12L));

    // cos 3t - t / 10 on [0, 4]: dips at (pi + asin(1/30)) / 3 and one
    // period later, the later one 0.21 deeper.
    const auto dips = [](long double t) { return std::cos(3 * t) - t / 10; };
    const long double deepest = (3 * pi + std::asin(1.0L / 30)) / 3;
    EXPECT_NEAR(minimum_on_grid(dips, 0, 4, 0.1L, 1e-10L), deepest, 1e-8L);
    EXPECT_GT(std::fabs(minimum_within(dips, 0, 4, 1e-10L) - deepest), 1);

    const auto steep = [](long double t) { return std::exp(20 * t) - 2; };
    EXPECT_NEAR(root_within(steep, 0, steep(0), 1, steep(1), 1e-12L), std::log(2.0L) / 20, 1e-11L);
}

// The searches from a start value: secant steps to the cube root of 2 from
// 1 (and no settling for a function without a root), and parabolas walking
// to the minimum of an asymmetric valley from five units off, through a
// stretch where the samples bend the wrong way.
TEST(Search, SecantAndParabolasFromAStartValue) {
    const auto cube = [](long double t) { return t * t * t - 2; };
    const SecantRoot r = secant_root(cube, 1, 3, 1e-15L, 20);
    EXPECT_TRUE(r.settled);
    EXPECT_NEAR(r.root, std::cbrt(2.0L), 1e-15L);
    EXPECT_FALSE(secant_root([](long double t) { return t * t + 1; }, 1, 2, 1e-15L, 12).settled);

    // (x^2 + 0.1 x^3) with x = t - 7.2: a minimum at x = 0, a maximum at
    // x = -6.67, and f'' < 0 left of x = -3.33.
    const auto valley = [](long double t) {
        const long double x = t - 7.2L;
        return x * x + 0.1L * x * x * x;
    };
    static constexpr long double steps[] = {0.1L, 0.01L, 0.001L};
    const std::optional<long double> bottom = extremum_by_parabolas(valley, 2, -1, steps, 1, 20);
    ASSERT_TRUE(bottom);
    EXPECT_NEAR(*bottom, 7.2L, 1e-7L);
    const auto hill = [&](long double t) { return -valley(t); };
    EXPECT_NEAR(*extremum_by_parabolas(hill, 5.5L, 1, steps, 1, 20), 7.2L, 1e-7L);
    // A start from which the descent leads away (the cubic falls without
    // end to the left): no extremum within the rounds allowed.
    EXPECT_FALSE(extremum_by_parabolas(valley, -40, -1, steps, 1, 20));
}

}  // namespace
