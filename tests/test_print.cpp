// "Drucken…": the printed month's sheet against the window's, what the pages
// hold (the window's model is the reference), the year's table, the PDF
// file written whole or not at all, the choice dialog from the keyboard and
// the worker's cancel.  The pages' layout on real paper is read back with
// poppler in print_pages.sh; printing through CUPS in e2e/test_print.sh.
#include <gtest/gtest.h>

#include <QDir>
#include <QPainter>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>

#include "files/filewriter.h"
#include "model/compass.h"
#include "model/germantexts.h"
#include "print/printdialog.h"
#include "print/printdocument.h"
#include "print/printpages.h"
#include "qt_test_support.h"
#include "window/uquendar.h"

namespace quendar {
namespace {

using test::wait_until;

const QTimeZone berlin_zone("Europe/Berlin");
const QTimeZone sydney_zone("Australia/Sydney");

Place named(GeoPoint at, const QTimeZone& zone, const QString& name) {
    Place place = place_at(at, zone);
    place.name = name;
    return place;
}
const Place berlin = named({52.52, 13.405}, berlin_zone, QStringLiteral("Berlin"));
const Place sydney = named({-33.87, 151.21}, sydney_zone, QStringLiteral("Sydney"));

PrintDocument document_of(PrintRange range, QDate date, const QTimeZone& zone, const std::optional<Place>& place) {
    std::optional<PrintDocument> document =
        compute_print_document(PrintRequest{range, date, zone, place}, library_print_sources());
    EXPECT_TRUE(document.has_value());
    return document.value_or(PrintDocument{});
}

// How far apart two sheets of the window's size are: the mean difference of
// grey over the whole sheet and the largest over one picture's square.
struct SheetDistance {
    double mean = 0, worst_picture = 0;
};
SheetDistance distance(const QImage& a, const QImage& b) {
    SheetDistance d;
    for (int y = 0; y < 581; ++y)
        for (int x = 0; x < 865; ++x) d.mean += std::abs(qGray(a.pixel(x, y)) - qGray(b.pixel(x, y)));
    d.mean /= 865.0 * 581;
    for (int row = 0; row < 6; ++row)
        for (int column = 0; column < 7; ++column) {
            const SheetGeometry g(printed_sheet_size);
            const QRect r = g.picture(column, row);
            double sum = 0;
            for (int y = r.top(); y <= r.bottom(); ++y)
                for (int x = r.left(); x <= r.right(); ++x) sum += std::abs(qGray(a.pixel(x, y)) - qGray(b.pixel(x, y)));
            d.worst_picture = std::max(d.worst_picture, sum / (r.width() * r.height()));
        }
    return d;
}
// The printed sheet, lines and photographs, drawn as the page draws it at
// the window's pixels.
QImage at_window_size(const MonthPrint& month) {
    QImage small(865, 581, QImage::Format_RGB32);
    small.fill(Qt::white);
    QPainter painter(&small);
    draw_month_sheet(painter, QRectF(0, 0, 865, 581), month);
    return small;
}

// --- the month's sheet is the window's ---------------------------------------

TEST(PrintedSheet, IsTheWindowsSheetForNoPlaceANorthernAndASouthernOne) {
    struct Case {
        const char* name;
        std::optional<Place> place;
    };
    for (const Case& c : {Case{"none", std::nullopt}, Case{"Berlin", berlin}, Case{"Sydney", sydney}}) {
        SCOPED_TRACE(c.name);
        PlaceSetup setup;
        setup.system_zone = [] { return SystemZone{berlin_zone, {}}; };
        setup.zone_place = [](const QByteArray&) { return std::optional<Place>(); };
        TForm1 form(nullptr, setup);
        if (c.place) parts(form).pick_place(*c.place);
        parts(form).mc1->setDate(QDate(2026, 12, 15));
        form.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form, 120000));
        const auto client = [&] {
            return form.screen()->grabWindow(form.winId(), 0, 0, 865, 581).toImage().convertToFormat(QImage::Format_RGB32);
        };
        // The day cells are black once the sheet is drawn.
        ASSERT_TRUE(wait_until([&] { return client().pixel(60, 240) == qRgb(0, 0, 0); }));
        const QImage window = client();

