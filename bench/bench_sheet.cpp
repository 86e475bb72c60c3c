// Composing one month sheet: 31 Moon ages (a full Sun and Moon position each)
// and all the drawing (the ages alone are bench_astro's BM_moon_age_month); a
// change of month, which computes everything the window shows of a month
// once: the ages, the sheet, the principal phases, the moonrises and moonsets
// at the place and the facts of the day tooltips.  A change of month should
// stay within 16 ms (median, 1x), so that a held key scrolls through the
// months smoothly.  A repaint of the shown month (an expose, a tooltip, the
// focus ring) composes nothing: it draws the kept sheet.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTimeZone>

#include "datetime.h"
#include "model/monthmodel.h"
#include "model/monthevents.h"
#include "sheet/monthsheet.h"
#include "sheet/sheetimage.h"
#include "moon.h"
#include "window/uquendar.h"

namespace {

void compose(benchmark::State& state, qreal ratio) {
    const quendar::PictureSheets sheets = quendar::load_picture_sheets();
    const quendar::AgeFunction age = quendar::library_ages();
    for (auto _ : state) {
        const std::vector<int> pictures = quendar::month_day_pictures(2003, 12, age);
        QImage sheet = quendar::compose_month_sheet(QSize(865, 581), ratio, 2003, 12, sheets, pictures);
        benchmark::DoNotOptimize(sheet);
    }
}

void BM_ComposeMonthSheet(benchmark::State& state) { compose(state, 1.0); }
void BM_ComposeMonthSheetDoubleDensity(benchmark::State& state) { compose(state, 2.0); }

// What a change of month computes, in the model of the shown month for Berlin:
// the ages and the sheet at 1x, the phases, the rises and sets and the facts
// of every day's tooltip, for the twelve months of 2026 in turn.
void BM_MonthChange(benchmark::State& state) {
    const quendar::PictureSheets sheets = quendar::load_picture_sheets();
    const QTimeZone berlin("Europe/Berlin");
    quendar::MonthModel model;
    model.set_clock(quendar::Place{QStringLiteral("Berlin"), {}, {52.52437, 13.41053}, berlin,
                                   quendar::Place::Origin::Zone},
                    berlin);
    quendar::SheetImage sheet;
    int month = 0;
    for (auto _ : state) {
        month = month % 12 + 1;
        model.set_date(QDate(2026, month, 15));
        benchmark::DoNotOptimize(sheet.update(model, sheets, QSize(865, 581), 1.0));
        benchmark::DoNotOptimize(model.phases());
        benchmark::DoNotOptimize(model.horizon_events());
        for (int day = 1; day <= model.day_count(); ++day) benchmark::DoNotOptimize(model.day_text(day));
    }
}

// The same in the window: the picker steps to the next month and the window
// redraws the sheet, finds the phases and rebuilds the phase line.
void BM_MonthChangeInTheWindow(benchmark::State& state) {
    quendar::TForm1 form;
    quendar::parts(form).set_time_zone(QTimeZone("Europe/Berlin"));
    form.show();
    QCoreApplication::processEvents();
    QDate date(2026, 1, 15);
    for (auto _ : state) {
        date = date.addMonths(1);
        quendar::parts(form).mc1->setDate(date);
    }
}

// A repaint of the shown month: the paint event draws the kept sheet.
void BM_RepaintShownMonth(benchmark::State& state) {
    quendar::TForm1 form;
    quendar::parts(form).set_time_zone(QTimeZone("Europe/Berlin"));
    form.show();
    quendar::parts(form).mc1->setDate(QDate(2026, 12, 15));
    QCoreApplication::processEvents();
    for (auto _ : state) quendar::parts(form).Paintbox1->repaint();
}

}  // namespace

BENCHMARK(BM_MonthChange)->Unit(benchmark::kMillisecond)->Repetitions(10)->ReportAggregatesOnly(true);
BENCHMARK(BM_MonthChangeInTheWindow)->Unit(benchmark::kMillisecond)->Repetitions(10)->ReportAggregatesOnly(true);
BENCHMARK(BM_RepaintShownMonth)->Unit(benchmark::kMillisecond)->Repetitions(10)->ReportAggregatesOnly(true);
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
