// The month's principal phases in local time, the phase line of the panel,
// the day tooltips and what screen readers see, off-screen.  The process's
// own time zone is New York (set in main before Qt starts); tests that need
// Berlin hand the zone to the window or to month_phases.
#include <gtest/gtest.h>

#include <QStandardPaths>
#include <QAccessible>
#include <QAccessibleInterface>
#include <QApplication>
#include <QDateEdit>
#include <QDeadlineTimer>
#include <QHelpEvent>
#include <QTest>
#include <QTemporaryDir>
#include <QFile>
#include <QMessageBox>
#include <QRegularExpression>
#include <QScreen>
#include <QTimer>
#include <QTextDocument>
#include <QToolTip>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "model/civiltime.h"
#include "window/failure_report.h"
#include "fpmath.h"
#include "model/compass.h"
#include "model/germantexts.h"
#include "model/monthmodel.h"
#include "model/monthevents.h"
#include "sheet/monthsheet.h"
#include "sheet_test_support.h"
#include "moon.h"
#include "riseset.h"
#include "sky.h"
#include "sheet/phaseline.h"
#include "sheet/tooltips.h"
#include "place/place.h"
#include "place/placesettings.h"
#include "qt_test_support.h"
#include "accessibility/sheetaccessible.h"
#include "window/uquendar.h"

using namespace quendar;

