// A thousand years of principal phases exported, as Ctrl+E computes them:
// the years spread over the export's thread pool (RunningExport), against
// the same text made on one thread (phases_icalendar).  The target is at most
// 2 s of wall time for the thousand years on the development machine (two
// cores); the benchmark measures wall time, since the work is spread over
// threads.
#include <benchmark/benchmark.h>

#include <QTimeZone>
#include <QThread>

#include "export/exportjob.h"
#include "export/icalexport.h"
#include "phases.h"

namespace {

using quendar::PhaseExport;

PhaseExport thousand_years() {
    return PhaseExport{2026, 3025, QTimeZone("Europe/Berlin"), QDateTime(QDate(2026, 3, 1), QTime(12, 0), QTimeZone::utc())};
}

const quendar::PhaseFunction phases = [](quendar::TDateTime from, quendar::TDateTime to) {
    return quendar::principal_phases(from, to);
};

void BM_export_thousand_years_threads(benchmark::State& state) {
    const PhaseExport request = thousand_years();
    for (auto _ : state) {
        const quendar::RunningExport running(request, phases);
        running.wait();
        benchmark::DoNotOptimize(running.result());
    }
    state.counters["threads"] = QThread::idealThreadCount();
}
BENCHMARK(BM_export_thousand_years_threads)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)->Repetitions(5);

void BM_export_thousand_years_one_thread(benchmark::State& state) {
    const PhaseExport request = thousand_years();
    for (auto _ : state) benchmark::DoNotOptimize(quendar::phases_icalendar(request, phases));
}
BENCHMARK(BM_export_thousand_years_one_thread)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)->Repetitions(3);

}  // namespace
