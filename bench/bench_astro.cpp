// Cost of the Moon's age: one call, and one month as the calendar draws it
// (31 noons).  Each call evaluates the full VSOP87D Earth, the lunar series
// and the nutation twice; nothing is cached.
//
// Each astronomy benchmark runs twice: with the library's own sine and cosine
// (kernel) and with the same code built with the x87 unit's FSIN and FCOS in
// their place (x87_fcos, see CMakeLists.txt).  The target for the kernel:
// BM_moon_age at most 0.5 times BM_moon_age/x87_fcos, on AMD processors too,
// where FCOS is cheap.  Compare the two within one run, for instance
//
//   taskset -c 1 bench_astro --benchmark_repetitions=15 --benchmark_enable_random_interleaving=true
//               --benchmark_report_aggregates_only=true
//
// pinned to one core: on a virtual machine whose cores are shared unevenly
// the kernel's sums, which depend on the processor's window of waiting
// operations, slow down more on a busy core than FCOS does.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "bench_common.h"
#include "fpmath.h"
#include "moon.h"
#include "vsop.h"

namespace {

using quendar::TDateTime;
using quendar::bench::BM_daily;

using MoonAge = long double (*)(TDateTime);
using EarthHeliocentric = void (*)(TDateTime, long double&, long double&, long double&);

BENCHMARK(BM_daily<quendar::moon_age>)->Name("BM_moon_age")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_daily<quendar_x87::moon_age>)->Name("BM_moon_age/x87_fcos")->Unit(benchmark::kMicrosecond);
// The bounded estimate from which the sheet takes its pictures.
long double estimated_age(TDateTime t) { return quendar::moon_age_estimate(t).age; }
BENCHMARK(BM_daily<estimated_age>)->Name("BM_moon_age_estimate")->Unit(benchmark::kMicrosecond);

template <MoonAge moon_age>
void BM_moon_age_month(benchmark::State& state) {
    const TDateTime first = 46023.5;  // 2026-01-01 12:00
    for (auto _ : state) {
        for (int d = 0; d < 31; ++d) benchmark::DoNotOptimize(moon_age(first + d));
    }
}
BENCHMARK(BM_moon_age_month<quendar::moon_age>)->Name("BM_moon_age_month")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_moon_age_month<quendar_x87::moon_age>)
    ->Name("BM_moon_age_month/x87_fcos")
    ->Unit(benchmark::kMillisecond);

template <EarthHeliocentric earth_heliocentric>
void BM_earth_heliocentric(benchmark::State& state) {
    long double L, B, R;
    for (auto _ : state) {
        earth_heliocentric(46000.5, L, B, R);
        benchmark::DoNotOptimize(L);
    }
}
BENCHMARK(BM_earth_heliocentric<quendar::earth_heliocentric>)
    ->Name("BM_earth_heliocentric")
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_earth_heliocentric<quendar_x87::earth_heliocentric>)
    ->Name("BM_earth_heliocentric/x87_fcos")
    ->Unit(benchmark::kMicrosecond);

// The extended cosine alone, against the two alternatives: the x87 unit's
// microcoded FCOS and glibc's cosl.  Each iteration takes the cosines of the
// 2,425 VSOP87 term arguments at one instant.
std::vector<long double> term_arguments() {
    std::vector<long double> arguments;
    const long double tau = 0.26L;
    const quendar::SeriesTable* coordinates[] = {quendar::vsop87d_earth_L, quendar::vsop87d_earth_B,
                                                 quendar::vsop87d_earth_R};
    const int powers[] = {6, 5, 6};
    for (int c = 0; c < 3; ++c)
        for (int p = 0; p < powers[c]; ++p)
            for (int i = 0; i < coordinates[c][p].count; ++i) {
                const quendar::SeriesTerm& term = coordinates[c][p].terms[i];
                arguments.push_back(term.phase + term.frequency * tau);
            }
    return arguments;
}

long double fcos(long double x) {
    asm("fcos" : "+t"(x));
    return x;
}

template <long double (*Cosine)(long double)>
void BM_cosines_of_the_series(benchmark::State& state) {
    const std::vector<long double> arguments = term_arguments();
    for (auto _ : state) {
        long double sum = 0;
        for (long double x : arguments) sum += Cosine(x);
        benchmark::DoNotOptimize(sum);
    }
}
long double library_cosl(long double x) { return cosl(x); }
BENCHMARK(BM_cosines_of_the_series<quendar::cos_x>)->Name("cosines/series_cos_x")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_cosines_of_the_series<fcos>)->Name("cosines/x87_fcos")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_cosines_of_the_series<library_cosl>)->Name("cosines/glibc_cosl")->Unit(benchmark::kMicrosecond);

}  // namespace