        const MonthModel& model = *parts(form).model();
        const PrintDocument printed = document_of(PrintRange::Month, model.date(), model.zone(), model.place());
        ASSERT_TRUE(printed.month);
        // The lines at four times the window's density, every day's
        // photograph at the double density, none scaled up.
        EXPECT_EQ(printed.month->sheet_lines.size(), printed_sheet_size * 4);
        ASSERT_EQ(printed.month->pictures.size(), 31u);
        for (const QImage& picture : printed.month->pictures) EXPECT_EQ(picture.size(), QSize(104, 104));
        const SheetDistance d = distance(at_window_size(*printed.month), window);
        EXPECT_LT(d.mean, 4) << "worst picture " << d.worst_picture;
        EXPECT_LT(d.worst_picture, 8) << "mean " << d.mean;
        if (c.place && c.place->southern()) {
            // The same month seen from the north: the measure tells the turn.
            const PrintDocument north = document_of(PrintRange::Month, model.date(), model.zone(), std::nullopt);
            EXPECT_GT(distance(at_window_size(*north.month), window).worst_picture, 30);
        }
        form.close();
    }
}

// --- what the month's page holds ---------------------------------------------

TEST(PrintedMonth, HoldsTheWindowsPhasesRisesAndSetsOnThePlacesClock) {
    for (const Place& place : {berlin, sydney}) {
        SCOPED_TRACE(place.name.toStdString());
        MonthModel model;
        model.set_clock(place, place.zone);
        model.set_date(QDate(2026, 12, 15));
        const PrintDocument printed = document_of(PrintRange::Month, model.date(), model.zone(), model.place());
        ASSERT_TRUE(printed.month);
        const MonthPrint& month = *printed.month;
        ASSERT_EQ(month.phases.size(), model.phases().size());
        for (std::size_t k = 0; k < month.phases.size(); ++k) {
            EXPECT_EQ(month.phases[k].phase.quarter, model.phases()[k].quarter);
            EXPECT_EQ(month.phases[k].phase.local, model.phases()[k].local);
        }
        // Every rise and set of the window's tooltips, on its day's row.
        ASSERT_EQ(month.rise_set.size(), 31u);
        std::vector<DayRiseSet> expected(31);
        for (const LocalHorizonEvent& e : model.horizon_events()) {
            if (e.local.date().month() != 12) continue;
            (e.crossing == HorizonCrossing::Rise ? expected[std::size_t(e.local.date().day() - 1)].rises
                                                 : expected[std::size_t(e.local.date().day() - 1)].sets)
                << e.local.toString(QStringLiteral("HH:mm")) + QLatin1Char(' ') + compass_point(e.azimuth);
        }
        for (std::size_t d = 0; d < 31; ++d) {
            EXPECT_EQ(month.rise_set[d].rises, expected[d].rises) << "day " << d + 1;
            EXPECT_EQ(month.rise_set[d].sets, expected[d].sets) << "day " << d + 1;
        }
        EXPECT_TRUE(printed.footer.startsWith(place.name + QStringLiteral(" · ")));
    }
    // Berlin's footer names the zone as people say it; the full moon of 24
    // December is a supermoon, as the window's phase line says.
    const PrintDocument printed = document_of(PrintRange::Month, QDate(2026, 12, 1), berlin_zone, berlin);
    EXPECT_EQ(printed.footer, QStringLiteral("Berlin · Mitteleuropäische Zeit"));
    EXPECT_EQ(printed.title, QStringLiteral("Mondkalender Dezember 2026"));
    const auto full = std::find_if(printed.month->phases.begin(), printed.month->phases.end(),
                                   [](const PrintedPhase& p) { return p.phase.quarter == Quarter::FullMoon; });
    ASSERT_NE(full, printed.month->phases.end());
    EXPECT_EQ(clock_text(full->phase.local), QStringLiteral("02:28 MEZ"));
    EXPECT_TRUE(full->supermoon);
}

TEST(PrintedMonth, WithoutAPlaceTheZonesClockAndNoRiseOrSet) {
    const PrintDocument printed = document_of(PrintRange::Month, QDate(2026, 12, 1), berlin_zone, std::nullopt);
    ASSERT_TRUE(printed.month);
    EXPECT_TRUE(printed.month->rise_set.empty());
    EXPECT_FALSE(printed.place_name);
    EXPECT_EQ(printed.footer, QStringLiteral("Mitteleuropäische Zeit"));
    EXPECT_EQ(printed.month->phases.size(), 5u);
}