namespace {

const QTimeZone berlin("Europe/Berlin");
const QTimeZone new_york("America/New_York");

std::vector<PhaseEvent> real_phases(TDateTime from, TDateTime to) { return principal_phases(from, to); }

// "Vollmond 24. 02:28 MEZ, Letztes Viertel 30. 19:59 MEZ"; untimed entries
// without a zone.
std::string describe(const std::vector<LocalPhase>& phases) {
    QStringList parts;
    for (const LocalPhase& p : phases)
        parts << quarter_name(p.quarter) + QLatin1Char(' ') + phase_short_text(p) +
                     (p.timed() ? QLatin1Char(' ') + german_zone_name(p.local) : QString());
    return parts.join(QStringLiteral(", ")).toStdString();
}

// The TT instant at which a zone's clock shows local.
TDateTime tt_at(const QDateTime& local) {
    return to_tt(ut_instant(local)).days;
}

QDateTime at(const QTimeZone& zone, int y, int m, int d, int h, int min, int s = 0, int ms = 0) {
    return QDateTime(QDate(y, m, d), QTime(h, min, s, ms), zone);
}

using quendar::test::wait_until;

// Processes events for three times the failure report's quiet time: long
// enough for a box that was going to open to have opened.
void let_any_report_open() {
    const QDeadlineTimer deadline(3 * FailureReport::quiet_time);
    while (!deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

}  // namespace

// --- civil time -------------------------------------------------------------

TEST(CivilTime, ClockTimesAndZonesAsGermanUsersKnowThem) {
    struct Case { const char* zone; QDateTime utc; const char *clock, *name; };
    const auto utc = [](int y, int m, int d, int h, int min, int s = 0) {
        return at(QTimeZone::utc(), y, m, d, h, min, s);
    };
    for (const Case& c : std::vector<Case>{
             {"Europe/Berlin", utc(2026, 12, 24, 1, 28), "2026-12-24 02:28", "MEZ"},
             {"Europe/Berlin", utc(2026, 7, 1, 12, 0), "2026-07-01 14:00", "MESZ"},
             {"Europe/Berlin", utc(1945, 6, 1, 12, 0), "1945-06-01 15:00", "MEHSZ"},  // Berlin's double summer time
             {"Europe/Zurich", utc(2030, 3, 31, 1, 0), "2030-03-31 03:00", "MESZ"},   // first minute of summer time
             {"Europe/Berlin", utc(2067, 10, 30, 0, 59), "2067-10-30 02:59", "MESZ"},  // 02:59 twice that night:
             {"Europe/Berlin", utc(2067, 10, 30, 1, 0), "2067-10-30 02:00", "MEZ"},    // the zone tells them apart
             {"Europe/Berlin", utc(1800, 1, 1, 11, 6, 32), "1800-01-01 12:00", "LMT"},  // mean time, +00:53:28
             {"America/New_York", utc(2019, 8, 1, 3, 12), "2019-07-31 23:12", "EDT"},
             {"America/New_York", utc(2019, 12, 1, 3, 12), "2019-11-30 22:12", "EST"},
             {"UTC", utc(2000, 1, 1, 0, 0), "2000-01-01 00:00", "UTC"},
             {"Asia/Dubai", utc(2000, 1, 1, 0, 0), "2000-01-01 04:00", "+04"}}) {
        const QDateTime local = nearest_minute(c.utc.toTimeZone(QTimeZone(c.zone)));
        EXPECT_EQ(local.toString(QStringLiteral("yyyy-MM-dd HH:mm")).toStdString(), c.clock) << c.zone;
        EXPECT_EQ(german_zone_name(local).toStdString(), c.name) << c.zone << " " << c.clock;
    }
}

TEST(CivilTime, TerrestrialTimeRunsAheadOfTheClockByDeltaT) {
    // Delta T was about 64 s in 2000 and about 9 s in 1800: UT = TT - Delta T.
    struct Case { TDateTime tt; const char* utc; };
    for (const Case& c : std::vector<Case>{{EncodeDate(2000, 1, 1) + 0.5, "2000-01-01 11:58:56"},
                                           {EncodeDate(1800, 6, 1) + 0.5, "1800-06-01 11:59:46"}}) {
        const QDateTime utc = civil_time(TtInstant{c.tt}, QTimeZone::utc());
        EXPECT_EQ(utc.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toStdString(), c.utc);
        EXPECT_EQ(utc.timeZone(), QTimeZone::utc());
    }
    EXPECT_EQ(civil_time(TtInstant{EncodeDate(2026, 12, 24)}, berlin).timeZone(), berlin);
    // Back and forth between TDateTime and QDateTime to the millisecond.
    const QDateTime instant = at(QTimeZone::utc(), 1752, 9, 14, 23, 59, 59, 999);
    EXPECT_EQ(utc_instant(ut_instant(instant)), instant);
    EXPECT_EQ(ut_instant(at(QTimeZone::utc(), 2000, 1, 1, 12, 0)).days, EncodeDate(2000, 1, 1) + 0.5);
}

TEST(CivilTime, RoundingToTheMinuteMayMoveTheDay) {
    struct Case { QDateTime local; const char* rounded; };
    for (const Case& c : std::vector<Case>{{at(berlin, 2026, 1, 31, 23, 59, 29, 999), "2026-01-31 23:59"},
                                           {at(berlin, 2026, 1, 31, 23, 59, 30), "2026-02-01 00:00"},
                                           {at(berlin, 2026, 12, 31, 23, 59, 45), "2027-01-01 00:00"},
                                           {at(berlin, 2026, 3, 1, 0, 0, 29), "2026-03-01 00:00"}}) {
        EXPECT_EQ(nearest_minute(c.local).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toStdString(),
                  std::string(c.rounded) + ":00");
    }
}

// --- the month's phases ---------------------------------------------------

TEST(MonthPhases, PanelLinesOfMonthsInTheirZones) {
    struct Case { int year, month; const QTimeZone& zone; const char* line; };
    for (const Case& c : std::vector<Case>{
             // Two full moons.
             {2026, 5, berlin, "Vollmond 1. 19:23 MESZ, Letztes Viertel 9. 23:10 MESZ, Neumond 16. 22:01 MESZ, "
                               "Erstes Viertel 23. 13:11 MESZ, Vollmond 31. 10:45 MESZ"},
             // No full moon at all (31 January and 2 March).
             {2018, 2, berlin, "Letztes Viertel 7. 16:54 MEZ, Neumond 15. 22:05 MEZ, Erstes Viertel 23. 09:09 MEZ"},
             // The new moon of 1 August 2019, 03:12 UT, is still in July in New York.
             {2019, 7, berlin, "Neumond 2. 21:16 MESZ, Erstes Viertel 9. 12:55 MESZ, Vollmond 16. 23:38 MESZ, "
                               "Letztes Viertel 25. 03:18 MESZ"},
             {2019, 7, new_york, "Neumond 2. 15:16 EDT, Erstes Viertel 9. 06:55 EDT, Vollmond 16. 17:38 EDT, "
                                 "Letztes Viertel 24. 21:18 EDT, Neumond 31. 23:12 EDT"},
             {2019, 8, berlin, "Neumond 1. 05:12 MESZ, Erstes Viertel 7. 19:31 MESZ, Vollmond 15. 14:29 MESZ, "
                               "Letztes Viertel 23. 16:56 MESZ, Neumond 30. 12:37 MESZ"},
             {2019, 8, new_york, "Erstes Viertel 7. 13:31 EDT, Vollmond 15. 08:29 EDT, Letztes Viertel 23. 10:56 EDT, "
                                 "Neumond 30. 06:37 EDT"},
             // In the first hour of summer time; in the hour after its end,
             // whose clock times the night before has shown already.
             {2001, 3, berlin, "Erstes Viertel 3. 03:03 MEZ, Vollmond 9. 18:23 MEZ, Letztes Viertel 16. 21:45 MEZ, "
                               "Neumond 25. 03:21 MESZ"},
             {2067, 10, berlin, "Neumond 8. 11:28 MESZ, Erstes Viertel 15. 20:02 MESZ, Vollmond 22. 12:56 MESZ, "
                                "Letztes Viertel 30. 02:08 MEZ"},
             {2026, 12, berlin, "Letztes Viertel 1. 07:09 MEZ, Neumond 9. 01:52 MEZ, Erstes Viertel 17. 06:43 MEZ, "
                                "Vollmond 24. 02:28 MEZ, Letztes Viertel 30. 19:59 MEZ"},
             // The cut-off: the last month with clock times, the first without.
             {2199, 12, berlin, "Vollmond 2. 14:41 MEZ, Letztes Viertel 10. 19:14 MEZ, Neumond 17. 22:37 MEZ, "
                                "Erstes Viertel 24. 13:26 MEZ"},
             {2200, 1, berlin, "Vollmond 1., Letztes Viertel 9., Neumond 16., Erstes Viertel 23., Vollmond 31."}}) {
        EXPECT_EQ(describe(month_phases(c.year, c.month, c.zone, real_phases)), c.line)
            << c.year << "-" << c.month << " " << c.zone.id().toStdString();
    }
}

TEST(MonthPhases, OneQueryForTheMonthAndTheLocalDateDecides) {
    // Stand-in events around the edges of January 2026 on Berlin's clock.
    const std::vector<PhaseEvent> events{
        {Quarter::NewMoon, tt_at(at(berlin, 2025, 12, 31, 23, 59, 20))},       // December
        {Quarter::FirstQuarter, tt_at(at(berlin, 2026, 1, 1, 0, 0, 10))},      // 1 January, 00:00
        {Quarter::FullMoon, tt_at(at(berlin, 2026, 1, 31, 23, 59, 10))},       // 31 January, 23:59
        {Quarter::LastQuarter, tt_at(at(berlin, 2026, 1, 31, 23, 59, 40))}};  // rounds into February
    std::vector<std::pair<TDateTime, TDateTime>> asked;
    const PhaseFunction stand_in = [&](TDateTime from, TDateTime to) {
        asked.emplace_back(from, to);
        return events;
    };
    EXPECT_EQ(describe(month_phases(2026, 1, berlin, stand_in)), "Erstes Viertel 1. 00:00 MEZ, Vollmond 31. 23:59 MEZ");
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_LT(asked[0].first, tt_at(at(berlin, 2026, 1, 1, 0, 0)));
    EXPECT_GT(asked[0].second, tt_at(at(berlin, 2026, 2, 1, 0, 0)));
    EXPECT_EQ(describe(month_phases(2026, 2, berlin, stand_in)), "Letztes Viertel 1. 00:00 MEZ");

    // At the ends of the picker's range nothing past the year 9999 is asked
    // for (TDateTime has no such date), and the real search copes.
    asked.clear();
    month_phases(9999, 12, berlin, stand_in);
    ASSERT_EQ(asked.size(), 1u);
    std::uint16_t y, m, d;
    EXPECT_NO_THROW(DecodeDate(asked[0].second, y, m, d));
    for (auto [year, month] : {std::pair{1752, 9}, std::pair{9999, 12}})
        EXPECT_GE(month_phases(year, month, berlin, real_phases).size(), 3u) << year;

    // The search's errors come through.
    const PhaseFunction failing = [](TDateTime, TDateTime) -> std::vector<PhaseEvent> {
        throw EOverflow("Überlauf");
    };
    EXPECT_THROW(month_phases(2026, 1, berlin, failing), EOverflow);
}

TEST(MonthPhases, TextsOfAnEntryAndOfItsDay) {
    const LocalPhase full{Quarter::FullMoon, at(berlin, 2026, 12, 24, 2, 28)};
    EXPECT_EQ(phase_short_text(full).toStdString(), "24. 02:28");
    EXPECT_EQ(phase_full_text(full).toStdString(), "Vollmond: Donnerstag, 24. Dezember 2026, 02:28 MEZ");
    EXPECT_EQ(phase_on_day_text(full).toStdString(), "Vollmond um 02:28 MEZ");
    const LocalPhase first{Quarter::FirstQuarter, at(new_york, 2019, 3, 14, 6, 27)};
    EXPECT_EQ(phase_full_text(first).toStdString(), "Erstes Viertel: Donnerstag, 14. März 2019, 06:27 EDT");

    // From 2200 on: the day, no time, and why.
    const LocalPhase late{Quarter::NewMoon, at(berlin, 2200, 1, 16, 13, 5)};
    EXPECT_FALSE(late.timed());
    EXPECT_TRUE(LocalPhase({Quarter::NewMoon, at(berlin, 2199, 12, 31, 23, 59)}).timed());
    EXPECT_EQ(phase_short_text(late).toStdString(), "16.");
    EXPECT_EQ(phase_on_day_text(late).toStdString(), "Neumond (ohne Uhrzeit)");
    const QStringList lines = phase_full_text(late).split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0].toStdString(), "Neumond: Donnerstag, 16. Januar 2200");
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("Ohne Uhrzeit: "))) << lines[1].toStdString();
    EXPECT_TRUE(lines[1].contains(QStringLiteral("ΔT")));

    const std::vector<LocalPhase> phases{full, late};
    EXPECT_EQ(phase_on(phases, QDate(2026, 12, 24)), &phases[0]);
    EXPECT_EQ(phase_on(phases, QDate(2026, 12, 23)), nullptr);
}

