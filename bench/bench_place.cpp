// The place's costs.  The first use of libgeonames unpacks its compressed
// city table, so BM_DefaultPlaceFirstUse
// is only the cold cost when it runs alone in its process, and so is
// BM_ZonePlaceFirstUse, whose first QTimeZone of the zone reads its file:
//
//   build/bench/bench_place --benchmark_filter=DefaultPlaceFirstUse
//   build/bench/bench_place --benchmark_filter=ZonePlaceFirstUse
//   build/bench/bench_place --benchmark_filter=-FirstUse --benchmark_repetitions=10
//       --benchmark_report_aggregates_only=true   (one line)
//
// The searches are the dialog's, run off the main thread as the user types.
// BM_ZonePlace is the default place from the table generated from
// libgeonames (zoneplaces.h), which needs no libgeonames at all: what the
// start costs, since it takes the place from there.
#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include "place/place.h"
#include "place/placedirectory.h"
#include "place/zoneplaces.h"

namespace {

const std::shared_ptr<const quendar::GeonamesPlaceSource>& geonames() {
    static const auto source = std::make_shared<const quendar::GeonamesPlaceSource>();
    return source;
}

void BM_DefaultPlaceFirstUse(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(geonames()->default_place("Europe/Berlin"));
}
BENCHMARK(BM_DefaultPlaceFirstUse)->Iterations(1)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

void BM_DefaultPlace(benchmark::State& state, const char* zone) {
    for (auto _ : state) benchmark::DoNotOptimize(geonames()->default_place(zone));
}
BENCHMARK_CAPTURE(BM_DefaultPlace, Berlin, "Europe/Berlin")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DefaultPlace, UtcNone, "UTC")->Unit(benchmark::kMillisecond);

void BM_ZonePlaceFirstUse(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(quendar::zone_place("Europe/Berlin"));
}
BENCHMARK(BM_ZonePlaceFirstUse)->Iterations(1)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();

void BM_ZonePlace(benchmark::State& state, const char* zone) {
    const QByteArray id(zone);
    for (auto _ : state) benchmark::DoNotOptimize(quendar::zone_place(id));
}
BENCHMARK_CAPTURE(BM_ZonePlace, Berlin, "Europe/Berlin")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_ZonePlace, UtcNone, "UTC")->Unit(benchmark::kMicrosecond);

void BM_Search(benchmark::State& state, const char* text) {
    const QString query = QString::fromUtf8(text);
    for (auto _ : state) benchmark::DoNotOptimize(geonames()->search(query, 20));
}
BENCHMARK_CAPTURE(BM_Search, Wien, "Wien")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Search, F, "F")->Unit(benchmark::kMillisecond);

void BM_TypedCoordinates(benchmark::State& state) {
    const QString text = QStringLiteral("48,21 16,37");
    const QTimeZone fallback = QTimeZone::utc();
    for (auto _ : state) benchmark::DoNotOptimize(quendar::find_places(*geonames(), text, fallback, 20));
}
BENCHMARK(BM_TypedCoordinates)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // German names, as in the program.
    quendar::use_german_place_names();
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
