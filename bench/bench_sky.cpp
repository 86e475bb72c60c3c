// Cost of everything a view of one day's sky at a place needs, beside that
// of one Moon age of the x87 unit's FCOS build (the reference, as in
// bench_riseset): the target is at most 40 of those ages for a day.  A day
// is what the view asks for from 12:00 to 12:00 on the place's clock:
//
//   - the Moon's and the Sun's altitude and azimuth at every minute
//     (sky_track, 1,441 points);
//   - the Moon's transits, moonrise and moonset with their azimuths
//     (moon_horizontal at each), the Sun's rise, set and twilights;
//   - the Moon's sign with the entry before (entries from three days back),
//     its constellation, and the declination turns before and after
//     (searched over fifteen days on either side).
//
// All run in the same program, so the ratio holds whatever the speed of the
// machine:
//
//   bench_sky --benchmark_repetitions=10 --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>

#include "bench_common.h"
#include "moon.h"
#include "riseset.h"
#include "sky.h"

namespace {

using quendar::TDateTime;
using quendar::bench::BM_daily;

BENCHMARK(BM_daily<quendar_x87::moon_age>)->Name("moon_age/x87_fcos")->Unit(benchmark::kMicrosecond);

// Each iteration one day after the other from 2026-01-01 12:00 (TT, about
// noon at 13.4 degrees east), at latitude state.range(0).
template <class Day>
void each_day(benchmark::State& state, Day day) {
    const quendar::GeoPlace place{static_cast<long double>(state.range(0)), 13.4L};
    TDateTime from = 46023.5;
    for (auto _ : state) {
        day(place, from, from + 1);
        from += 1;
        if (from > 46023.5 + 3650) from = 46023.5;
    }
}

void BM_day_view(benchmark::State& state) {
    each_day(state, [](const quendar::GeoPlace& place, TDateTime from, TDateTime to) {
        benchmark::DoNotOptimize(quendar::sky_track(place, from, to, 1441));
        benchmark::DoNotOptimize(quendar::moon_transits(place, from, to));
        for (const quendar::HorizonEvent& e : quendar::moon_rises_and_sets(place, from, to))
            benchmark::DoNotOptimize(quendar::moon_horizontal(place, e.instant));
        benchmark::DoNotOptimize(quendar::sun_events(place, from, to));
        benchmark::DoNotOptimize(quendar::moon_sign_entries(from - 3, to));
        benchmark::DoNotOptimize(quendar::moon_constellation(from));
        benchmark::DoNotOptimize(quendar::moon_declination_turns(from - 15, to + 15));
    });
}
BENCHMARK(BM_day_view)->Name("day_view/latitude")->Arg(52)->Arg(78)->Unit(benchmark::kMicrosecond);

// The parts alone, at 52 degrees north.
void BM_track(benchmark::State& state) {
    each_day(state, [](const quendar::GeoPlace& place, TDateTime from, TDateTime to) {
        benchmark::DoNotOptimize(quendar::sky_track(place, from, to, 1441));
    });
}
BENCHMARK(BM_track)->Name("sky_track_1441/latitude")->Arg(52)->Unit(benchmark::kMicrosecond);

void BM_events(benchmark::State& state) {
    each_day(state, [](const quendar::GeoPlace& place, TDateTime from, TDateTime to) {
        benchmark::DoNotOptimize(quendar::moon_transits(place, from, to));
        benchmark::DoNotOptimize(quendar::sun_events(place, from, to));
    });
}
BENCHMARK(BM_events)->Name("transits_and_sun_events/latitude")->Arg(52)->Unit(benchmark::kMicrosecond);

void BM_signs_and_turns(benchmark::State& state) {
    each_day(state, [](const quendar::GeoPlace&, TDateTime from, TDateTime to) {
        benchmark::DoNotOptimize(quendar::moon_sign_entries(from - 3, to));
        benchmark::DoNotOptimize(quendar::moon_constellation(from));
        benchmark::DoNotOptimize(quendar::moon_declination_turns(from - 15, to + 15));
    });
}
BENCHMARK(BM_signs_and_turns)->Name("signs_constellation_turns")->Arg(0)->Unit(benchmark::kMicrosecond);

}  // namespace