TEST(DayFacts, LightAndDistanceAtThePicturesInstant) {
    // Meeus, Astronomical Algorithms, examples 47.a and 48.a: 1992 April 12,
    // 0h TD, distance 368409.7 km, illuminated fraction 0.6786.
    const LocalPhase phase{Quarter::FirstQuarter, at(berlin, 1992, 4, 12, 1, 0)};
    const DayFacts facts = day_facts(EncodeDate(1992, 4, 12), &phase);
    EXPECT_NEAR(static_cast<double>(facts.distance_km), 368409.7, 1.0);
    EXPECT_NEAR(static_cast<double>(facts.lit_fraction), 0.6786, 0.001);
    EXPECT_EQ(facts.phase_event.toStdString(), "Erstes Viertel um 01:00 MESZ");
    EXPECT_TRUE(day_facts(EncodeDate(1992, 4, 12), nullptr).phase_event.isEmpty());
    EXPECT_EQ(day_tooltip(1992, 4, 12, DayPhase{9.1L, 8}, facts).section(QLatin1Char('\n'), 2).toStdString(),
              "zu 68 % beleuchtet · 368.410 km entfernt");
}

// --- the phase line -----------------------------------------------------------

namespace {

// The marks of sheets, made at both ratios.
QuarterMarks marks_of(const PictureSheets& sheets) {
    QuarterMarks marks([sheets](qreal) { return sheets; });
    marks.make(1.0);
    marks.make(2.0);
    return marks;
}

}  // namespace

TEST(QuarterMarks, RoundPhotographsOfTheFourQuarters) {
    const QuarterMarks marks = marks_of(load_picture_sheets());
    const auto grey = [](const QImage& image, int x, int y) { return qGray(image.pixel(x, y)); };
    for (qreal ratio : {1.0, 2.0}) {
        const int n = static_cast<int>(16 * ratio);
        for (Quarter q : {Quarter::NewMoon, Quarter::FirstQuarter, Quarter::FullMoon, Quarter::LastQuarter}) {
            const QImage& mark = marks.at(q, ratio);
            EXPECT_EQ(mark.size(), QSize(n, n));
            EXPECT_EQ(mark.devicePixelRatio(), ratio);
            EXPECT_EQ(qAlpha(mark.pixel(0, 0)), 0);  // round: the corners are clear
            EXPECT_EQ(qAlpha(mark.pixel(n - 1, n - 1)), 0);
            EXPECT_EQ(qAlpha(mark.pixel(n / 2, n / 2)), 255);
        }
        const int c = n / 2, quarter = n / 4;
        EXPECT_LT(grey(marks.at(Quarter::NewMoon, ratio), c, c), 40);
        EXPECT_GT(grey(marks.at(Quarter::FullMoon, ratio), c, c), 90);
        // First quarter lit on the right, last quarter on the left.
        const QImage& first = marks.at(Quarter::FirstQuarter, ratio);
        const QImage& last = marks.at(Quarter::LastQuarter, ratio);
        EXPECT_GT(grey(first, c + quarter, c), grey(first, c - quarter, c) + 50);
        EXPECT_GT(grey(last, c - quarter, c), grey(last, c + quarter, c) + 50);
    }
}

// The marks are made with the phases, at the line's pixel ratio, and a
// paint only draws them: the picture sheets are asked for once, not by the
// paints that follow.
TEST(PhaseLine, MarksAreMadeWithThePhasesAndPaintOnlyDrawsThem) {
    int asked = 0;
    QWidget panel;
    panel.resize(500, 41);
    auto* line = new PhaseLine(&panel, QuarterMarks([&asked](qreal) {
                                   ++asked;
                                   return load_picture_sheets();
                               }));
    line->setGeometry(0, 0, 500, 41);
    EXPECT_EQ(asked, 0);
    const QTimeZone utc = QTimeZone::utc();
    line->set_phases(QStringLiteral("Dezember 2026"),
                     {{Quarter::FullMoon, QDateTime(QDate(2026, 12, 24), QTime(1, 28), utc)}});
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(line->marks().at(Quarter::FullMoon, line->devicePixelRatioF()).isNull());
    panel.show();
    const QImage first = panel.grab().toImage();
    panel.grab();
    EXPECT_EQ(asked, 1);
    // The full moon's mark is drawn: light at its centre.
    const PhaseEntry* entry = line->entries().front();
    EXPECT_GT(qGray(first.pixel(entry->x() + QuarterMarks::mark_size / 2, 41 / 2)), 90);
}

// Text from files and users (a place's label in the settings file) is shown
// as it is, never as rich text; other tooltips are left as they are.
TEST(Tooltips, TextFromFilesIsShownAsItIs) {
    for (const char* shown : {"Ort: Berlin, Deutschland · Zeitzone Europe/Berlin\nEinen anderen Ort wählen: Alt+O",
                              "Ort: <h1>Groß</h1><font color=red>rot</font> · Zeitzone Europe/Berlin\nzwei  Leerzeichen",
                              "<b>fett</b>", "a &lt; b", "Gespeichert: <i>x</i>.ics"}) {
        const QString text = QString::fromUtf8(shown);
        const QString tooltip = plain_tooltip(text);
        if (!Qt::mightBeRichText(text)) {
            EXPECT_EQ(tooltip, text);
            continue;
        }
        QTextDocument document;
        document.setHtml(tooltip);
        EXPECT_EQ(document.toPlainText().toStdString(), shown);
    }
    // A widget's own tooltip goes the same way.
    QWidget panel;
    panel.resize(400, 40);
    keep_tooltip_in_window(&panel);
    panel.setToolTip(QStringLiteral("<h1>Groß</h1>"));
    panel.show();
    QHelpEvent help(QEvent::ToolTip, QPoint(10, 10), panel.mapToGlobal(QPoint(10, 10)));
    QApplication::sendEvent(&panel, &help);
    QTextDocument shown;
    shown.setHtml(QToolTip::text());
    EXPECT_EQ(shown.toPlainText().toStdString(), "<h1>Groß</h1>");
    QToolTip::hideText();
}

// A tooltip asked for near the window's right or lower edge is moved into
// the window, which holds it on the screen also where Qt does not know the
// window's place there (Wayland).
TEST(Tooltips, StayInsideTheWindow) {
    QWidget window;
    window.resize(865, 622);
    auto* sheet = new QWidget(&window);
    sheet->setGeometry(0, 0, 865, 581);
    window.show();
    const QString text = QStringLiteral("Mittwoch, 12. August 2026 · Neumond um 19:37 MESZ · Partielle Sonnenfinsternis\n"
                                        "Neumond · Mondalter 0,0 Tage (12 Uhr TT, hier 13:59 MESZ)\nzwei\ndrei\nvier");
    const QFontMetrics metrics(QToolTip::font());
    const int width = metrics.horizontalAdvance(text.section(QLatin1Char('\n'), 0, 0));
    const QPoint origin = window.mapToGlobal(QPoint(0, 0));
    for (const QPoint at : {QPoint(40, 120), QPoint(800, 150), QPoint(860, 575), QPoint(300, 570)}) {
        const QPoint p = tooltip_position(sheet, sheet->mapToGlobal(at), text) + QPoint(2, 16) - origin;
        EXPECT_GE(p.x(), 0) << at.x() << "," << at.y();
        EXPECT_LE(p.x() + width, 865) << at.x() << "," << at.y();
        EXPECT_GE(p.y(), 0) << at.x() << "," << at.y();
        EXPECT_LE(p.y() + 5 * metrics.height(), 622) << at.x() << "," << at.y();
        if (at.x() + 2 + width + 8 <= 865 && at.y() < 400) {
            EXPECT_EQ(p, at + QPoint(2, 16));  // room: where Qt puts it
        }
    }
}

