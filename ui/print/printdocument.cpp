#include "print/printdocument.h"

#include <QLocale>

#include <algorithm>
#include <cmath>

#include "model/compass.h"
#include "model/germantexts.h"
#include "model/skytexts.h"
#include "model/phase_pictures.h"
#include "moon.h"
#include "phases.h"

namespace quendar {

namespace {

const QLocale& german() {
    static const QLocale locale(QLocale::German, QLocale::Germany);
    return locale;
}

std::optional<GeoPlace> geo_of(const std::optional<Place>& place) {
    if (!place) return std::nullopt;
    return GeoPlace{place->position.latitude, place->position.longitude};
}

std::optional<QString> name_of(const std::optional<Place>& place) {
    if (!place) return std::nullopt;
    return place->name;
}

// The short lines of a month's eclipses and apsides: the first line of each
// (its kind, its maximum and magnitude), dated.
std::vector<DatedLine> sky_short_lines(const MonthSky& sky, const QTimeZone& zone, const std::optional<QString>& place) {
    std::vector<DatedLine> lines;
    for (const LocalLunarEclipse& e : sky.lunar) {
        const QStringList text = lunar_eclipse_lines(e, zone, place);
        if (!text.isEmpty()) lines.push_back({e.day, text.constFirst()});
    }
    for (const LocalSolarEclipseAt& e : sky.solar_here) {
        const QStringList text = solar_eclipse_here_lines(e, zone, place.value_or(QString()));
        if (!text.isEmpty()) lines.push_back({e.day, text.constFirst()});
    }
    for (const ElsewhereSolarEclipse& e : sky.solar_elsewhere)
        lines.push_back({e.day, solar_eclipse_elsewhere_line(e, place)});
    for (const LocalApsis& a : sky.apsides) lines.push_back({a.local.date(), apsis_line(a)});
    std::stable_sort(lines.begin(), lines.end(), [](const DatedLine& a, const DatedLine& b) { return a.day < b.day; });
    return lines;
}

std::vector<PrintedPhase> printed_phases(const std::vector<LocalPhase>& phases, const MonthSky& sky,
                                         const std::optional<QString>& place) {
    std::vector<PrintedPhase> printed;
    for (const LocalPhase& phase : phases) {
        PrintedPhase p{phase, phase_eclipse_suffix(sky, phase, place)};
        p.eclipse = !p.note.isEmpty();
        if (phase.quarter == Quarter::FullMoon)
            for (const FullMoonDistance& full : sky.full_moons)
                if (full.day == phase.local.date()) {
                    p.note += full_moon_size_suffix(full.distance_km);
                    p.supermoon = full.distance_km < supermoon_km;
                    p.distance_km = full.distance_km;
                }
        printed.push_back(std::move(p));
    }
    return printed;
}

PictureSheets print_pictures(int scale, bool southern) {
    PictureSheets sheets;
    QImage sheet = load_picture_sheet(scale);
    if (southern) sheet = turned_pictures(sheet, scale);
    (scale > 1 ? sheets.large : sheets.normal) = sheet;
    return sheets;
}

MonthPrint month_print(const PrintRequest& request, const PrintSources& sources) {
    MonthPrint print;
    print.year = request.date.year();
    print.month = request.date.month();
    const std::optional<QString> place = name_of(request.place);
    const std::vector<int> shown = month_day_pictures(print.year, print.month, sources.age);
    // The lines and numbers at four times the window's density, with no
    // photograph (no day's phase given); the photographs from the
    // double-density sheet as they are, each in its place.
    print.sheet_lines = compose_month_sheet(printed_sheet_size, 4, print.year, print.month, PictureSheets{}, {});
    const QImage pictures = print_pictures(2, request.place && request.place->southern()).large;
    const MonthGrid grid(print.year, print.month);
    const SheetGeometry geometry(printed_sheet_size);
    for (int d = 1; d <= static_cast<int>(shown.size()) && d <= grid.days(); ++d) {
        const PictureRect r = phase_picture_rect(shown[static_cast<std::size_t>(d - 1)]);
        QImage picture = pictures.copy(r.left * 2, r.top * 2, (r.right - r.left) * 2, (r.bottom - r.top) * 2);
        picture.setDevicePixelRatio(1);
        print.pictures.push_back(std::move(picture));
        const int cell = grid.cell_of(d);
        print.picture_places.push_back(geometry.picture(MonthGrid::column(cell), MonthGrid::row(cell)));
    }
    const std::vector<LocalPhase> phases = month_phases(print.year, print.month, request.zone, sources.phases);
    const MonthSky sky = month_sky(print.year, print.month, request.zone, geo_of(request.place), phases, sources.sky);
    print.phases = printed_phases(phases, sky, place);
    print.sky = sky_short_lines(sky, request.zone, place);

    if (request.place && print.year < first_untimed_year && sources.sky.horizon) {
        const std::vector<LocalHorizonEvent> events = month_horizon_events(
            print.year, print.month, request.zone, *geo_of(request.place), sources.sky.horizon,
            sources.sky.moon_horizontal);
        print.rise_set.resize(static_cast<std::size_t>(request.date.daysInMonth()));
        for (const LocalHorizonEvent& event : events) {
            const QDate day = event.local.date();
            if (day.year() != print.year || day.month() != print.month) continue;
            DayRiseSet& row = print.rise_set[static_cast<std::size_t>(day.day() - 1)];
            (event.crossing == HorizonCrossing::Rise ? row.rises : row.sets)
                << event.local.toString(QStringLiteral("HH:mm")) +
                       (std::isfinite(event.azimuth) ? QLatin1Char(' ') + compass_point(event.azimuth) : QString());
            const QString zone = german_zone_name(event.local);
            if (!print.zone_names.contains(zone)) print.zone_names << zone;
        }
    }
    return print;
}

std::optional<YearPrint> year_print(const PrintRequest& request, const PrintSources& sources,
                                    const std::atomic<bool>* cancelled) {
    YearPrint print;
    print.year = request.date.year();
    const std::optional<QString> place = name_of(request.place);
    const PictureSheets pictures = print_pictures(1, request.place && request.place->southern());
    for (int month = 1; month <= 12; ++month) {
        if (cancelled && cancelled->load()) return std::nullopt;
        print.sheets[static_cast<std::size_t>(month - 1)] = compose_month_sheet(
            printed_sheet_size, 1, print.year, month, pictures, month_day_pictures(print.year, month, sources.age));
        const std::vector<LocalPhase> phases = month_phases(print.year, month, request.zone, sources.phases);
        const MonthSky sky = month_sky(print.year, month, request.zone, geo_of(request.place), phases, sources.sky);
        for (PrintedPhase& phase : printed_phases(phases, sky, place)) {
            if (phase.supermoon)
                print.notes.push_back({phase.phase.local.date(),
                                       QStringLiteral("Supermond, %1 km entfernt")
                                           .arg(german().toString(std::round(static_cast<double>(phase.distance_km)), 'f', 0))});
            print.phases.push_back(std::move(phase));
        }
        for (DatedLine& line : sky_short_lines(sky, request.zone, place)) {
            // The apsides of a year are two dozen lines that say little on a
            // calendar: the year lists the eclipses and supermoons.
            if (line.text.startsWith(QStringLiteral("Perigäum")) || line.text.startsWith(QStringLiteral("Apogäum")))
                continue;
            print.notes.push_back(std::move(line));
        }
    }
    std::stable_sort(print.notes.begin(), print.notes.end(),
                     [](const DatedLine& a, const DatedLine& b) { return a.day < b.day; });
    return print;
}

}  // namespace

PrintSources library_print_sources() {
    return PrintSources{library_ages(),
                        [](TDateTime from, TDateTime to) { return principal_phases(from, to); },
                        library_sky_functions()};
}

QString zone_long_name(const QTimeZone& zone, QDate date) {
    // The zone's name for both its standard and its summer time:
    // "Mitteleuropäische Normalzeit" is the zone "Mitteleuropäische Zeit".
    QString name = zone.displayName(QDateTime(date, QTime(12, 0), zone), QTimeZone::LongName, german());
    const QString standard = zone.displayName(QTimeZone::StandardTime, QTimeZone::LongName, german());
    if (standard.endsWith(QStringLiteral("Normalzeit"))) name = standard.chopped(10) + QStringLiteral("Zeit");
    if (name.isEmpty()) name = QString::fromUtf8(zone.id());
    return name;
}

std::optional<PrintDocument> compute_print_document(const PrintRequest& request, const PrintSources& sources,
                                                    const std::atomic<bool>* cancelled) {
    PrintDocument document;
    document.range = request.range;
    const QString zone = zone_long_name(request.zone, request.date);
    document.place_name = name_of(request.place);
    document.footer = request.place ? request.place->name + QStringLiteral(" · ") + zone : zone;
    if (request.range == PrintRange::Month) {
        document.month = month_print(request, sources);
        document.title = QStringLiteral("Mondkalender ") + sheet_title(request.date.year(), request.date.month());
    } else {
        document.year = year_print(request, sources, cancelled);
        if (!document.year) return std::nullopt;
        document.title = QStringLiteral("Mondkalender %1").arg(request.date.year());
    }
    if (cancelled && cancelled->load()) return std::nullopt;
    return document;
}

QString default_pdf_name(const PrintRequest& request) {
    if (request.range == PrintRange::Year) return QStringLiteral("Mondkalender-%1.pdf").arg(request.date.year());
    return QStringLiteral("Mondkalender-%1-%2.pdf")
        .arg(request.date.year())
        .arg(request.date.month(), 2, 10, QLatin1Char('0'));
}

}  // namespace quendar
