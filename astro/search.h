// The one search of the library's events in time: a root of a continuous
// function bracketed by a change of sign, narrowed down to the last bit of a
// TDateTime; an extremum bracketed between two instants; and the scan that
// walks through a range and brackets every root by a bound on the function's
// rate (and, where the function may touch zero and turn back, by a bound on
// its curvature).  Moonrise and moonset, the Moon's transits, the Sun's
// events, the Moon's sign entries and its declination turns are all found
// with it; the eclipses' contacts and maxima, which need a millisecond rather
// than the last bit, with the searches over long double at the end (a root
// reached by steps outwards, a minimum bracketed on a grid); the principal
// phases with the secant steps from a start value, the apsides with
// parabolas through three samples.  Those last two are kept as they were
// written for their events: the phases' instants and the apsides are part of
// the results that must stay the same to the last bit, and a bracketing
// search reaches another last bit.  Internal to the astronomy library.
//
// The functions are evaluated at TDateTime (double) instants and return a
// long double; "above" means f >= 0.  Instants are in whatever scale the
// caller's function reads (TT throughout the library).
#pragma once

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <optional>
#include <span>

#include "datetime.h"

namespace quendar::detail {

inline bool above(long double f) { return f >= 0; }

// A root's bracket under regula falsi with the Illinois modification (Dowell
// and Jarratt 1971): the ends a and b, f's values there, and which end the
// last step kept.  A new point on b's side replaces b; when b was replaced
// the step before as well, f(a) is halved, so that the next secant falls
// nearer a and the far end does not stay put as in plain regula falsi.  T is
// the type of the instants (double or long double).
template <class T>
struct IllinoisBracket {
    T a, b;
    long double fa, fb;
    int kept = 0;  // +1 when the last step kept a, -1 when it kept b

