// What the printed pages show, computed before a page is painted: the month
// (its sheet, the principal phases, eclipses, apsides and each day's
// moonrise and moonset) or the year (twelve small
// sheets, the year's principal phases by lunation, its eclipses and
// supermoons).  Everything is on the clock of the place's zone, as the window
// shows it; the pictures are turned for a southern place as in the window.
//
// compute_print_document is plain work on values (the astronomy and QImage),
// safe on any thread: the print dialog runs it on a worker (printdialog.h)
// while the window stays live.
#pragma once

#include <QDate>
#include <QImage>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QTimeZone>

#include <array>
#include <atomic>
#include <optional>
#include <vector>

#include "model/monthevents.h"
#include "model/monthsky.h"
#include "place/place.h"
#include "sheet/monthsheet.h"

namespace quendar {

enum class PrintRange { Month, Year };

// The sheet's size in the window (its client area above the panel), in
// logical pixels; printed sheets are composed at this size.
inline constexpr QSize printed_sheet_size{865, 581};

// What to print: the month or the year of date, on zone's clock, seen from
// place (none: the zone's clock, no rise and set, the Moon as from the north).
struct PrintRequest {
    PrintRange range = PrintRange::Month;
    QDate date;
    QTimeZone zone;
    std::optional<Place> place;
};

// The astronomy the pages are computed with: the library's unless replaced
// (tests).
struct PrintSources {
    AgeFunction age;
    PhaseFunction phases;
    SkyFunctions sky;
};
PrintSources library_print_sources();

// One principal phase as printed, with what is noted at it.
struct PrintedPhase {
    LocalPhase phase;
    QString note;        // " · Totale Mondfinsternis", " · Supermond"; empty for none
    bool eclipse = false;
    bool supermoon = false;
    long double distance_km = 0;  // of a full moon; 0 for the other phases
};

// A dated short line: an eclipse, an apsis or a supermoon.
struct DatedLine {
    QDate day;
    QString text;
};

// A day's moonrises and moonsets, "HH:mm" each on the zone's clock with the
// compass word of its direction where known ("16:03 NO").
struct DayRiseSet {
    QStringList rises, sets;
};

struct MonthPrint {
    int year = 0, month = 0;
    // The sheet as two layers: its bands, grid and numbers at four times the
    // window's density (over 450 pixels per inch on A4), without the
    // photographs; and each day's photograph from the double-density picture
    // sheet (104 x 104 pixels, turned for a southern place), with its place
    // on the sheet in the window's logical pixels.  Drawn over each other
    // (draw_month_sheet) they are the window's sheet, with nothing scaled up.
    QImage sheet_lines;
    std::vector<QImage> pictures;
    std::vector<QRect> picture_places;
    std::vector<PrintedPhase> phases;
    std::vector<DatedLine> sky;
    // One per day of the month; empty without a place and from
    // first_untimed_year on.
    std::vector<DayRiseSet> rise_set;
    QStringList zone_names;  // the zone's names in the rise and set table, in order ("MESZ", "MEZ")
};

struct YearPrint {
    int year = 0;
    std::array<QImage, 12> sheets;  // printed_sheet_size at device pixel ratio 1
    std::vector<PrintedPhase> phases;
    std::vector<DatedLine> notes;    // the eclipses and supermoons, in time order
};

struct PrintDocument {
    PrintRange range = PrintRange::Month;
    std::optional<MonthPrint> month;
    std::optional<YearPrint> year;
    // "Berlin · Mitteleuropäische Zeit", or the zone's name alone without a place.
    QString footer;
    std::optional<QString> place_name;  // none without a place
    // The document's title for the printer's queue and the PDF: "Mondkalender Dezember 2026".
    QString title;

    int page_count() const { return range == PrintRange::Month ? 1 : 2; }
};

// The zone's German long name ("Mitteleuropäische Zeit"), for the footer.
QString zone_long_name(const QTimeZone& zone, QDate date);

// Computes everything the pages show.  cancelled (if given) is read between
// months: once it is true nothing more is computed and nullopt is returned.
// Throws what the astronomy and the picture sheets throw.
std::optional<PrintDocument> compute_print_document(const PrintRequest& request, const PrintSources& sources,
                                                    const std::atomic<bool>* cancelled = nullptr);

// The default name of the PDF file: "Mondkalender-2026-12.pdf", "Mondkalender-2027.pdf".
QString default_pdf_name(const PrintRequest& request);

}  // namespace quendar