// An entry shows its full text as tooltip and is read as sentences: the
// eclipse after a comma, not after a "·" (Orca: "Mittelpunkt"), and from
// 2200 on why the time is missing as one sentence, without the tooltip's
// line breaks and with Delta T spelt out.
TEST(PhaseLine, EntriesAreReadAsSentences) {
    const QTimeZone sydney("Australia/Sydney");
    struct Case {
        LocalPhase phase;
        const char* note;
        const char* tooltip;
        const char* name;
    };
    const std::vector<Case> cases{
        {{Quarter::FullMoon, QDateTime(QDate(2026, 3, 3), QTime(22, 38), sydney)}, " · Totale Mondfinsternis",
         "Vollmond: Dienstag, 3. März 2026, 22:38 AEDT · Totale Mondfinsternis",
         "Vollmond: Dienstag, 3. März 2026, 22:38 AEDT, Totale Mondfinsternis."},
        {{Quarter::NewMoon, QDateTime(QDate(2200, 1, 16), QTime(13, 5), sydney)}, " · Totale Sonnenfinsternis",
         "Neumond: Donnerstag, 16. Januar 2200 · Totale Sonnenfinsternis\n"
         "Ohne Uhrzeit: So weit voraus sind die Erdrotation (ΔT)\n"
         "und die Bahn des Mondes nicht auf die Minute bekannt.",
         "Neumond: Donnerstag, 16. Januar 2200, Totale Sonnenfinsternis. Ohne Uhrzeit: So weit voraus sind die "
         "Erdrotation, Delta T, und die Bahn des Mondes nicht auf die Minute bekannt."},
        {{Quarter::LastQuarter, QDateTime(QDate(9999, 12, 24), QTime(3, 0), sydney)}, "",
         "Letztes Viertel: Freitag, 24. Dezember 9999\n"
         "Ohne Uhrzeit: So weit voraus sind die Erdrotation (ΔT)\n"
         "und die Bahn des Mondes nicht auf die Minute bekannt.",
         "Letztes Viertel: Freitag, 24. Dezember 9999. Ohne Uhrzeit: So weit voraus sind die "
         "Erdrotation, Delta T, und die Bahn des Mondes nicht auf die Minute bekannt."},
    };
    QWidget panel;
    const QuarterMarks marks;
    for (const Case& c : cases) {
        const PhaseNote note{PhaseNote::Eclipse::None, QString::fromUtf8(c.note)};
        const PhaseEntry entry(&panel, marks, c.phase, note);
        EXPECT_EQ(entry.full_text().toStdString(), c.tooltip);
        EXPECT_EQ(entry.accessibleName().toStdString(), c.name);
    }
}

// A paint event must not throw: with picture sheets that fail to load, the
// entries draw their texts without marks, and the line reports the error
// once, however often it is painted, and again for a new set of marks.
TEST(PhaseLine, APictureSheetThatFailsToLoadIsReportedOnceAndTheTextsAreDrawn) {
    const auto failing = QuarterMarks([](qreal) -> PictureSheets {
        throw std::runtime_error("Das Bild der Mondphasen :/moon_phases.pgm fehlt oder hat die falsche Größe.");
    });
    QWidget panel;
    panel.resize(500, 41);
    auto* line = new PhaseLine(&panel, failing);
    line->setGeometry(0, 0, 500, 41);
    QStringList reported;
    QObject::connect(line, &PhaseLine::failed, [&](const QString& message) { reported << message; });
    const QTimeZone utc = QTimeZone::utc();
    line->set_phases(QStringLiteral("Dezember 2026"),
                     {{Quarter::FullMoon, QDateTime(QDate(2026, 12, 24), QTime(1, 28), utc)},
                      {Quarter::NewMoon, QDateTime(QDate(2026, 12, 9), QTime(0, 52), utc)}});
    panel.show();
    QImage first, second;
    EXPECT_NO_THROW(first = panel.grab().toImage());
    EXPECT_NO_THROW(second = panel.grab().toImage());
    EXPECT_EQ(reported, QStringList{QStringLiteral(
                            "Das Bild der Mondphasen :/moon_phases.pgm fehlt oder hat die falsche Größe.")});
    // The texts are drawn: dark pixels right of where the marks would be.
    const PhaseEntry* entry = line->entries().front();
    bool text_drawn = false;
    for (int x = entry->x() + QuarterMarks::mark_size + 4; x < entry->geometry().right(); ++x)
        for (int y = 0; y < 41; ++y) text_drawn = text_drawn || qGray(first.pixel(x, y)) < 100;
    EXPECT_TRUE(text_drawn);
    line->set_marks(failing);
    EXPECT_NO_THROW(panel.grab());
    EXPECT_EQ(reported.size(), 2);
}

// --- the window -------------------------------------------------------------

namespace {

const PictureSheets& sheets() {
    static const PictureSheets loaded = load_picture_sheets();
    return loaded;
}

// Closes every message box that comes up and keeps its text.
class BoxWatcher {
public:
    BoxWatcher() {
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) {
                    texts.push_back(box->text());
                    box->done(QMessageBox::Ok);
                }
        });
        timer_.start(5);
    }
    std::vector<QString> texts;

private:
    QTimer timer_;
};

}  // namespace

class PanelWindow : public ::testing::Test {
protected:
    TForm1 form;

    void pick(int year, int month, int day) { parts(form).mc1->setDate(QDate(year, month, day)); }

    QStringList entry_texts() {
        QStringList texts;
        for (const PhaseEntry* entry : parts(form).phases1->entries()) texts << entry->text();
        return texts;
    }
    QString tooltip_of_day(int day) {
        const QDate date = parts(form).mc1->date();
        const int cell = first_cell_index(DayOfWeek(to_datetime(date)), date.day()) + day - 1;
        const QPoint p = SheetGeometry(parts(form).Paintbox1->size()).cell(cell % 7, cell / 7).center();
        QToolTip::hideText();
        QHelpEvent help(QEvent::ToolTip, p, parts(form).Paintbox1->mapToGlobal(p));
        QApplication::sendEvent(parts(form).Paintbox1, &help);
        return help.isAccepted() ? QToolTip::text() : QString();
    }
    QImage client() {
        return form.screen()->grabWindow(form.winId(), 0, 0, 865, 581).toImage().convertToFormat(QImage::Format_RGB32);
    }
};