    void narrow(T m, long double fm, bool on_b_side) {
        if (on_b_side) {
            b = m, fb = fm;
            if (kept == 1) fa = fa / 2;
            kept = 1;
        } else {
            a = m, fa = fm;
            if (kept == -1) fb = fb / 2;
            kept = -1;
        }
    }
};

// The root of f between a and b, where f(a) = fa and f(b) = fb lie on
// different sides (above() differs): the first TDateTime at which f has b's
// side, the other end of the pair of adjacent TDateTime values that straddle
// the crossing.  So the instant does not depend on where a search started.
// Illinois steps, bisection when they stall.
template <class F>
double bracketed_root(F&& f, double a, long double fa, double b, long double fb) {
    const bool b_side = above(fb);
    IllinoisBracket<double> r{a, b, fa, fb};
    for (int i = 0;; ++i) {
        const double next = std::nextafter(r.a, r.b);
        if (next == r.b) break;
        double m = i < 40 ? static_cast<double>(r.a + (r.b - r.a) * (r.fa / (r.fa - r.fb))) : r.a + (r.b - r.a) / 2;
        if (!(m > std::min(r.a, r.b) && m < std::max(r.a, r.b))) m = r.a + (r.b - r.a) / 2;
        if (!(m > std::min(r.a, r.b) && m < std::max(r.a, r.b))) m = next;
        const long double fm = f(m);
        r.narrow(m, fm, above(fm) == b_side);
    }
    return r.b;
}

// Golden-section search (Kiefer 1953) between lo and hi for the point at
// which g is best, `better(g(x), g(y))` saying that x is better than y: the
// bracket shrinks by the golden ratio at every step, with one new value of
// g, until it is narrower than `tolerance` (or after 200 steps), or until
// `stop(x, g(x))` holds at one of its two inner points.  g must have one
// best point between lo and hi.  Gives the bracket and its better inner
// point (or the point at which stop held) with g's value there.
struct GoldenSection {
    long double lo, hi;
    long double best, value;
};

template <class G, class Better, class Stop>
GoldenSection golden_section(G&& g, long double lo, long double hi, long double tolerance, Better&& better,
                             Stop&& stop) {
    const long double inverse_phi = 0.61803398874989484820L;
    long double c = hi - (hi - lo) * inverse_phi, d = lo + (hi - lo) * inverse_phi;
    long double fc = g(c), fd = g(d);
    for (int i = 0; i < 200 && hi - lo > tolerance; ++i) {
        if (stop(c, fc)) return {lo, hi, c, fc};
        if (stop(d, fd)) return {lo, hi, d, fd};
        if (better(fc, fd)) {
            hi = d, d = c, fd = fc;
            c = hi - (hi - lo) * inverse_phi;
            fc = g(c);
        } else {
            lo = c, c = d, fc = fd;
            d = lo + (hi - lo) * inverse_phi;
            fd = g(d);
        }
    }
    return better(fc, fd) ? GoldenSection{lo, hi, c, fc} : GoldenSection{lo, hi, d, fd};
}

// The extremum of f between a and b: its maximum for sign = +1, its minimum
// for sign = -1, by golden sections until the bracket is narrower than
// `tolerance` days or `stop(instant, value)` says enough (the grazing search
// stops as soon as the function reaches the other side).  f must have one
// extremum of that kind between a and b.
struct Extremum {
    double instant;
    long double value;
};

template <class F, class Stop>
Extremum bracketed_extremum(F&& f, double a, double b, long double sign, long double tolerance, Stop&& stop) {
    const auto at = [&](long double t) { return f(static_cast<double>(t)); };
    const auto better = [sign](long double x, long double y) { return sign * x > sign * y; };
    const auto enough = [&](long double t, long double ft) { return stop(static_cast<double>(t), ft); };
    const GoldenSection found = golden_section(at, a, b, tolerance, better, enough);
    return {static_cast<double>(found.best), found.value};
}

// The extremum of f between a and b, given an inner point x0 at which f is
// larger (sign = +1) or smaller (sign = -1) than at both ends: Brent's
// method, parabolas through the best three points with golden sections
// where a parabola does not help, until the extremum is known to
// `tolerance` days.  For a smooth extremum, such as a turn of the Moon's
// declination, about ten evaluations where golden sections alone need
// forty.
template <class F>
Extremum parabolic_extremum(F&& f, double a, double b, double x0, long double f0, long double sign,
                            long double tolerance) {
    // The minimum of g(u) = -sign f(x0 + u), with u counted from x0 so that
    // the small steps near the end keep their digits.
    const auto g = [&](long double u) { return -sign * f(static_cast<double>(x0 + u)); };
    const long double golden = 0.38196601125010515180L;
    long double lo = static_cast<long double>(a) - x0, hi = static_cast<long double>(b) - x0;
    long double x = 0, w = 0, v = 0;
    long double gx = -sign * f0, gw = gx, gv = gx;
    long double d = 0, e = 0;
    for (int i = 0; i < 100; ++i) {
        const long double middle = (lo + hi) / 2;
        if (std::fabs(x - middle) <= 2 * tolerance - (hi - lo) / 2) break;
        bool parabola = false;
        if (std::fabs(e) > tolerance) {
            const long double r = (x - w) * (gx - gv);
            long double q = (x - v) * (gx - gw);
            long double p = (x - v) * q - (x - w) * r;
            q = 2 * (q - r);
            if (q > 0) p = -p;
            q = std::fabs(q);
            const long double e_before = e;
            e = d;
            if (std::fabs(p) < std::fabs(q * e_before / 2) && p > q * (lo - x) && p < q * (hi - x)) {
                d = p / q;
                const long double u = x + d;
                if (u - lo < 2 * tolerance || hi - u < 2 * tolerance) d = middle > x ? tolerance : -tolerance;
                parabola = true;
            }
        }
        if (!parabola) {
            e = x >= middle ? lo - x : hi - x;
            d = golden * e;
        }
        const long double u = std::fabs(d) >= tolerance ? x + d : x + (d > 0 ? tolerance : -tolerance);
        const long double gu = g(u);
        if (gu <= gx) {
            if (u >= x) lo = x;
            else hi = x;
            v = w, gv = gw;
            w = x, gw = gx;
            x = u, gx = gu;
        } else {
            if (u < x) lo = u;
            else hi = u;
            if (gu <= gw || w == x) {
                v = w, gv = gw;
                w = u, gw = gu;
            } else if (gu <= gv || v == x || v == w) {
                v = u, gv = gu;
            }
        }
    }
    return {static_cast<double>(x0 + x), -sign * gx};
}

// Bounds for scan_roots, in the function's unit per day: |f'| <= max_rate
// always, and |f''| <= max_curvature (0: f never turns back to the side it
// left without crossing, so no search for grazing pairs).  The scan steps by
// |f| / max_rate, which cannot jump over a root, but by at least short_step
// and at most long_step days.
struct ScanBounds {
    long double max_rate;
    long double max_curvature;
    long double short_step;
    long double long_step;
};

// Every root of f with from <= root < to, in time order, each reported as
// found(instant, rising) with the instant of bracketed_root and rising when
// f goes from below to above.  It starts one TDateTime before `from`, so
// that a root exactly at `from` is a change of sign too.  Where a step had to
// be the short one and f keeps its side at both ends, the curvature bound
// tells whether two roots can hide in between (a body grazing a circle of
// altitude); if they can, the extremum there decides.
template <class F, class Found>
void scan_roots(F&& f, double from, double to, const ScanBounds& bounds, Found&& found) {
    const auto report = [&](double a, long double fa, double b, long double fb) {
        const double root = bracketed_root(f, a, fa, b, fb);
        if (root >= from && root < to) found(root, above(fb));
    };
    double a = std::nextafter(from, -std::numeric_limits<double>::infinity());
    long double fa = f(a);
    while (a < to) {
        const long double safe_step = std::fabs(fa) / bounds.max_rate;
        const bool forced = safe_step < bounds.short_step;
        const long double step = std::min(std::max(safe_step, bounds.short_step), bounds.long_step);
        double b = static_cast<double>(a + step);
        if (b <= a) b = std::nextafter(a, to);
        b = std::min(b, to);
        const long double fb = f(b);
        if (above(fa) != above(fb)) {
            report(a, fa, b, fb);
        } else if (forced && bounds.max_curvature > 0) {
            // Two roots in between need room for f to get there and back at
            // the bounded rate, and more bend than the curvature bound allows
            // for the chord.
            const long double width = b - a;
            const long double nearer = std::min(std::fabs(fa), std::fabs(fb));
            if (std::fabs(fa) + std::fabs(fb) <= bounds.max_rate * width &&
                nearer <= bounds.max_curvature * width * width / 8) {
                const bool side = above(fa);
                const Extremum turn = bracketed_extremum(
                    f, a, b, side ? -1 : 1, 1e-8L,
                    [side](double, long double value) { return above(value) != side; });
                if (above(turn.value) != side && turn.instant > a && turn.instant < b) {
                    report(a, fa, turn.instant, turn.value);
                    report(turn.instant, turn.value, b, fb);
                }
            }
        }
        a = b;
        fa = fb;
    }
}

// Every extremum of f with from <= instant < to, in time order, reported as
// found(extremum, maximum).  f is sampled every `step` days, from one step
// before `from` to one step after `to`; an extremum is bracketed by three
// samples whose middle one is the largest or the smallest, so extrema must
// lie more than two steps apart (f's rate must change sign at most once
// between samples).  Each is narrowed down by parabolic_extremum to
// `tolerance` days.
template <class F, class Found>
void scan_extrema(F&& f, double from, double to, long double step, long double tolerance, Found&& found) {
    double t0 = static_cast<double>(from - step);
    double t1 = static_cast<double>(t0 + step);
    long double f0 = f(t0), f1 = f(t1);
    while (t1 < to + step) {
        const double t2 = static_cast<double>(t1 + step);
        const long double f2 = f(t2);
        const bool maximum = f1 > f0 && f1 >= f2, minimum = f1 < f0 && f1 <= f2;
        if (maximum || minimum) {
            const Extremum e = parabolic_extremum(f, t0, t2, t1, f1, maximum ? 1 : -1, tolerance);
            if (e.instant >= from && e.instant < to) found(e, maximum);
        }
        t0 = t1, f0 = f1;
        t1 = t2, f1 = f2;
    }
}

// The x in [a, b] at which f is least (long double instants, as the eclipses
// search in them), by golden-section search down to an
// interval of `tolerance` days; f is taken to have one minimum there.
template <class F>
long double minimum_within(F f, long double a, long double b, long double tolerance) {
    const GoldenSection found =
        golden_section(f, a, b, tolerance, std::less<long double>(), [](long double, long double) { return false; });
    return (found.lo + found.hi) / 2;
}

// The root of f between a and b, where f has the values fa and fb of opposite
// signs (or one of them zero): regula falsi with the Illinois modification,
// down to an interval of `tolerance` days (not to the last bit, as
// bracketed_root: the eclipses need a millisecond).
template <class F>
long double root_within(F f, long double a, long double fa, long double b, long double fb, long double tolerance) {
    if (fa == 0) return a;
    if (fb == 0) return b;
    IllinoisBracket<long double> r{a, b, fa, fb};
    for (int i = 0; i < 200 && std::fabs(r.b - r.a) > tolerance; ++i) {
        long double m = i < 100 ? (r.a * r.fb - r.b * r.fa) / (r.fb - r.fa) : (r.a + r.b) / 2;
        if (!(m > std::min(r.a, r.b) && m < std::max(r.a, r.b))) m = (r.a + r.b) / 2;
        const long double fm = f(m);
        if (fm == 0) return m;
        r.narrow(m, fm, (fm < 0) == (r.fb < 0));
    }
    return (r.a + r.b) / 2;
}

// The root of f beside t0, where f(t0) = f0 < 0, towards `direction` (+1
// later, -1 earlier) and no further than `limit`: steps of `step` days
// outwards until f is no longer negative, then root_within in the last step,
// to `tolerance` days.  std::nullopt if f is still negative at `limit`.  The
// step must be short enough that f cannot cross zero twice within one (an
// eclipse's contacts lie hours apart).
template <class F>
std::optional<long double> root_outwards(F f, long double t0, long double f0, int direction, long double step,
                                         long double limit, long double tolerance) {
    long double a = t0, fa = f0;
    for (;;) {
        long double b = a + direction * step;
        if (direction > 0 ? b > limit : b < limit) b = limit;
        const long double fb = f(b);
        if (fb >= 0) return root_within(f, a, fa, b, fb, tolerance);
        if (b == limit) return std::nullopt;
        a = b, fa = fb;
    }
}

// The least value of f on [a, b]: f sampled every `step` days from a to
// about b (the last sample may lie up to step / 2 beyond it), then
// minimum_within between the neighbours of the least sample, clipped to
// [a, b], to `tolerance` days.  For a function with more than one dip in the
// range, of which the deepest is wanted, as long as the dips lie more than a
// step apart.
template <class F>
long double minimum_on_grid(F f, long double a, long double b, long double step, long double tolerance) {
    long double best = a, best_value = f(best);
    for (long double t = a + step; t <= b + step / 2; t = t + step) {
        const long double v = f(t);
        if (v < best_value) best = t, best_value = v;
    }
    return minimum_within(f, std::max(a, best - step), std::min(b, best + step), tolerance);
}

// A root of g from a start value t0 near it, by secant steps: the first with
// the slope `first_slope` (g's unit per day), then through the last two
// points, until two successive points are closer than `tolerance` days or
// after max_steps steps.  settled is false when they are still further
// apart (or g repeats a value first).  No bracket: for a smooth g whose root
// is known to lie close to t0 (the phases: Meeus's estimates lie within
// minutes of the roots), where it takes three or four evaluations.
struct SecantRoot {
    long double root;
    bool settled;
};

template <class G>
SecantRoot secant_root(G&& g, long double t0, long double first_slope, long double tolerance, int max_steps) {
    long double g0 = g(t0);
    long double t1 = t0 - g0 / first_slope;
    for (int step = 0; step < max_steps && std::fabs(t1 - t0) >= tolerance; ++step) {
        const long double g1 = g(t1);
        if (g1 == g0) break;
        const long double t2 = t1 - g1 * (t1 - t0) / (g1 - g0);
        t0 = t1, g0 = g1, t1 = t2;
    }
    return {t1, !(std::fabs(t1 - t0) >= tolerance)};
}

// The maximum (sign = +1) or minimum (sign = -1) of f near `start`, by the
// vertices of parabolas through f(t - h), f(t), f(t + h) for each h of
// `steps` in turn, the widest first; the next h is taken once the vertex
// lies within 2 h of t.  Where the three samples bend the wrong way, or the
// vertex lies more than `jump` days off, t moves by `jump` towards the
// better side instead.  std::nullopt after max_rounds parabolas without
// reaching the last h.  The error of the vertex is that of a parabola
// through the function: about f''' h^2 / (6 f'') for the last h.
template <class F>
std::optional<long double> extremum_by_parabolas(F&& f, long double start, long double sign,
                                                 std::span<const long double> steps, long double jump,
                                                 int max_rounds) {
    long double t = start;
    for (std::size_t round = 0, i = 0; i < steps.size(); ++round) {
        if (round > static_cast<std::size_t>(max_rounds)) return std::nullopt;
        const long double h = steps[i];
        const long double before = f(t - h), middle = f(t), after = f(t + h);
        const long double curvature = before - 2 * middle + after;
        const bool right_kind = sign * curvature < 0;
        long double shift = right_kind ? h * (before - after) / (2 * curvature) : 0;
        if (!right_kind || std::fabs(shift) > jump) {
            // Not near the extremum yet: move towards it.
            shift = sign * (after - before) > 0 ? jump : -jump;
        } else if (std::fabs(shift) <= 2 * h) {
            ++i;
        }
        t = t + shift;
    }
    return t;
}

}  // namespace quendar::detail
