// Cost of the principal phases of one month beside that of one Moon age: the
// target is that a month's phases cost no more than 16 ages.  Both run in the
// same program, so the ratio holds whatever the speed of the machine or of the
// trigonometric primitives.
#include <benchmark/benchmark.h>

#include "moon.h"
#include "phases.h"

namespace {

using quendar::TDateTime;

// A function of one instant, called for one day after another.
template <long double (*Function)(TDateTime)>
void BM_daily(benchmark::State& state) {
    TDateTime t = 46000.5;
    for (auto _ : state) {
        benchmark::DoNotOptimize(Function(t));
        t += 1;
    }
}
BENCHMARK(BM_daily<quendar::moon_age>)->Name("moon_age")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_daily<quendar::illuminated_fraction>)->Name("illuminated_fraction")->Unit(benchmark::kMicrosecond);

// One calendar month after another from January 2026 to December 2099 and
// round again, as the window would ask for them; a month holds three to five
// phases.
void BM_principal_phases_month(benchmark::State& state) {
    std::uint16_t year = 2026, month = 1;
    for (auto _ : state) {
        const TDateTime from = quendar::EncodeDate(year, month, 1);
        month = month % 12 + 1;
        if (month == 1) ++year;
        const TDateTime to = quendar::EncodeDate(year, month, 1);
        benchmark::DoNotOptimize(quendar::principal_phases(from, to));
        if (year == 2100) year = 2026;  // after the last month, so that to > from
    }
}
BENCHMARK(BM_principal_phases_month)->Name("principal_phases_month")->Unit(benchmark::kMicrosecond);

}  // namespace
