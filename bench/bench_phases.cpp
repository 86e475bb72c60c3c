// Cost of the principal phases of one month beside that of one Moon age: the
// target is that a month's phases cost no more than 16 ages.  Both run in the
// same program, so the ratio holds whatever the speed of the machine or of the
// trigonometric primitives.
//
// Medians of one run (10 repetitions, CPU time) on the 2-core development
// machine, before and after the root search took the Sun's longitude from
// the VSOP87 sum in double precision and the Moon's by angle addition:
//   moon_age                 97.9 us     97.0 us
//   principal_phases_month    690 us      131 us   (7.0 -> 1.35 ages)
//   principal_phases_year    8.03 ms     1.56 ms
#include <benchmark/benchmark.h>

#include "bench_common.h"
#include "moon.h"
#include "phases.h"

namespace {

using quendar::TDateTime;
using quendar::bench::BM_daily;

BENCHMARK(BM_daily<quendar::moon_age>)->Name("moon_age")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_daily<quendar::illuminated_fraction>)->Name("illuminated_fraction")->Unit(benchmark::kMicrosecond);

// The months of quendar::bench::each_month; a month holds three to five
// phases.
void BM_principal_phases_month(benchmark::State& state) {
    quendar::bench::each_month(state, [](TDateTime from, TDateTime to) {
        benchmark::DoNotOptimize(quendar::principal_phases(from, to));
    });
}
BENCHMARK(BM_principal_phases_month)->Name("principal_phases_month")->Unit(benchmark::kMicrosecond);

// One calendar year after another from 2026 to 2099, as the export asks for
// each year of its range (about 49 phases): a thousand years cost a thousand
// times this, spread over the export's two threads.
void BM_principal_phases_year(benchmark::State& state) {
    int year = 2026;
    for (auto _ : state) {
        const auto y = static_cast<std::uint16_t>(year);
        benchmark::DoNotOptimize(quendar::principal_phases(quendar::EncodeDate(y, 1, 1),
                                                           quendar::EncodeDate(static_cast<std::uint16_t>(y + 1), 1, 1)));
        year = year == 2099 ? 2026 : year + 1;
    }
}
BENCHMARK(BM_principal_phases_year)->Name("principal_phases_year")->Unit(benchmark::kMillisecond);

}  // namespace
