// The principal phases of a range of years as an iCalendar file (RFC 5545)
// for calendar programs, and the atomic writing of such a file.
//
// Every phase is one VEVENT.  Up to first_untimed_year it starts at its
// instant in UTC, rounded to the minute (UT = TT - delta_t), with no end: the
// calendar program shows it on the clock and the day of wherever it is
// opened.  From first_untimed_year on the minute is not known, and the phase
// is an all-day event on its day in the exporting place's zone.
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QTimeZone>

#include <functional>
#include <optional>

#include "export/skyexport.h"
#include "model/monthevents.h"

namespace quendar {

// The years that can be exported: those of the calendar (from 1752, the year
// of its first date, to 9999), at most max_export_years at once.
inline constexpr int first_export_year = 1752;
inline constexpr int last_export_year = 9999;
inline constexpr int max_export_years = 1000;

// Why the years first..last cannot be exported, in German; empty when they
// can.
QString export_range_error(int first_year, int last_year);

struct PhaseExport {
    int first_year = 0, last_year = 0;
    // The zone whose clock decides the year a phase belongs to and the day of
    // an all-day event.
    QTimeZone zone;
    // DTSTAMP: the time the file is made (any zone; written in UTC).
    QDateTime stamp;
    // What goes in beside the phases (skyexport.h), and the place the
    // eclipses are seen from; nothing by default.
    SkyExportChoice sky{false, false};
    std::optional<ExportPlace> place = {};
};

// Called with each year before its phases are computed; returning false
// cancels the export.
using ExportProgress = std::function<bool(int year)>;

// The iCalendar text, UTF-8 with CRLF line ends and lines folded at 75
// octets, of every principal phase whose date on request.zone's clock lies in
// request.first_year..request.last_year.  phases is asked once per year.
// EConvertError with export_range_error's message for a refused range;
// otherwise throws what phases and delta_t throw.  An empty result means
// progress cancelled the export.
QByteArray phases_icalendar(const PhaseExport& request, const PhaseFunction& phases,
                            const ExportProgress& progress = {});

// The pieces of phases_icalendar, for computing the years apart (exportjob.h):
// the calendar's head and foot, and the VEVENTs of the phases of one year
// on request.zone's clock (phases is asked once; throws what it throws),
// followed by the eclipses and apsides that request.sky asks for.
// head + the years' events in order + foot is phases_icalendar's text.
QByteArray icalendar_head();
QByteArray icalendar_foot();
QByteArray year_icalendar_events(const PhaseExport& request, int year, const PhaseFunction& phases);

// A TEXT value escaped as RFC 5545, 3.3.11 asks: backslash, semicolon and
// comma with a backslash, line breaks (LF, CR LF or CR) as "\n".
QString escape_ical_text(const QString& text);

// A content line (UTF-8, without its line end) folded as RFC 5545, 3.1, asks:
// pieces of at most 75 octets joined by CRLF and a space, never cut inside a
// UTF-8 sequence; ends with CRLF.
QByteArray fold_ical_line(const QByteArray& line);

// Writes data to path through a temporary file in the same folder that
// replaces path only when it is complete (QSaveFile): on any failure path is
// left as it was and no partial file remains.  Returns nothing on success,
// otherwise the German message "Die Datei „…“ konnte nicht geschrieben werden:
// <reason>."
std::optional<QString> write_file_atomically(const QString& path, const QByteArray& data);

}  // namespace quendar
