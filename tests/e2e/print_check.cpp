// The checks of the end-to-end test of printing (test_print.sh), written out
// here independently of the program's own code:
//
//   print_check phases YEAR MONTH ZONE
//     prints the month's principal phases from the library, one a line:
//     "Vollmond 24.12.2026 02:28" on the zone's clock (UT = TT - delta_t,
//     then the zone's offset, rounded to the minute).
//   print_check sheet PAGE.png WINDOW.png
//     finds the sheet on a rendered page by its yellow title band, scales
//     it to the window's 865 x 581 pixels and compares it with the window's
//     sheet: exit status 0 when they agree within the tolerance that
//     resampling and the printer's image coding leave, 1 otherwise.
#include <QDateTime>
#include <QGuiApplication>
#include <QImage>
#include <QTimeZone>

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "datetime.h"
#include "phases.h"

using namespace quendar;

namespace {

int phases(int year, int month, const QByteArray& zone_id) {
    const QTimeZone zone(zone_id);
    const char* names[] = {"Neumond", "Erstes Viertel", "Vollmond", "Letztes Viertel"};
    const TDateTime from = EncodeDate(std::uint16_t(year), std::uint16_t(month), 1) - 2;
    const TDateTime to = from + 35;
    const QDateTime epoch(QDate(1899, 12, 30), QTime(0, 0), QTimeZone::utc());
    for (const PhaseEvent& e : principal_phases(from, to)) {
        const long double ut = e.instant - delta_t(e.instant) / 86400.0L;
        const qint64 ms = std::llround(static_cast<double>(ut * 86400000.0L));
        QDateTime local = epoch.addMSecs(ms).toTimeZone(zone);
        local = local.addSecs(30);
        local = local.addSecs(-local.time().second()).addMSecs(-local.time().msec());
        if (local.date().year() != year || local.date().month() != month) continue;
        std::printf("%s %s\n", names[int(e.quarter)],
                    local.toString(QStringLiteral("dd.MM.yyyy HH:mm")).toUtf8().constData());
    }
    return 0;
}

bool yellow(QRgb p) { return qRed(p) > 220 && qGreen(p) > 220 && qBlue(p) < 200 && qBlue(p) > 100; }

int sheet(const QString& page_file, const QString& window_file) {
    const QImage page = QImage(page_file).convertToFormat(QImage::Format_RGB32);
    const QImage window = QImage(window_file).convertToFormat(QImage::Format_RGB32).copy(0, 0, 865, 581);
    if (page.isNull() || window.width() != 865 || window.height() != 581) {
        std::fprintf(stderr, "cannot read %s or %s\n", qPrintable(page_file), qPrintable(window_file));
        return 2;
    }
    // The inside of the title band: columns 55..809, rows 25..58 of the sheet.
    int left = page.width(), right = -1, top = page.height(), bottom = -1;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x)
            if (yellow(page.pixel(x, y))) {
                left = std::min(left, x), right = std::max(right, x);
                top = std::min(top, y), bottom = std::max(bottom, y);
            }
    if (right < 0) {
        std::fprintf(stderr, "no title band on the page\n");
        return 1;
    }
    const double s = (right - left + 1) / 755.0;
    const double x0 = left - 55 * s, y0 = top - 25 * s;
    const QImage found = page.copy(int(std::lround(x0)), int(std::lround(y0)), int(std::lround(865 * s)),
                                   int(std::lround(581 * s)))
                             .scaled(865, 581, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // The mean difference over the sheet, and over each picture's square of
    // the grid (the pictures must be the same ones, in the same turn).
    double total = 0;
    for (int y = 0; y < 581; ++y)
        for (int x = 0; x < 865; ++x) {
            const QRgb a = found.pixel(x, y), b = window.pixel(x, y);
            total += std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b));
        }
    const double mean = total / (865.0 * 581 * 3);
    double worst = 0;
    for (int row = 0; row < 6; ++row)
        for (int column = 0; column < 7; ++column) {
            const int px = 54 + (column + 1) * 108 - 60, py = 98 + row * 77 + 20;
            double cell = 0;
            for (int y = 0; y < 52; ++y)
                for (int x = 0; x < 52; ++x) {
                    const QRgb a = found.pixel(px + x, py + y), b = window.pixel(px + x, py + y);
                    cell += std::abs(qGray(a) - qGray(b));
                }
            worst = std::max(worst, cell / (52.0 * 52));
        }
    std::printf("sheet at %.1f,%.1f scale %.3f: mean difference %.2f, worst picture %.2f (of 255)\n", x0, y0, s, mean,
                worst);
    found.save(page_file + QStringLiteral(".sheet.png"));
    return mean < 8 && worst < 16 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    if (argc == 5 && QByteArray(argv[1]) == "phases") return phases(std::atoi(argv[2]), std::atoi(argv[3]), argv[4]);
    if (argc == 4 && QByteArray(argv[1]) == "sheet") return sheet(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    std::fprintf(stderr, "usage: print_check phases YEAR MONTH ZONE | sheet PAGE.png WINDOW.png\n");
    return 2;
}