// --- the year ------------------------------------------------------------------

TEST(PrintedYear, TwelveSheetsAndEveryPhaseByLunationWithItsEclipses) {
    const PrintDocument printed = document_of(PrintRange::Year, QDate(2026, 5, 1), berlin_zone, berlin);
    ASSERT_TRUE(printed.year);
    EXPECT_EQ(printed.page_count(), 2);
    for (const QImage& sheet : printed.year->sheets) EXPECT_EQ(sheet.size(), printed_sheet_size);
    // Every phase of every month on the clock, in time order.
    std::size_t count = 0;
    for (int month = 1; month <= 12; ++month)
        count += month_phases(2026, month, berlin_zone, library_print_sources().phases).size();
    ASSERT_EQ(printed.year->phases.size(), count);
    for (std::size_t k = 1; k < count; ++k)
        EXPECT_LT(printed.year->phases[k - 1].phase.local, printed.year->phases[k].phase.local);
    // The eclipses of 2026 as Berlin sees them, and the supermoon of
    // December, in the notes under the table and marked at their phases.
    struct Note {
        QDate day;
        const char* begins;
    };
    const std::vector<Note> expected = {{{2026, 2, 17}, "Ringförmige Sonnenfinsternis, in Berlin nicht zu sehen"},
                                        {{2026, 3, 3}, "Totale Mondfinsternis"},
                                        {{2026, 8, 12}, "Partielle Sonnenfinsternis in Berlin"},
                                        {{2026, 8, 28}, "Partielle Mondfinsternis"},
                                        {{2026, 12, 24}, "Supermond"}};
    ASSERT_EQ(printed.year->notes.size(), expected.size());
    for (std::size_t k = 0; k < expected.size(); ++k) {
        EXPECT_EQ(printed.year->notes[k].day, expected[k].day);
        EXPECT_TRUE(printed.year->notes[k].text.startsWith(QString::fromUtf8(expected[k].begins)))
            << printed.year->notes[k].text.toStdString();
    }
    int eclipses = 0, supermoons = 0;
    for (const PrintedPhase& p : printed.year->phases) {
        eclipses += p.eclipse;
        supermoons += p.supermoon;
    }
    EXPECT_EQ(eclipses, 4);
    EXPECT_EQ(supermoons, 1);
}

TEST(PrintedYear, ACancelledComputationReturnsNothing) {
    std::atomic<bool> cancelled{true};
    EXPECT_FALSE(compute_print_document(PrintRequest{PrintRange::Year, QDate(2026, 1, 1), berlin_zone, berlin},
                                        library_print_sources(), &cancelled));
}

// --- the PDF file ----------------------------------------------------------------

TEST(PdfFile, IsWrittenWholeOrLeavesNothing) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Mondkalender.pdf"));
    const PrintDocument printed = document_of(PrintRange::Month, QDate(2026, 12, 1), berlin_zone, berlin);
    // Written: a PDF of one page.
    ASSERT_EQ(write_pdf_file(path, printed, default_page_layout(), 300), std::nullopt);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray pdf = file.readAll();
    EXPECT_TRUE(pdf.startsWith("%PDF-"));
    EXPECT_TRUE(pdf.trimmed().endsWith("%%EOF"));
    file.close();

    // A write that fails keeps the old file as it was, and leaves nothing else.
    const auto failing = [](QIODevice& device) {
        device.write("%PDF-1.4 half");
        return false;
    };
    const std::optional<QString> failed = write_file_atomically(path, failing);
    ASSERT_TRUE(failed);
    EXPECT_TRUE(failed->contains(QStringLiteral("konnte nicht geschrieben werden")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), pdf);
    file.close();
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("Mondkalender.pdf")});

    // A write cancelled while the pages are painted keeps the old file too.
    const std::atomic<bool> cancelled{true};
    EXPECT_TRUE(write_pdf_file(path, document_of(PrintRange::Year, QDate(2026, 1, 1), berlin_zone, berlin),
                               default_page_layout(), 300, 0, 0, &cancelled));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), pdf);
    file.close();

    struct Case {
        QString path;
        const char* reason;
    };
    for (const Case& c : {Case{dir.filePath(QStringLiteral("fehlt/Mondkalender.pdf")), "Den Ordner"},
                          Case{dir.path(), "Es gibt dort einen Ordner dieses Namens."},
                          Case{path + QStringLiteral("/Mondkalender.pdf"), "ist kein Ordner."}}) {
        const std::optional<QString> reason = write_pdf_file(c.path, printed, default_page_layout(), 300);
        ASSERT_TRUE(reason) << c.path.toStdString();
        EXPECT_TRUE(reason->contains(QString::fromUtf8(c.reason))) << reason->toStdString();
    }
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("Mondkalender.pdf")});
}

