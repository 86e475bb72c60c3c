// Writes the principal phases of a range of years as an iCalendar file, as
// the export does, for the checks with a real parser and a real calendar:
//
//   export_ics FIRST_YEAR LAST_YEAR ZONE FILE [LATITUDE LONGITUDE NAME]
//
// With a place, the eclipses seen there and the apsides go in too.
#include <QCoreApplication>
#include <QTimeZone>

#include <cstdio>
#include <exception>

#include "export/icalexport.h"
#include "phases.h"

int main(int argc, char* argv[]) {
    QCoreApplication application(argc, argv);
    if (argc != 5 && argc != 8) {
        std::fprintf(stderr, "usage: export_ics FIRST_YEAR LAST_YEAR ZONE FILE [LATITUDE LONGITUDE NAME]\n");
        return 2;
    }
    const QTimeZone zone(argv[3]);
    if (!zone.isValid()) {
        std::fprintf(stderr, "unknown time zone %s\n", argv[3]);
        return 2;
    }
    try {
        quendar::PhaseExport request{QString::fromLocal8Bit(argv[1]).toInt(),
                                     QString::fromLocal8Bit(argv[2]).toInt(), zone,
                                     QDateTime::currentDateTimeUtc()};
        if (argc == 8) {
            request.sky = quendar::SkyExportChoice{true, true};
            request.sky_functions = quendar::library_sky_functions();
            request.place = quendar::ExportPlace{
                quendar::GeoPlace{QString::fromLocal8Bit(argv[5]).toDouble(), QString::fromLocal8Bit(argv[6]).toDouble()},
                QString::fromLocal8Bit(argv[7])};
        }
        const QByteArray text = quendar::phases_icalendar(
            request, [](quendar::TDateTime from, quendar::TDateTime to) { return quendar::principal_phases(from, to); });
        if (const auto failure = quendar::write_file_atomically(QString::fromLocal8Bit(argv[4]), text)) {
            std::fprintf(stderr, "%s\n", failure->toUtf8().constData());
            return 1;
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
