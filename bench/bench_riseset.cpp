// Cost of a month of moonrises and moonsets at one place beside that of one
// Moon age, with the library's sine and cosine and with the x87 unit's FCOS
// build of bench_astro (the reference): the target is that a month of rises
// and sets costs no more than 16 Moon ages of the FCOS build.  All run in the
// same program, so the ratios hold whatever the speed of the machine.
//
//   bench_riseset --benchmark_repetitions=10 --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>

#include "moon.h"
#include "riseset.h"

// moon_age of the FSIN/FCOS build, in its renamed namespace.
namespace quendar_x87 {
long double moon_age(quendar::TDateTime instant);
}  // namespace quendar_x87

namespace {

using quendar::TDateTime;

template <long double (*MoonAge)(TDateTime)>
void BM_moon_age(benchmark::State& state) {
    TDateTime t = 46000.5;
    for (auto _ : state) {
        benchmark::DoNotOptimize(MoonAge(t));
        t += 1;
    }
}
BENCHMARK(BM_moon_age<quendar::moon_age>)->Name("moon_age")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_moon_age<quendar_x87::moon_age>)->Name("moon_age/x87_fcos")->Unit(benchmark::kMicrosecond);

// One calendar month after another from January 2026 to December 2099 and
// round again, as the window would ask for them, at latitude state.range(0)
// (degrees north) and 13.4 degrees east.
void BM_rises_and_sets_month(benchmark::State& state) {
    const quendar::GeoPlace place{static_cast<long double>(state.range(0)), 13.4L};
    std::uint16_t year = 2026, month = 1;
    for (auto _ : state) {
        const TDateTime from = quendar::EncodeDate(year, month, 1);
        month = month % 12 + 1;
        if (month == 1) ++year;
        const TDateTime to = quendar::EncodeDate(year, month, 1);
        benchmark::DoNotOptimize(quendar::moon_rises_and_sets(place, from, to));
        if (year == 2100) year = 2026;  // after the last month, so that to > from
    }
}
BENCHMARK(BM_rises_and_sets_month)
    ->Name("moon_rises_and_sets_month/latitude")
    ->Arg(0)
    ->Arg(52)
    ->Arg(70)
    ->Arg(80)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
