// Composing one month sheet: 31 Moon ages (a full Sun and Moon position each)
// and all the drawing, as every redraw of the window does (the ages alone are
// bench_astro's BM_moon_age_month); and a change of month, which also finds
// the month's principal phases.  A change of month should stay within 16 ms
// (median, 1x), so that a held key scrolls through the months smoothly.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTimeZone>

#include "datetime.h"
#include "monthphases.h"
#include "monthsheet.h"
#include "moon.h"
#include "uquendar.h"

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

// What a change of month computes: the sheet at 1x and the month's phases on
// Berlin's clock, for the twelve months of 2026 in turn.
void BM_MonthChange(benchmark::State& state) {
    const quendar::PictureSheets sheets = quendar::load_picture_sheets();
    const quendar::AgeFunction age = [](quendar::TDateTime t) { return quendar::moon_age(t); };
    const quendar::PhaseFunction phases = [](quendar::TDateTime from, quendar::TDateTime to) {
        return quendar::principal_phases(from, to);
    };
    const QTimeZone berlin("Europe/Berlin");
    int month = 0;
    for (auto _ : state) {
        month = month % 12 + 1;
        QImage sheet = quendar::compose_month_sheet(QSize(865, 581), 1.0, quendar::EncodeDate(2026, month, 15), sheets, age);
        auto events = quendar::month_phases(2026, month, berlin, phases);
        benchmark::DoNotOptimize(sheet);
        benchmark::DoNotOptimize(events);
    }
}

// The same in the window: the picker steps to the next month and the window
// redraws the sheet, finds the phases and rebuilds the phase line.
void BM_MonthChangeInTheWindow(benchmark::State& state) {
    quendar::TForm1 form;
    form.set_time_zone(QTimeZone("Europe/Berlin"));
    form.show();
    QCoreApplication::processEvents();
    QDate date(2026, 1, 15);
    for (auto _ : state) {
        date = date.addMonths(1);
        form.mc1->setDate(date);
    }
}

}  // namespace

BENCHMARK(BM_MonthChange)->Unit(benchmark::kMillisecond)->Repetitions(10)->ReportAggregatesOnly(true);
BENCHMARK(BM_MonthChangeInTheWindow)->Unit(benchmark::kMillisecond)->Repetitions(10)->ReportAggregatesOnly(true);
BENCHMARK(BM_ComposeMonthSheet)->Unit(benchmark::kMillisecond)->Repetitions(10)->ReportAggregatesOnly(true);
BENCHMARK(BM_ComposeMonthSheetDoubleDensity)->Unit(benchmark::kMillisecond)->Repetitions(10)->ReportAggregatesOnly(true);

int main(int argc, char** argv) {
    // Fonts and the window need an application; no display is needed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
