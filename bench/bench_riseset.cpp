// Cost of a month of moonrises and moonsets at one place beside that of one
// Moon age, with the library's sine and cosine and with the x87 unit's FCOS
// build of bench_astro (the reference): the target is that a month of rises
// and sets costs no more than 16 Moon ages of the FCOS build.  All run in the
// same program, so the ratios hold whatever the speed of the machine.
//
//   bench_riseset --benchmark_repetitions=10 --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>

#include "bench_common.h"
#include "moon.h"
#include "riseset.h"

namespace {

using quendar::TDateTime;
using quendar::bench::BM_daily;

BENCHMARK(BM_daily<quendar::moon_age>)->Name("moon_age")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_daily<quendar_x87::moon_age>)->Name("moon_age/x87_fcos")->Unit(benchmark::kMicrosecond);

// The months of quendar::bench::each_month at latitude state.range(0)
// (degrees north) and 13.4 degrees east.
void BM_rises_and_sets_month(benchmark::State& state) {
    const quendar::GeoPlace place{static_cast<long double>(state.range(0)), 13.4L};
    quendar::bench::each_month(state, [&](TDateTime from, TDateTime to) {
        benchmark::DoNotOptimize(quendar::moon_rises_and_sets(place, from, to));
    });
}
BENCHMARK(BM_rises_and_sets_month)
    ->Name("moon_rises_and_sets_month/latitude")
    ->Arg(0)
    ->Arg(52)
    ->Arg(70)
    ->Arg(80)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