TEST(PdfFile, PaperIsA4PortraitInAGermanLocale) {
    const QPageLayout layout = default_page_layout();
    EXPECT_EQ(layout.pageSize().id(), QPageSize::A4);
    EXPECT_EQ(layout.orientation(), QPageLayout::Portrait);
}

// --- the dialog and the worker -------------------------------------------------------

TEST(PrintChoice, MonthHasTheFocusDownPicksTheYearEnterPrints) {
    PrintChoiceDialog dialog(QDate(2026, 12, 15));
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog, 120000));
    EXPECT_TRUE(dialog.month->isChecked());
    EXPECT_EQ(QApplication::focusWidget(), dialog.month);
    EXPECT_TRUE(dialog.print_button->isDefault());
    // What a screen reader reads of each choice: its text, with the month
    // or the year it prints.
    EXPECT_EQ(dialog.month->text().remove(QLatin1Char('&')), QStringLiteral("Monat: Dezember 2026"));
    EXPECT_EQ(dialog.year->text().remove(QLatin1Char('&')), QStringLiteral("Jahr: 2026"));
    EXPECT_FALSE(dialog.month->accessibleDescription().isEmpty());
    QTest::keyClick(dialog.month, Qt::Key_Down);
    EXPECT_TRUE(dialog.year->isChecked());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.range(), PrintRange::Year);
    EXPECT_FALSE(dialog.preview());

    PrintChoiceDialog again(QDate(2026, 12, 15));
    again.show();
    QTest::mouseClick(again.preview_button, Qt::LeftButton);
    EXPECT_EQ(again.result(), QDialog::Accepted);
    EXPECT_TRUE(again.preview());
    EXPECT_EQ(again.range(), PrintRange::Month);
}

TEST(PrintWorker, FinishesWithThePagesOrNotAtAllOnceCancelled) {
    const PrintRequest request{PrintRange::Year, QDate(2026, 1, 1), berlin_zone, berlin};
    {
        PrintComputation computation(request, library_print_sources());
        QSignalSpy finished(&computation, &PrintComputation::finished);
        ASSERT_TRUE(wait_until([&] { return computation.done(); }));
        EXPECT_EQ(finished.count(), 1);
        ASSERT_TRUE(computation.document());
        EXPECT_EQ(computation.document()->year->year, 2026);
    }
    {
        // The PDF file written on the worker, then reported.
        PrintComputation computation(request, library_print_sources());
        ASSERT_TRUE(wait_until([&] { return computation.done(); }));
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Jahr.pdf"));
        QSignalSpy written(&computation, &PrintComputation::written);
        computation.write_pdf(path, default_page_layout(), 300, 0, 0);
        EXPECT_TRUE(computation.writing());
        ASSERT_TRUE(wait_until([&] { return written.count() == 1; }));
        EXPECT_FALSE(written.at(0).at(0).value<std::optional<QString>>());
        EXPECT_GT(QFileInfo(path).size(), 0);
    }
    {
        // A failing astronomy: the reason, no pages.
        PrintSources failing = library_print_sources();
        failing.age = [](TDateTime) -> long double { throw std::runtime_error("Das Mondalter fehlt."); };
        PrintComputation computation(request, failing);
        ASSERT_TRUE(wait_until([&] { return computation.done(); }));
        EXPECT_FALSE(computation.document());
        EXPECT_EQ(computation.error(), QStringLiteral("Die Seiten konnten nicht berechnet werden: Das Mondalter fehlt."));
    }
    {
        auto computation = std::make_unique<PrintComputation>(request, library_print_sources());
        QSignalSpy finished(computation.get(), &PrintComputation::finished);
        computation->cancel();
        computation.reset();  // waits for the worker
        QCoreApplication::processEvents();
        EXPECT_EQ(finished.count(), 0);
    }
}

}  // namespace
}  // namespace quendar

int main(int argc, char** argv) {
    return quendar::test::run_german_widget_tests(argc, argv);
}