TEST_F(PanelWindow, FindsTheMonthsPhasesOncePerMonth) {
    int queries = 0;
    parts(form).set_time_zone(berlin);
    parts(form).set_phase_function([&](TDateTime from, TDateTime to) {
        ++queries;
        return principal_phases(from, to);
    });
    pick(2026, 12, 5);
    EXPECT_EQ(queries, 2);  // the replacement's own query (January 2000), then December
    EXPECT_EQ(entry_texts().join(QStringLiteral(" | ")).toStdString(),
              "1. 07:09 | 9. 01:52 | 17. 06:43 | 24. 02:28 | 30. 19:59");
    const PhaseEntry* full = parts(form).phases1->entries().at(3);
    EXPECT_EQ(full->full_text().toStdString(), "Vollmond: Donnerstag, 24. Dezember 2026, 02:28 MEZ");

    // Repaints, tooltips and other days of the month ask no more.
    form.show();
    parts(form).Paintbox1->repaint();
    pick(2026, 12, 31);
    tooltip_of_day(24);
    EXPECT_EQ(queries, 2);
    pick(2018, 2, 1);
    EXPECT_EQ(queries, 3);
    EXPECT_EQ(entry_texts().join(QStringLiteral(" | ")).toStdString(), "7. 16:54 | 15. 22:05 | 23. 09:09");
    QToolTip::hideText();
}

TEST_F(PanelWindow, FiveEntriesFitRightOfThePicker) {
    // Five entries with the widest texts: two-digit days, hours and minutes.
    parts(form).set_time_zone(berlin);
    parts(form).set_phase_function([](TDateTime, TDateTime) {
        std::vector<PhaseEvent> events;
        for (int day : {10, 16, 22, 28, 30})
            events.push_back({Quarter::FullMoon, tt_at(at(berlin, 2026, 12, day, 20, 58))});
        return events;
    });
    pick(2026, 12, 1);
    form.show();
    const QList<PhaseEntry*> entries = parts(form).phases1->entries();
    ASSERT_EQ(entries.size(), 5);
    const QRect line = parts(form).phases1->geometry();
    EXPECT_GE(line.left(), 381);  // right of the picker and the button beside it
    EXPECT_LE(line.right(), 864);
    EXPECT_EQ(line.height(), 41);
    int right = -1;
    for (const PhaseEntry* entry : entries) {
        EXPECT_EQ(entry->text().toStdString().substr(2), ". 20:58");
        EXPECT_GE(entry->width(), entry->sizeHint().width());
        EXPECT_GE(entry->height(), entry->sizeHint().height());
        EXPECT_GT(entry->x(), right);  // no overlap
        right = entry->geometry().right();
    }
    EXPECT_LE(right, line.width() - 1);
}

TEST_F(PanelWindow, FollowsTheSystemsTimeZone) {
    // main set TZ to New York; the window was given no zone.
    pick(2019, 7, 1);
    ASSERT_EQ(parts(form).phases1->entries().size(), 5);
    EXPECT_EQ(parts(form).phases1->entries().back()->full_text().toStdString(), "Neumond: Mittwoch, 31. Juli 2019, 23:12 EDT");
}

TEST_F(PanelWindow, DayTooltipsAddLightDistanceAndThePhase) {
    parts(form).set_time_zone(berlin);
    form.show();
    pick(2026, 12, 15);
    const QRegularExpression measures(QStringLiteral("^zu \\d{1,3} % beleuchtet · \\d{3}\\.\\d{3} km entfernt$"));

    // The full moon of 24 December 2026 is the year's nearest: a Supermond,
    // hours after the perigee.
    const QStringList full = tooltip_of_day(24).split(QLatin1Char('\n'));
    ASSERT_EQ(full.size(), 5);
    EXPECT_EQ(full[0].toStdString(), "Donnerstag, 24. Dezember 2026 · Vollmond um 02:28 MEZ · Supermond");
    EXPECT_TRUE(full[1].startsWith(QStringLiteral("Vollmond · Mondalter "))) << full[1].toStdString();
    EXPECT_EQ(full[2].toStdString(), "zu 100 % beleuchtet · 356.672 km entfernt");
    EXPECT_EQ(full[3].toStdString(), "Monduntergang 09:08 (NW) · Mondaufgang 16:03 (NO) (Berlin, MEZ)");
    EXPECT_EQ(full[4].toStdString(), "Perigäum 09:34 MEZ · 356.651 km");

    const QStringList plain = tooltip_of_day(23).split(QLatin1Char('\n'));
    ASSERT_EQ(plain.size(), 4);
    EXPECT_EQ(plain[0].toStdString(), "Mittwoch, 23. Dezember 2026");
    EXPECT_TRUE(measures.match(plain[2]).hasMatch()) << plain[2].toStdString();
    EXPECT_EQ(plain[3].toStdString(), "Monduntergang 08:06 (NW) · Mondaufgang 14:44 (NO) (Berlin, MEZ)");

    // From 2200 on the day tells its phase without a time (this full moon is
    // beyond 405,000 km).
    pick(2200, 1, 1);
    EXPECT_EQ(tooltip_of_day(31).section(QLatin1Char('\n'), 0, 0).toStdString(),
              "Freitag, 31. Januar 2200 · Vollmond (ohne Uhrzeit) · Minimond");
    QToolTip::hideText();
}

TEST_F(PanelWindow, AFailingPhaseSearchLeavesTheSheetAndIsReportedOnce) {
    BoxWatcher boxes;
    parts(form).set_time_zone(berlin);
    parts(form).set_phase_function([](TDateTime from, TDateTime to) {
        std::uint16_t y, m, d;
        DecodeDate(from + 2, y, m, d);
        if (y == 2004 && m == 2) throw EInvalidOp("Ungültige Gleitkommaoperation");
        return principal_phases(from, to);
    });
    form.show();
    pick(2004, 1, 15);
    ASSERT_FALSE(parts(form).phases1->entries().isEmpty());

    pick(2004, 2, 10);
    EXPECT_TRUE(parts(form).phases1->entries().isEmpty());
    ASSERT_TRUE(wait_until([&] { return boxes.texts.size() == 1; }));
    EXPECT_EQ(boxes.texts[0], QString::fromUtf8(EInvalidOp("Ungültige Gleitkommaoperation").what()));
    // The sheet of February is there, whole.
    const QImage february = test::month_sheet_of(QSize(865, 581), 1.0, EncodeDate(2004, 2, 10), sheets(),
                                                [](TDateTime t) { return moon_age(t); });
    EXPECT_TRUE(wait_until([&] { return client() == february; }));
    EXPECT_TRUE(tooltip_of_day(11).startsWith(QStringLiteral("Mittwoch, 11. Februar 2004\n")));

    // Repaints and other days of the month stay silent; the next month is
    // found again.
    parts(form).Paintbox1->repaint();
    pick(2004, 2, 20);
    pick(2004, 3, 1);
    EXPECT_EQ(parts(form).phases1->entries().size(), 4);
    let_any_report_open();
    EXPECT_EQ(boxes.texts.size(), 1u);
    QToolTip::hideText();
}

