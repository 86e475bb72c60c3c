// Cost of a year of eclipses and apsides beside that of one Moon age: the
// target is that a year of lunar eclipses, solar eclipses at one place and
// apsides costs no more than 200 Moon ages of the x87 unit's FCOS build
// (bench_astro's reference).  All run in the same program, so the ratio holds
// whatever the speed of the machine.
//
//   bench_eclipses --benchmark_repetitions=10 --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>

#include <cstdint>

#include "bench_common.h"
#include "eclipses.h"
#include "moon.h"

namespace {

using quendar::TDateTime;
using quendar::bench::BM_daily;

BENCHMARK(BM_daily<quendar::moon_age>)->Name("moon_age")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_daily<quendar_x87::moon_age>)->Name("moon_age/x87_fcos")->Unit(benchmark::kMicrosecond);

// One calendar year after another from 2026 to 2099 and round again.
template <class Year>
void each_year(benchmark::State& state, Year year_function) {
    std::uint16_t year = 2026;
    for (auto _ : state) {
        year_function(quendar::EncodeDate(year, 1, 1), quendar::EncodeDate(year + 1, 1, 1));
        if (++year == 2100) year = 2026;
    }
}

const quendar::GeoPlace berlin{52.52L, 13.405L};

// What the window and the export need for a year at one place.
void BM_year(benchmark::State& state) {
    each_year(state, [](TDateTime from, TDateTime to) {
        benchmark::DoNotOptimize(quendar::lunar_eclipses(from, to));
        benchmark::DoNotOptimize(quendar::solar_eclipses_at(berlin, from, to));
        benchmark::DoNotOptimize(quendar::lunar_apsides(from, to));
    });
}
BENCHMARK(BM_year)->Name("year_of_eclipses_and_apsides")->Unit(benchmark::kMicrosecond);

// The parts one by one.
void BM_lunar_year(benchmark::State& state) {
    each_year(state, [](TDateTime from, TDateTime to) { benchmark::DoNotOptimize(quendar::lunar_eclipses(from, to)); });
}
BENCHMARK(BM_lunar_year)->Name("lunar_eclipses_year")->Unit(benchmark::kMicrosecond);
void BM_solar_year(benchmark::State& state) {
    each_year(state, [](TDateTime from, TDateTime to) { benchmark::DoNotOptimize(quendar::solar_eclipses(from, to)); });
}
BENCHMARK(BM_solar_year)->Name("solar_eclipses_year")->Unit(benchmark::kMicrosecond);
void BM_local_year(benchmark::State& state) {
    each_year(state, [](TDateTime from, TDateTime to) {
        benchmark::DoNotOptimize(quendar::solar_eclipses_at(berlin, from, to));
    });
}
BENCHMARK(BM_local_year)->Name("solar_eclipses_at_year")->Unit(benchmark::kMicrosecond);
void BM_apsides_year(benchmark::State& state) {
    each_year(state, [](TDateTime from, TDateTime to) { benchmark::DoNotOptimize(quendar::lunar_apsides(from, to)); });
}
BENCHMARK(BM_apsides_year)->Name("lunar_apsides_year")->Unit(benchmark::kMicrosecond);

// A month, as the window computes it when the month changes.
void BM_month(benchmark::State& state) {
    quendar::bench::each_month(state, [](TDateTime from, TDateTime to) {
        benchmark::DoNotOptimize(quendar::lunar_eclipses(from, to));
        benchmark::DoNotOptimize(quendar::solar_eclipses(from, to));
        benchmark::DoNotOptimize(quendar::solar_eclipses_at(berlin, from, to));
        benchmark::DoNotOptimize(quendar::lunar_apsides(from, to));
    });
}
BENCHMARK(BM_month)->Name("month_of_eclipses_and_apsides")->Unit(benchmark::kMicrosecond);

}  // namespace
