// Composing one month sheet: 31 Moon ages (a full Sun and Moon position each)
// and all the drawing, as every redraw of the window does.  The ages alone are
// bench_astro's BM_moon_age_month.
#include <benchmark/benchmark.h>

#include <QGuiApplication>

#include "datetime.h"
#include "monthsheet.h"
#include "moon.h"

namespace {

void compose(benchmark::State& state, qreal ratio) {
    const quendar::PictureSheets sheets = quendar::load_picture_sheets();
    const quendar::AgeFunction age = [](quendar::TDateTime t) { return quendar::moon_age(t); };
    const quendar::TDateTime december_2003 = quendar::EncodeDate(2003, 12, 5);
    for (auto _ : state) {
        QImage sheet = quendar::compose_month_sheet(QSize(865, 581), ratio, december_2003, sheets, age);
        benchmark::DoNotOptimize(sheet);
    }
}

void BM_ComposeMonthSheet(benchmark::State& state) { compose(state, 1.0); }
void BM_ComposeMonthSheetDoubleDensity(benchmark::State& state) { compose(state, 2.0); }

}  // namespace

BENCHMARK(BM_ComposeMonthSheet)->Unit(benchmark::kMillisecond)->Repetitions(10)->ReportAggregatesOnly(true);
BENCHMARK(BM_ComposeMonthSheetDoubleDensity)->Unit(benchmark::kMillisecond)->Repetitions(10)->ReportAggregatesOnly(true);

int main(int argc, char** argv) {
    // Fonts need a GUI application; no display is needed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
