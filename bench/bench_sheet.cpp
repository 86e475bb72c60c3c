// Composing one month sheet: 31 Moon ages (a full Sun and Moon position each)
// and all the drawing, as every redraw of the window does.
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

void BM_MoonAgesOfAMonth(benchmark::State& state) {
    const quendar::TDateTime first = quendar::EncodeDate(2003, 12, 1) + 0.5;
    for (auto _ : state)
        for (int d = 0; d < 31; ++d) benchmark::DoNotOptimize(quendar::moon_age(first + d));
}

}  // namespace

BENCHMARK(BM_ComposeMonthSheet)->Unit(benchmark::kMillisecond)->Repetitions(10)->ReportAggregatesOnly(true);
BENCHMARK(BM_ComposeMonthSheetDoubleDensity)->Unit(benchmark::kMillisecond)->Repetitions(10)->ReportAggregatesOnly(true);
BENCHMARK(BM_MoonAgesOfAMonth)->Unit(benchmark::kMillisecond)->Repetitions(10)->ReportAggregatesOnly(true);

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
