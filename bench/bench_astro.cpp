// Cost of the Moon's age: one call, and one month as the calendar draws it
// (31 noons).  Each call evaluates the full VSOP87D Earth, the lunar series
// and the nutation twice; nothing is cached.
#include <benchmark/benchmark.h>

#include "moon.h"
#include "vsop.h"

namespace {

using quendar::TDateTime;

void BM_moon_age(benchmark::State& state) {
    TDateTime t = 46000.5;
    for (auto _ : state) {
        benchmark::DoNotOptimize(quendar::moon_age(t));
        t += 1;
    }
}
BENCHMARK(BM_moon_age)->Unit(benchmark::kMicrosecond);

void BM_moon_age_month(benchmark::State& state) {
    const TDateTime first = 46023.5;  // 2026-01-01 12:00
    for (auto _ : state) {
        for (int d = 0; d < 31; ++d) benchmark::DoNotOptimize(quendar::moon_age(first + d));
    }
}
BENCHMARK(BM_moon_age_month)->Unit(benchmark::kMillisecond);

void BM_earth_heliocentric(benchmark::State& state) {
    long double L, B, R;
    for (auto _ : state) {
        quendar::earth_heliocentric(46000.5, L, B, R);
        benchmark::DoNotOptimize(L);
    }
}
BENCHMARK(BM_earth_heliocentric)->Unit(benchmark::kMicrosecond);

}  // namespace
