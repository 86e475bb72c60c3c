// Writes the printed month or year as a PDF file, as "Drucken…" does, for
// the test of the pages on paper (print_pages.sh) and for looking at them:
//   print_pdf month|year YYYY-MM zone-id [latitude longitude name] a4|letter portrait|landscape file.pdf
#include <QGuiApplication>
#include <QPageLayout>
#include <QPageSize>

#include <cstdio>

#include "print/printdocument.h"
#include "print/printpages.h"

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 7 && args.size() != 10) {
        std::fprintf(stderr, "usage: print_pdf month|year YYYY-MM zone [lat lon name] a4|letter portrait|landscape out.pdf\n");
        return 2;
    }
    using namespace quendar;
    PrintRequest request;
    request.range = args[1] == QLatin1String("year") ? PrintRange::Year : PrintRange::Month;
    request.date = QDate::fromString(args[2] + QStringLiteral("-01"), QStringLiteral("yyyy-MM-dd"));
    request.zone = QTimeZone(args[3].toUtf8());
    int k = 4;
    if (args.size() == 10) {
        Place place = place_at(GeoPoint{args[4].toDouble(), args[5].toDouble()}, request.zone);
        place.name = args[6];
        request.place = place;
        k = 7;
    }
    const QPageSize paper(args[k] == QLatin1String("letter") ? QPageSize::Letter : QPageSize::A4);
    const QPageLayout layout(paper, args[k + 1] == QLatin1String("landscape") ? QPageLayout::Landscape : QPageLayout::Portrait,
                             QMarginsF(12.7, 12.7, 12.7, 12.7), QPageLayout::Millimeter);
    const std::optional<PrintDocument> document = compute_print_document(request, library_print_sources());
    if (const std::optional<QString> failure = write_pdf_file(args[k + 2], *document, layout, 1200)) {
        std::fprintf(stderr, "%s\n", failure->toUtf8().constData());
        return 1;
    }
    return 0;
}