TEST_F(PanelWindow, ScreenReadersReadTheTitleTheDaysAndThePhases) {
    parts(form).set_time_zone(berlin);
    form.show();
    pick(2026, 12, 15);
    // With a screen reader listening, Qt asks for the interfaces while the
    // window is being built: they must be the window's own already then.
    QAccessible::setActive(true);
    {
        TForm1 listened;
        EXPECT_EQ(QAccessible::queryAccessibleInterface(parts(listened).phases1)->role(), QAccessible::List);
        QAccessibleInterface* sheet = QAccessible::queryAccessibleInterface(parts(listened).Paintbox1);
        EXPECT_EQ(sheet->role(), QAccessible::Client);
        listened.show();
        parts(listened).mc1->setDate(QDate(2026, 1, 31));
        ASSERT_EQ(sheet->childCount(), 1);
        EXPECT_EQ(sheet->child(0)->role(), QAccessible::List);
        ASSERT_NE(sheet->child(0)->child(30), nullptr);
        parts(listened).mc1->setDate(QDate(2026, 2, 1));
        EXPECT_EQ(sheet->child(0)->childCount(), 28);
        parts(listened).mc1->setDate(QDate(2026, 3, 1));
        ASSERT_EQ(sheet->child(0)->childCount(), 31);
        EXPECT_TRUE(sheet->child(0)->child(30)->text(QAccessible::Name).startsWith(QStringLiteral("Dienstag, 31. März 2026.")));
    }
    QAccessible::setActive(false);

    // As if a reader listened: the tests' observer.
    observe_accessibility_events([](QAccessibleEvent*) {});
    // The sheet is an unnamed container of the month's list, named with the
    // title, whose items are the days, named with their texts as read aloud.
    QAccessibleInterface* sheet = QAccessible::queryAccessibleInterface(parts(form).Paintbox1);
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->text(QAccessible::Name), QString());
    ASSERT_EQ(sheet->childCount(), 1);
    QAccessibleInterface* december = sheet->child(0);
    EXPECT_EQ(december->text(QAccessible::Name).toStdString(), "Dezember 2026");
    EXPECT_EQ(december->role(), QAccessible::List);
    EXPECT_EQ(december->parent(), sheet);
    EXPECT_EQ(sheet->indexOfChild(december), 0);
    ASSERT_EQ(december->childCount(), 31);
    QAccessibleInterface* day24 = december->child(23);
    ASSERT_NE(day24, nullptr);
    EXPECT_EQ(day24->role(), QAccessible::ListItem);
    EXPECT_EQ(day24->text(QAccessible::Name), spoken_text(tooltip_of_day(24)));
    EXPECT_FALSE(day24->text(QAccessible::Name).contains(QStringLiteral("·")));
    EXPECT_EQ(day24->parent(), december);
    EXPECT_EQ(december->indexOfChild(day24), 23);
    // Day 24 is a Thursday in the fourth row.
    const QRect cell = SheetGeometry(QSize(865, 581)).cell(4, 3);
    EXPECT_EQ(day24->rect(), QRect(parts(form).Paintbox1->mapToGlobal(cell.topLeft()), cell.size()));
    const QPoint centre = day24->rect().center();
    EXPECT_EQ(sheet->childAt(centre.x(), centre.y()), december);
    EXPECT_EQ(december->childAt(centre.x(), centre.y()), day24);
    EXPECT_EQ(december->child(31), nullptr);

    // Another month is another list, with days of its own.  The month
    // before stays, out of the tree, with its title and its days' names,
    // for a reader that still holds one of them, while the eight months
    // after it are shown.
    const QString december24 = day24->text(QAccessible::Name);
    const QAccessible::Id december_id = QAccessible::uniqueId(december);
    pick(2026, 2, 1);
    ASSERT_EQ(sheet->childCount(), 1);
    QAccessibleInterface* february = sheet->child(0);
    EXPECT_NE(february, december);
    EXPECT_EQ(february->text(QAccessible::Name).toStdString(), "Februar 2026");
    EXPECT_EQ(february->childCount(), 28);
    EXPECT_TRUE(february->child(0)->text(QAccessible::Name).startsWith(
        QStringLiteral("Sonntag, 1. Februar 2026, Vollmond um 23:09 MEZ. ")));
    EXPECT_EQ(sheet->indexOfChild(december), -1);
    EXPECT_EQ(december->text(QAccessible::Name).toStdString(), "Dezember 2026");
    EXPECT_EQ(december->childCount(), 31);
    EXPECT_EQ(day24->text(QAccessible::Name), december24);
    EXPECT_TRUE(day24->state().invisible);
    EXPECT_FALSE(day24->state().selected);
    for (int month = 3; month <= 10; ++month) {
        EXPECT_EQ(QAccessible::accessibleInterface(december_id), december);
        pick(2026, month, 1);
    }
    EXPECT_EQ(QAccessible::accessibleInterface(december_id), nullptr);
    EXPECT_EQ(sheet->child(0)->text(QAccessible::Name).toStdString(), "Oktober 2026");
    observe_accessibility_events({});

    // The phase line: a list of the entries' full texts, described by
    // nothing else (a description that repeats the name is read twice).
    pick(2026, 2, 1);
    QAccessibleInterface* line = QAccessible::queryAccessibleInterface(parts(form).phases1);
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->role(), QAccessible::List);
    EXPECT_EQ(line->text(QAccessible::Name).toStdString(), "Mondphasen Februar 2026");
    ASSERT_EQ(line->childCount(), 4);
    EXPECT_EQ(line->child(0)->role(), QAccessible::ListItem);
    EXPECT_EQ(line->child(0)->text(QAccessible::Name).toStdString(),
              "Vollmond: Sonntag, 1. Februar 2026, 23:09 MEZ.");
    EXPECT_EQ(line->child(0)->text(QAccessible::Description), QString());
    QToolTip::hideText();
}

// --- the place ---------------------------------------------------------------

namespace {

Place city(const char* name, double latitude, double longitude, const char* zone,
           Place::Origin origin = Place::Origin::Zone) {
    return Place{QString::fromUtf8(name), QString::fromUtf8(name), {latitude, longitude}, QTimeZone(zone), origin};
}

// The places of a few zones, as the window's directory of zones gives them.
std::optional<Place> fake_zone_place(const QByteArray& zone) {
    if (zone == "Europe/Berlin") return city("Berlin", 52.52437, 13.41053, "Europe/Berlin");
    if (zone == "Australia/Sydney") return city("Sydney", -33.86785, 151.20732, "Australia/Sydney");
    if (zone == "America/New_York") return city("New York City", 40.71427, -74.00597, "America/New_York");
    return std::nullopt;
}

// A window whose system zone is zone (and whose setting lies in a scratch
// directory), with the fake directory of zones.
struct PlacedWindow {
    QTemporaryDir home;
    QString settings_file = home.filePath(QStringLiteral("quendar.ini"));
    std::unique_ptr<TForm1> form;

    explicit PlacedWindow(const char* zone, const QByteArray& settings_text = {}) {
        if (!settings_text.isNull()) {
            QFile file(settings_file);
            EXPECT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(settings_text);
        }
        PlaceSetup setup;
        const QByteArray id(zone);
        setup.system_zone = [id] {
            const std::optional<QTimeZone> known = known_zone(id);
            return known ? SystemZone{*known, {}} : SystemZone{QTimeZone::utc(), id};
        };
        setup.zone_place = fake_zone_place;
        setup.settings = PlaceSettings(settings_file);
        form = std::make_unique<TForm1>(nullptr, std::move(setup));
    }
    QStringList entries() const {
        QStringList texts;
        for (const PhaseEntry* entry : parts(*form).phases1->entries()) texts << entry->full_text();
        return texts;
    }
    QString horizon(int year, int month, int day) {
        parts(*form).mc1->setDate(QDate(year, month, day));
        return parts(*form).model()->day_text(day).section(QLatin1Char('\n'), 3, 3);
    }
};

}  // namespace

