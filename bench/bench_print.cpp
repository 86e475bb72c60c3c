// What "Drucken…" computes and paints: the pages' data of the month and of
// the year (compute_print_document, on the print's worker thread) and the
// painting of the pages into a PDF (write_pdf_file, also on the worker for a
// PDF file; on the GUI thread for a printer of Qt's dialog, which belongs to
// it).  The year's pages are to be ready within a second on two cores.  On
// the development machine, on two of its cores (taskset -c 0,1), shared with
// other work: the month's data 31 to 37 ms, the year's 62 to 73 ms;
// painting them into a PDF at 1200 dpi 210 to 300 ms, most of it the
// lossless coding of the photographs and of the sheet's lines at four times
// the window's density.
#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QGuiApplication>
#include <QPdfWriter>

#include "print/printdocument.h"
#include "print/printpages.h"

namespace {

using namespace quendar;

PrintRequest berlin(PrintRange range) {
    const QTimeZone zone("Europe/Berlin");
    Place place = place_at(GeoPoint{52.52, 13.405}, zone);
    place.name = QStringLiteral("Berlin");
    return PrintRequest{range, QDate(2027, 12, 15), zone, place};
}

void BM_print_compute(benchmark::State& state) {
    const PrintRequest request = berlin(state.range(0) ? PrintRange::Year : PrintRange::Month);
    const PrintSources sources = library_print_sources();
    for (auto _ : state) benchmark::DoNotOptimize(compute_print_document(request, sources));
}
BENCHMARK(BM_print_compute)->ArgName("year")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_print_paint_pdf(benchmark::State& state) {
    const std::optional<PrintDocument> document =
        compute_print_document(berlin(state.range(0) ? PrintRange::Year : PrintRange::Month), library_print_sources());
    for (auto _ : state) {
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter pdf(&buffer);
        pdf.setResolution(1200);
        pdf.setPageLayout(default_page_layout());
        benchmark::DoNotOptimize(paint_print_document(pdf, *document));
        state.counters["bytes"] = double(buffer.size());
    }
}
BENCHMARK(BM_print_paint_pdf)->ArgName("year")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
