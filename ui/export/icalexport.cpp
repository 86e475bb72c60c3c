#include "export/icalexport.h"

#include <QLocale>

#include <algorithm>
#include <cmath>

#include "model/civiltime.h"
#include "model/germantexts.h"
#include "phases.h"

namespace quendar {

namespace {

// The symbols of the quarters, as calendars show them in front of the name.
QString quarter_symbol(Quarter quarter) {
    switch (quarter) {
        case Quarter::NewMoon: return QStringLiteral("🌑");
        case Quarter::FirstQuarter: return QStringLiteral("🌓");
        case Quarter::FullMoon: return QStringLiteral("🌕");
        case Quarter::LastQuarter: return QStringLiteral("🌗");
    }
    return {};
}

const char* quarter_tag(Quarter quarter) {
    switch (quarter) {
        case Quarter::NewMoon: return "neumond";
        case Quarter::FirstQuarter: return "erstes-viertel";
        case Quarter::FullMoon: return "vollmond";
        case Quarter::LastQuarter: return "letztes-viertel";
    }
    return "";
}

QByteArray content_line(const char* name, const QString& value) {
    return fold_ical_line(QByteArray(name) + ':' + value.toUtf8());
}

QString utc_stamp(const QDateTime& instant) {
    return instant.toUTC().toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'"));
}

QByteArray event_lines(const PhaseEvent& event, const QTimeZone& zone, const QString& stamp) {
    const QDate day = nearest_minute(civil_time(TtInstant{event.instant}, zone)).date();
    IcalEvent out;
    out.uid = QStringLiteral("mondphase-%1-%2")
                  .arg(static_cast<qlonglong>(event.lunation))
                  .arg(QLatin1String(quarter_tag(event.quarter)));
    out.summary = quarter_symbol(event.quarter) + QLatin1Char(' ') + quarter_name(event.quarter);
    out.day = day;
    out.begin = event.instant;
    if (day.year() >= first_untimed_year)
        out.description = {QStringLiteral("Ohne Uhrzeit: So weit voraus sind die Erdrotation (ΔT) und die Bahn "
                                          "des Mondes nicht auf die Minute bekannt, darum steht die Phase nur "
                                          "auf ihrem Tag."),
                           QStringLiteral("Der Tag gilt in der Zeitzone %1.").arg(QString::fromUtf8(zone.id()))};
    return ical_event_lines(out, stamp);
}

}  // namespace

QString ical_utc_minute(TDateTime tt) {
    // UTC rounded on its own clock: a zone whose offset carries seconds
    // (local mean time) would otherwise round to another minute, or leave
    // seconds in it.
    return utc_stamp(nearest_minute(civil_time(TtInstant{tt}, QTimeZone::utc())));
}

QByteArray ical_event_lines(const IcalEvent& event, const QString& stamp) {
    QByteArray lines = "BEGIN:VEVENT\r\n";
    lines += content_line("UID", event.uid + QStringLiteral("@quendar.github.io"));
    lines += content_line("DTSTAMP", stamp);
    if (event.day.year() < first_untimed_year) {
        lines += content_line("DTSTART", ical_utc_minute(event.begin));
        if (event.end) lines += content_line("DTEND", ical_utc_minute(*event.end));
    } else {
        lines += content_line("DTSTART;VALUE=DATE", event.day.toString(QStringLiteral("yyyyMMdd")));
    }
    lines += content_line("SUMMARY", escape_ical_text(event.summary));
    if (!event.description.isEmpty())
        lines += content_line("DESCRIPTION", escape_ical_text(event.description.join(QLatin1Char('\n'))));
    lines += "TRANSP:TRANSPARENT\r\n";
    lines += "END:VEVENT\r\n";
    return lines;
}

QString export_range_error(int first_year, int last_year) {
    const QString limits = QStringLiteral("Mondphasen lassen sich für die Jahre %1 bis %2 exportieren")
                               .arg(first_export_year)
                               .arg(last_export_year);
    for (const int year : {first_year, last_year})
        if (year < first_export_year || year > last_export_year)
            return limits + QStringLiteral(", nicht für das Jahr %1.").arg(year);
    if (first_year > last_year)
        return QStringLiteral("Das erste Jahr (%1) liegt nach dem letzten (%2).").arg(first_year).arg(last_year);
    if (last_year - first_year + 1 > max_export_years) {
        const QLocale german(QLocale::German, QLocale::Germany);
        return QStringLiteral("Höchstens %1 Jahre auf einmal: %2 bis %3 sind %4 Jahre.")
            .arg(german.toString(max_export_years))
            .arg(first_year)
            .arg(last_year)
            .arg(german.toString(last_year - first_year + 1));
    }
    return {};
}

QByteArray icalendar_head() {
    return "BEGIN:VCALENDAR\r\n"
           "VERSION:2.0\r\n"
           "PRODID:-//Quendar//Mondphasen//DE\r\n"
           "CALSCALE:GREGORIAN\r\n" +
           content_line("X-WR-CALNAME", escape_ical_text(QStringLiteral("Mondphasen")));
}

QByteArray icalendar_foot() {
    return "END:VCALENDAR\r\n";
}

QByteArray year_icalendar_events(const PhaseExport& request, int year, const PhaseFunction& phases) {
    const QString stamp = utc_stamp(request.stamp);
    // A day's margin on each side covers the rounding to the minute; the
    // zone's date decides below.
    const TDateTime from = clamped_to_range(tt_of_midnight(QDate(year, 1, 1), request.zone).days - 1.0);
    const TDateTime to = clamped_to_range(tt_of_midnight(QDate(year + 1, 1, 1), request.zone).days + 1.0);
    QByteArray text;
    for (const PhaseEvent& event : phases(from, to)) {
        if (nearest_minute(civil_time(TtInstant{event.instant}, request.zone)).date().year() == year)
            text += event_lines(event, request.zone, stamp);
    }
    if (request.sky.any())
        text += sky_year_events(year, request.zone, request.place, request.sky, stamp, request.sky_functions);
    return text;
}

QByteArray phases_icalendar(const PhaseExport& request, const PhaseFunction& phases, const ExportProgress& progress) {
    const QString refused = export_range_error(request.first_year, request.last_year);
    if (!refused.isEmpty()) throw EConvertError(refused.toStdString());

    QByteArray text = icalendar_head();
    for (int year = request.first_year; year <= request.last_year; ++year) {
        if (progress && !progress(year)) return {};
        text += year_icalendar_events(request, year, phases);
    }
    text += icalendar_foot();
    return text;
}

QString escape_ical_text(const QString& text) {
    QString escaped;
    escaped.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar ch = text[i];
        if (ch == QLatin1Char('\\') || ch == QLatin1Char(';') || ch == QLatin1Char(',')) {
            escaped += QLatin1Char('\\');
            escaped += ch;
        } else if (ch == QLatin1Char('\r')) {
            escaped += QStringLiteral("\\n");
            if (i + 1 < text.size() && text[i + 1] == QLatin1Char('\n')) ++i;
        } else if (ch == QLatin1Char('\n')) {
            escaped += QStringLiteral("\\n");
        } else {
            escaped += ch;
        }
    }
    return escaped;
}

QByteArray fold_ical_line(const QByteArray& line) {
    constexpr qsizetype max_octets = 75;
    const auto continuation = [](char octet) { return (static_cast<unsigned char>(octet) & 0xC0) == 0x80; };
    QByteArray folded;
    qsizetype start = 0;
    qsizetype room = max_octets;  // the first piece has no leading space
    while (line.size() - start > room) {
        qsizetype end = start + room;
        // Back to the first octet of the sequence the cut would split.
        while (end > start && continuation(line[end])) --end;
        folded += line.mid(start, end - start);
        folded += "\r\n ";
        start = end;
        room = max_octets - 1;
    }
    folded += line.mid(start);
    folded += "\r\n";
    return folded;
}

}  // namespace quendar