// The window starts with the place of the system's zone, on its clock; a zone
// without a city leaves it without a place, on the zone's clock, and a zone
// the system does not know falls back to UTC and says so in the panel.
TEST(Place, TheZoneGivesThePlaceAndItsClock) {
    struct Case { const char* zone; const char* place; const char* clock; const char* panel; };
    for (const Case& c : std::vector<Case>{
             {"Europe/Berlin", "Berlin", "Europe/Berlin", "Ort: Berlin · Zeitzone Europe/Berlin"},
             {"Australia/Sydney", "Sydney", "Australia/Sydney", "Ort: Sydney · Zeitzone Australia/Sydney"},
             {"UTC", "", "UTC", "Kein Ort: die Zeiten sind die der Zeitzone UTC."},
             {"Foo/Bar", "", "UTC", "Die Zeitzone „Foo/Bar“ ist unbekannt; die Zeiten sind in UTC."}}) {
        PlacedWindow window(c.zone);
        const std::optional<Place>& place = parts(*window.form).model()->place();
        EXPECT_EQ(place ? place->name.toStdString() : "", c.place) << c.zone;
        EXPECT_EQ(parts(*window.form).model()->zone().id().toStdString(), c.clock) << c.zone;
        EXPECT_TRUE(parts(*window.form).Panel1->toolTip().startsWith(QString::fromUtf8(c.panel)))
            << parts(*window.form).Panel1->toolTip().toStdString();
        // Without a place the days offer to pick one, and no file is written.
        if (!place) {
            EXPECT_EQ(window.horizon(2026, 12, 24).toStdString(),
                      "Mondaufgang und -untergang: einen Ort wählen mit Alt+O");
        }
        EXPECT_FALSE(QFile::exists(window.settings_file));
    }
}

// The picture is for 12:00 TT: the tooltip says "(12 Uhr)" only where that
// is noon on the shown clock within the hour, and the clock's time elsewhere.
TEST(Place, ThePicturesInstantOnTheClock) {
    struct Case { const char* zone; int year, month, day; const char* second_line; };
    for (const Case& c : std::vector<Case>{
             {"Europe/Berlin", 2026, 12, 24, "Vollmond · Mondalter 15,3 Tage (12 Uhr)"},
             {"Europe/Berlin", 2026, 7, 15, "Zunehmende Sichel · Mondalter 1,2 Tage (12 Uhr TT, hier 13:59 MESZ)"},
             {"Pacific/Apia", 2026, 12, 9,
              "Neumond · Mondalter 0,4 Tage (12 Uhr TT, hier 10. Dezember 00:59 +13)"},
             {"America/New_York", 2026, 12, 24, "Vollmond · Mondalter 15,3 Tage (12 Uhr TT, hier 06:59 EST)"}}) {
        PlacedWindow window(c.zone);
        parts(*window.form).mc1->setDate(QDate(c.year, c.month, c.day));
        EXPECT_EQ(parts(*window.form).model()->day_text(c.day).section(QLatin1Char('\n'), 1, 1).toStdString(),
                  c.second_line)
            << c.zone;
    }
}

// A day's moonrise and moonset on the place's clock, in time order, each with
// the Moon's direction then on the compass; a day without one says so, and
// near the pole the Moon stays up or down for days.
TEST(Place, MoonriseAndMoonsetOfTheDays) {
    PlacedWindow window("Europe/Berlin");
    struct Case { int year, month, day; const char* line; };
    for (const Case& c : std::vector<Case>{
             // The full moon near the winter solstice rises in the north-east
             // and sets in the north-west.
             {2026, 12, 24, "Monduntergang 09:08 (NW) · Mondaufgang 16:03 (NO) (Berlin, MEZ)"},
             {2026, 12, 1, "Monduntergang 12:45 (W) · kein Mondaufgang (Berlin, MEZ)"},
             {2026, 12, 17, "Mondaufgang 12:01 (O) · kein Monduntergang (Berlin, MEZ)"},
             // The clock changes between the two: each time has its zone.
             {2024, 3, 31, "Mondaufgang 01:12 MEZ (SO) · Monduntergang 08:44 MESZ (SW) (Berlin)"},
             {2024, 10, 27, "Mondaufgang 02:04 MESZ (ONO) · Monduntergang 15:24 MEZ (WNW) (Berlin)"},
             {2200, 1, 31, "Mondaufgang und -untergang ohne Uhrzeit (Berlin)"}})
        EXPECT_EQ(window.horizon(c.year, c.month, c.day).toStdString(), c.line);

    parts(*window.form).pick_place(city("Longyearbyen", 78.22, 15.65, "Arctic/Longyearbyen", Place::Origin::Picked));
    EXPECT_EQ(window.horizon(2026, 12, 8).toStdString(), "Mond den ganzen Tag unter dem Horizont (Longyearbyen, MEZ)");
    EXPECT_EQ(window.horizon(2026, 12, 24).toStdString(), "Mond den ganzen Tag über dem Horizont (Longyearbyen, MEZ)");
    // Every event of the month is on its own day's line, in time order.
    parts(*window.form).mc1->setDate(QDate(2026, 12, 1));
    const std::vector<LocalHorizonEvent>& events = parts(*window.form).model()->horizon_events();
    ASSERT_FALSE(events.empty());
    for (std::size_t i = 1; i < events.size(); ++i) EXPECT_LT(events[i - 1].local, events[i].local);
    for (const LocalHorizonEvent& e : events) {
        const QString line = parts(*window.form).model()->day_text(e.local.date().day()).section(QLatin1Char('\n'), 3);
        EXPECT_TRUE(line.contains(e.local.toString(QStringLiteral("HH:mm")) + QStringLiteral(" (%1)").arg(compass_point(e.azimuth))))
            << line.toStdString();
    }
}

// The direction of a rise and of a set is the library's azimuth of the Moon
// at the event's instant: Berlin, 24 December 2026, the full moon rising in
// the north-east at dusk after setting in the north-west in the morning.
TEST(Place, TheDirectionsOfRiseAndSetAreTheLibrarys) {
    PlacedWindow window("Europe/Berlin");
    parts(*window.form).mc1->setDate(QDate(2026, 12, 24));
    const GeoPlace berlin_place{parts(*window.form).model()->place()->position.latitude,
                                parts(*window.form).model()->place()->position.longitude};
    const TDateTime day = EncodeDate(2026, 12, 24) - 1.0 / 24;  // 00:00 MEZ, near enough in TT
    const std::vector<HorizonEvent> library = moon_rises_and_sets(berlin_place, day, day + 1);
    ASSERT_EQ(library.size(), 2u);
    std::vector<LocalHorizonEvent> shown;
    for (const LocalHorizonEvent& e : parts(*window.form).model()->horizon_events())
        if (e.local.date() == QDate(2026, 12, 24)) shown.push_back(e);
    ASSERT_EQ(shown.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(shown[i].crossing, library[i].crossing);
        const long double azimuth = moon_horizontal(berlin_place, library[i].instant).azimuth;
        EXPECT_NEAR(static_cast<double>(shown[i].azimuth), static_cast<double>(azimuth), 1e-9);
    }
    EXPECT_EQ(library[0].crossing, HorizonCrossing::Set);
    EXPECT_EQ(compass_point(moon_horizontal(berlin_place, library[0].instant).azimuth), QStringLiteral("NW"));
    EXPECT_EQ(compass_point(moon_horizontal(berlin_place, library[1].instant).azimuth), QStringLiteral("NO"));
}

