// What the astronomy benchmarks share: the functions of the FSIN/FCOS build,
// a function of one instant called for one day after another, and the
// calendar months one after another as the window asks for them.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>

#include "datetime.h"

// The same functions of the FSIN/FCOS build (quendar_astro_x87, see
// CMakeLists.txt), in its renamed namespace; a program that calls them links
// that library.
namespace quendar_x87 {
long double moon_age(quendar::TDateTime instant);
void earth_heliocentric(quendar::TDateTime t, long double& L, long double& B, long double& R);
}  // namespace quendar_x87

namespace quendar::bench {

// A function of one instant, called for one day after another.
template <long double (*Function)(TDateTime)>
void BM_daily(benchmark::State& state) {
    TDateTime t = 46000.5;
    for (auto _ : state) {
        benchmark::DoNotOptimize(Function(t));
        t += 1;
    }
}

// One calendar month after another from January 2026 to December 2099 and
// round again, as the window would ask for them: each iteration calls
// month(from, to) with the first day of a month and of the next.
template <class Month>
void each_month(benchmark::State& state, Month month) {
    std::uint16_t year = 2026, month_number = 1;
    for (auto _ : state) {
        const TDateTime from = EncodeDate(year, month_number, 1);
        month_number = month_number % 12 + 1;
        if (month_number == 1) ++year;
        const TDateTime to = EncodeDate(year, month_number, 1);
        month(from, to);
        if (year == 2100) year = 2026;  // after the last month, so that to > from
    }
}

}  // namespace quendar::bench