// A user in Berlin picks Sydney: every time is Sydney's, in AEDT, the
// pictures and marks turn, and the pick is kept; going back to the zone's
// place removes the setting.
TEST(Place, ABerlinUserWhoPicksSydney) {
    PlacedWindow window("Europe/Berlin");
    TForm1& form = *window.form;
    parts(form).mc1->setDate(QDate(2026, 12, 15));
    ASSERT_EQ(window.entries().at(3).toStdString(), "Vollmond: Donnerstag, 24. Dezember 2026, 02:28 MEZ");

    parts(form).pick_place(city("Sydney", -33.86785, 151.20732, "Australia/Sydney", Place::Origin::Picked));
    EXPECT_EQ(window.entries().at(3).toStdString(), "Vollmond: Donnerstag, 24. Dezember 2026, 12:28 AEDT");
    EXPECT_TRUE(window.horizon(2026, 12, 24).endsWith(QStringLiteral("(Sydney, AEDT)")));
    EXPECT_TRUE(parts(form).model()->southern());
    QFile file(window.settings_file);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray saved = file.readAll();
    EXPECT_TRUE(saved.contains("zone=Australia/Sydney")) << saved.toStdString();
    file.close();

    // The next start shows Sydney again.
    {
        PlacedWindow again("Europe/Berlin", saved);
        ASSERT_TRUE(parts(*again.form).model()->place());
        EXPECT_EQ(parts(*again.form).model()->place()->name.toStdString(), "Sydney");
    }

    parts(form).use_zone_place();
    EXPECT_FALSE(QFile::exists(window.settings_file));
    EXPECT_EQ(parts(form).model()->place()->name.toStdString(), "Berlin");
    EXPECT_FALSE(parts(form).model()->southern());
    EXPECT_EQ(window.entries().at(3).toStdString(), "Vollmond: Donnerstag, 24. Dezember 2026, 02:28 MEZ");
}

// A setting that makes no sense leaves the zone's place and is not touched.
TEST(Place, ANonsenseSettingLeavesTheZonesPlaceAndTheFile) {
    const QByteArray nonsense = "[Place]\nname=Nirgendwo\nlatitude=95\nlongitude=10\nzone=Europe/Berlin\n";
    PlacedWindow window("Europe/Berlin", nonsense);
    EXPECT_EQ(parts(*window.form).model()->place()->name.toStdString(), "Berlin");
    QFile file(window.settings_file);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), nonsense);
}

// For a southern place the sheet shows every picture turned in its place,
// and the phase line's marks are turned too; the rest of the sheet is as in
// the north.
TEST(Place, SydneySeesTheMoonTurned) {
    PlacedWindow window("Australia/Sydney");
    TForm1& form = *window.form;
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form, 120000));
    parts(form).mc1->setDate(QDate(2026, 12, 15));
    const auto age = [](TDateTime t) { return moon_age(t); };
    const QImage south = test::month_sheet_of(QSize(865, 581), 1.0, EncodeDate(2026, 12, 15),
                                             turned_pictures(sheets()), age);
    const auto grab = [&] {
        return form.screen()->grabWindow(form.winId(), 0, 0, 865, 581).toImage().convertToFormat(QImage::Format_RGB32);
    };
    EXPECT_TRUE(wait_until([&] { return grab() == south; }));
    const QuarterMarks south_marks = marks_of(turned_pictures(sheets()));
    const qreal ratio = parts(form).phases1->devicePixelRatioF();
    for (Quarter q : {Quarter::FirstQuarter, Quarter::LastQuarter})
        EXPECT_EQ(parts(form).phases1->marks().at(q, ratio), south_marks.at(q, ratio));
}

// What a screen reader is told when the month changes: the shown month's
// list goes, the new month's list comes; the same month computed anew (for
// another place) renames the days a reader has met.
TEST_F(PanelWindow, ScreenReadersAreToldOfANewMonth) {
    struct Heard {
        QAccessible::Event type;
        QAccessible::Role role;
        QString name;
    };
    std::vector<Heard> heard;
    parts(form).set_time_zone(berlin);
    form.show();
    pick(2026, 1, 31);
    observe_accessibility_events([&](QAccessibleEvent* event) {
        QAccessibleInterface* about = event->accessibleInterface();
        heard.push_back({event->type(), about ? about->role() : QAccessible::NoRole,
                         about ? about->text(QAccessible::Name) : QString()});
    });
    QAccessibleInterface* sheet = QAccessible::queryAccessibleInterface(parts(form).Paintbox1);
    QAccessibleInterface* january = sheet->child(0);
    ASSERT_EQ(january->childCount(), 31);
    for (int i = 0; i < 31; ++i) ASSERT_NE(january->child(i), nullptr);  // as a reader walks them

    const auto count = [&](QAccessible::Event type, QAccessible::Role role) {
        return std::count_if(heard.begin(), heard.end(),
                             [&](const Heard& h) { return h.type == type && h.role == role; });
    };
    const auto heard_of = [&](QAccessible::Event type, const QString& start) {
        return std::any_of(heard.begin(), heard.end(),
                           [&](const Heard& h) { return h.type == type && h.name.startsWith(start); });
    };
    pick(2026, 2, 1);
    EXPECT_EQ(count(QAccessible::ObjectDestroyed, QAccessible::List), 1);
    EXPECT_EQ(count(QAccessible::ObjectCreated, QAccessible::List), 1);
    EXPECT_TRUE(heard_of(QAccessible::ObjectDestroyed, QStringLiteral("Januar 2026")));
    EXPECT_TRUE(heard_of(QAccessible::ObjectCreated, QStringLiteral("Februar 2026")));
    EXPECT_EQ(count(QAccessible::NameChanged, QAccessible::ListItem), 0);
    EXPECT_EQ(sheet->child(0)->text(QAccessible::Name).toStdString(), "Februar 2026");

    // The same month for another place (the zone's, here): the days met are
    // renamed.
    QAccessibleInterface* february = sheet->child(0);
    for (int i = 0; i < 28; ++i) ASSERT_NE(february->child(i), nullptr);
    heard.clear();
    parts(form).set_time_zone(QTimeZone("Europe/Vienna"));
    observe_accessibility_events({});
    EXPECT_EQ(sheet->child(0), february);
    EXPECT_EQ(count(QAccessible::NameChanged, QAccessible::ListItem), 28);
    EXPECT_TRUE(heard_of(QAccessible::NameChanged, QStringLiteral("Sonntag, 1. Februar 2026, Vollmond um 23:09 MEZ. ")));
    EXPECT_TRUE(february->child(0)->text(QAccessible::Name).contains(QStringLiteral("Wien")));
    EXPECT_EQ(count(QAccessible::ObjectCreated, QAccessible::List), 0);
}

int main(int argc, char** argv) {
    // The system's time zone for this process, before Qt reads it.
    qputenv("TZ", "America/New_York");
    tzset();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // A home of its own: the test location of the setting lies under the
    // home, where other test programs may have left a pick.
    const QTemporaryDir home;
    qputenv("HOME", home.path().toLocal8Bit());
    QApplication application(argc, argv);
    // The setting of a picked place, if any test writes one, goes to a test
    // location, and a user's own pick never reaches the tests.
    QStandardPaths::setTestModeEnabled(true);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
