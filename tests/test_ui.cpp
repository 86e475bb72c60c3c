// The month sheet and the main window, off-screen (QT_QPA_PLATFORM=offscreen).
#include <gtest/gtest.h>

#include <QStandardPaths>
#include <QApplication>
#include <QDateEdit>
#include <QHelpEvent>
#include <QLabel>
#include <QMessageBox>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QToolTip>
#include <QWheelEvent>

#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "sheet/canvas.h"
#include "datetime.h"
#include "window/failure_report.h"
#include "fpmath.h"
#include "model/germantexts.h"
#include "sheet/monthsheet.h"
#include "sheet_test_support.h"
#include "moon.h"
#include "model/phase_pictures.h"
#include "sheet/phaseline.h"
#include "window/uquendar.h"

using namespace quendar;

// Dates in failure messages as 2004-02-15.
void PrintTo(const QDate& date, std::ostream* os) { *os << date.toString(Qt::ISODate).toStdString(); }

namespace {

const QSize sheet_size(865, 581);

const QRgb white = qRgb(255, 255, 255);
const QRgb black = qRgb(0, 0, 0);
const QRgb grey = qRgb(128, 128, 128);
const QRgb title_yellow = qRgb(255, 255, 160);
const QRgb red = qRgb(255, 0, 0);
const QRgb light = qRgb(240, 240, 240);

const PictureSheets& sheets() {
    static const PictureSheets loaded = load_picture_sheets();
    return loaded;
}

long double real_age(TDateTime t) { return moon_age(t); }

QImage sheet_of(int year, int month, int day, qreal ratio = 1.0) {
    return test::month_sheet_of(sheet_size, ratio,
                               EncodeDate(static_cast<std::uint16_t>(year), static_cast<std::uint16_t>(month),
                                          static_cast<std::uint16_t>(day)),
                               sheets(), real_age);
}

QRgb at(const QImage& image, int x, int y) { return image.pixel(x, y) | 0xff000000u; }

// Number of pixels of a colour in a rectangle.
int count(const QImage& image, QRect r, QRgb colour) {
    int n = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) n += at(image, x, y) == colour;
    return n;
}

bool all(const QImage& image, QRect r, QRgb colour) { return count(image, r, colour) == r.width() * r.height(); }

bool same(const QImage& a, QRect ra, const QImage& b, QRect rb) {
    if (ra.size() != rb.size()) return false;
    for (int y = 0; y < ra.height(); ++y)
        for (int x = 0; x < ra.width(); ++x)
            if (at(a, ra.left() + x, ra.top() + y) != at(b, rb.left() + x, rb.top() + y)) return false;
    return true;
}

QRect cell_rect(int cell) {  // logical, 1x; right and bottom on the next cell's lines
    const int c = cell % 7, r = cell / 7;
    return QRect(QPoint(54 + 108 * c, 98 + 77 * r), QPoint(54 + 108 * (c + 1), 98 + 77 * (r + 1)));
}

QRect picture_place(int cell) {
    return QRect(54 + 108 * (cell % 7 + 1) - 60, 98 + 77 * (cell / 7) + 20, 52, 52);
}

QRect sheet_rect(int k, int scale = 1) {
    const PictureRect r = phase_picture_rect(k);
    return QRect(r.left * scale, r.top * scale, 52 * scale, 52 * scale);
}

// How long to wait for what must come: far beyond what it takes even on a
// loaded machine, and spent only when a test is about to fail.
constexpr int patience_ms = 120000;

// How long to watch for what must not come (a second message box): three
// times the wait before a box opens.
constexpr int quiet_ms = 3 * static_cast<int>(FailureReport::quiet_time.count());

// The time between two wheel steps of a fast user, and between two
// keystrokes of a slow typist: long enough for the event loop to do what it
// would do between them, and shorter than FailureReport::quiet_time, but
// typing a whole date takes longer than that.
constexpr int wheel_gap_ms = 20;
constexpr int typing_gap_ms = static_cast<int>(FailureReport::quiet_time.count()) / 3;

// Black one-pixel outline of a band from x 54 to 810 and y top to bottom,
// filled inside (checked above the band's text).
void expect_band(const QImage& s, int top, int bottom, QRgb fill) {
    EXPECT_TRUE(all(s, QRect(QPoint(54, top), QPoint(810, top)), black)) << "top " << top;
    EXPECT_TRUE(all(s, QRect(QPoint(54, bottom), QPoint(810, bottom)), black)) << "bottom " << bottom;
    EXPECT_TRUE(all(s, QRect(QPoint(54, top), QPoint(54, bottom)), black)) << "left, top " << top;
    EXPECT_TRUE(all(s, QRect(QPoint(810, top), QPoint(810, bottom)), black)) << "right, top " << top;
    EXPECT_TRUE(all(s, QRect(QPoint(55, top + 1), QPoint(809, top + 2)), fill)) << "inside, top " << top;
}

}  // namespace

// --- canvas ----------------------------------------------------------------

TEST(Canvas, RectangleOutlinesInsideAndLeavesTheFarEdgesAlone) {
    for (qreal ratio : {1.0, 2.0}) {
        QImage bitmap = new_bitmap(12, 12, ratio);
        EXPECT_TRUE(all(bitmap, bitmap.rect(), white));  // a new bitmap is white
        {
            Canvas canvas(bitmap);
            canvas.pen_color = Qt::red;
            canvas.brush_color = Qt::blue;
            canvas.Rectangle(2, 3, 7, 9);
            canvas.brush_style = Canvas::BrushStyle::Clear;
            canvas.Rectangle(8, 1, 11, 4);  // outline only
        }
        const auto colour_at = [&](int x, int y) {  // logical pixel, all its device pixels alike
            const int s = static_cast<int>(ratio);
            const QRgb c = at(bitmap, x * s, y * s);
            return all(bitmap, QRect(x * s, y * s, s, s), c) ? c : 0u;
        };
        for (int y = 0; y < 12; ++y) {
            for (int x = 0; x < 12; ++x) {
                QRgb expected = white;
                if (x >= 2 && x <= 6 && y >= 3 && y <= 8)
                    expected = (x == 2 || x == 6 || y == 3 || y == 8) ? red : qRgb(0, 0, 255);
                if (x >= 8 && x <= 10 && y >= 1 && y <= 3 && !(x == 9 && y == 2)) expected = red;
                EXPECT_EQ(colour_at(x, y), expected) << x << "," << y << " at ratio " << ratio;
            }
        }
    }
}

TEST(Canvas, TextOutPlacesTheCharacterCellAndFillsOnlyWithASolidBrush) {
    const QString text = QStringLiteral("Mä 29");
    const QFont font = sheet_font();
    const QFontMetrics metrics(font);
    const QRect cell(7, 5, metrics.horizontalAdvance(text), metrics.height());

    // Independent reference: Qt's own top-left alignment of a line of text.
    QImage reference = new_bitmap(120, 45);
    reference.fill(title_yellow);
    {
        QPainter painter(&reference);
        painter.setFont(font);
        painter.setPen(Qt::black);
        painter.drawText(QRect(cell.topLeft(), QSize(200, 100)), Qt::AlignLeft | Qt::AlignTop, text);
    }
    QImage clear = new_bitmap(120, 45);
    clear.fill(title_yellow);
    QImage solid = clear;
    {
        Canvas canvas(clear);
        canvas.brush_style = Canvas::BrushStyle::Clear;
        canvas.set_font(font);
        EXPECT_EQ(canvas.TextWidth(text), cell.width());
        canvas.TextOut(cell.left(), cell.top(), text);
    }
    {
        Canvas canvas(solid);
        canvas.brush_color = Qt::white;
        canvas.set_font(font);
        canvas.TextOut(cell.left(), cell.top(), text);
    }
    EXPECT_EQ(clear, reference);
    EXPECT_GT(count(clear, cell, title_yellow), 0);  // nothing filled behind the glyphs
    EXPECT_EQ(count(solid, cell, title_yellow), 0);  // the whole cell filled
    EXPECT_EQ(count(solid, QRect(0, 0, 120, 45), title_yellow), 120 * 45 - cell.width() * cell.height());
}

// --- calendar arithmetic ---------------------------------------------------

TEST(SheetCalendar, MonthLengthsFollowTheGregorianLeapYears) {
    struct Case { int year, month, days; };
    for (const Case& c : std::vector<Case>{{2000, 2, 29}, {2004, 2, 29}, {1600, 2, 29}, {1900, 2, 28},
                                           {2003, 2, 28}, {2100, 2, 28}, {2003, 1, 31}, {2003, 4, 30},
                                           {2004, 9, 30}, {2003, 12, 31}}) {
        EXPECT_EQ(MonthGrid(c.year, c.month).days(), c.days) << c.year << "-" << c.month;
        EXPECT_EQ(month_day_phases(c.year, c.month, real_age).size(), static_cast<std::size_t>(c.days));
    }
}

TEST(SheetCalendar, FirstCellIsTheSameForEveryDayOfAMonth) {
    struct Case { int year, month, first; };
    // June 2003 and February 2004 begin on a Sunday, December 2003 on a
    // Monday: both leave the first row empty.
    for (const Case& c : std::vector<Case>{{2003, 6, 7}, {2003, 12, 8}, {2003, 7, 2}, {2003, 3, 6},
                                           {2004, 2, 7}, {2000, 1, 6}}) {
        const int days = QDate(c.year, c.month, 1).daysInMonth();
        for (int d = 1; d <= days; ++d) {
            const TDateTime t = EncodeDate(static_cast<std::uint16_t>(c.year), static_cast<std::uint16_t>(c.month),
                                           static_cast<std::uint16_t>(d));
            EXPECT_EQ(first_cell_index(DayOfWeek(t), d), c.first) << c.year << "-" << c.month << "-" << d;
        }
        // The grid of the month: day to cell and back, no day in the cells
        // before the first and after the last.
        const MonthGrid grid(QDate(c.year, c.month, 17));
        EXPECT_EQ(grid.first_cell(), c.first);
        EXPECT_EQ(grid.days(), days);
        for (int cell = -1; cell < 42; ++cell) {
            const int day = grid.day_at(cell);
            if (cell < c.first || cell >= c.first + days) {
                EXPECT_EQ(day, 0) << c.year << "-" << c.month << " cell " << cell;
            } else {
                EXPECT_EQ(day, cell - c.first + 1);
                EXPECT_EQ(grid.cell_of(day), cell);
            }
        }
    }
}

// Points map to the cell drawn there; the white margins left and right of the
// grid, and the bands above it and the strip below it, hold none.  (A right
// margin that fell to column 7 would land on the next row's first day.)
TEST(SheetCalendar, CellsUnderPointsAndNoneInTheMargins) {
    const SheetGeometry g(sheet_size);
    struct Case { QPoint point; int cell; };
    for (const Case& c : std::vector<Case>{
             {{54, 98}, 0}, {{161, 174}, 0}, {{162, 98}, 1}, {{809, 98}, 6}, {{54, 175}, 7},
             {{809, 559}, 41}, {{400, 300}, 17},
             {{53, 98}, -1}, {{0, 300}, -1},                     // left margin
             {{810, 98}, -1}, {{810, 300}, -1}, {{864, 559}, -1},  // right margin, rows 0 to 5
             {{400, 97}, -1}, {{400, 40}, -1},                   // the bands
             {{400, 560}, -1}, {{400, 580}, -1}}) {              // below the grid
        EXPECT_EQ(g.cell_at(c.point), c.cell) << c.point.x() << "," << c.point.y();
        if (c.cell >= 0) {
            EXPECT_TRUE(g.cell(c.cell % 7, c.cell / 7).contains(c.point));
        }
    }
}

// The pictures from the ages' estimate are the ages' own, month for month
// over the picker's years, and the ages themselves are asked on few days.
TEST(MonthPictures, FromTheEstimateAreThoseOfTheAges) {
    long asked = 0, days = 0;
    const AgeFunction counted(
        [&](TDateTime t) {
            ++asked;
            return moon_age(t);
        },
        [](TDateTime t) { return moon_age_estimate(t); });
    for (int year = 1753; year <= 9999; year += 41)
        for (int month : {1, 6, 11}) {
            std::vector<int> expected;
            for (const DayPhase& day : month_day_phases(year, month, library_ages())) expected.push_back(day.picture);
            ASSERT_EQ(month_day_pictures(year, month, counted), expected) << year << "-" << month;
            days += static_cast<long>(expected.size());
        }
    EXPECT_LT(asked, days / 100);
}

// The sheets are read from the resources' PGM files in place and converted
// to RGB32 on the calling thread: the pixels Qt's PGM reader and its own
// conversion give, for the resources' sheets and every grey level.
TEST(PictureSheets, ReadAndConvertedToRgb32AsQtReadsAndConvertsThem) {
    const PictureSheets& loaded = sheets();  // registers the resources too
    const QImage resources[] = {QImage(QStringLiteral(":/moon_phases.pgm")),
                                QImage(QStringLiteral(":/moon_phases@2x.pgm"))};
    EXPECT_EQ(loaded.normal.format(), QImage::Format_RGB32);
    EXPECT_EQ(loaded.large.format(), QImage::Format_RGB32);
    EXPECT_EQ(loaded.normal, resources[0].convertToFormat(QImage::Format_RGB32));
    EXPECT_EQ(loaded.large, resources[1].convertToFormat(QImage::Format_RGB32));
    QImage levels(256, 3, QImage::Format_Grayscale8);
    for (int y = 0; y < levels.height(); ++y)
        for (int x = 0; x < levels.width(); ++x) levels.scanLine(y)[x] = static_cast<uchar>(x);
    for (const QImage& image : {levels, resources[0], resources[1]}) {
        ASSERT_EQ(image.format(), QImage::Format_Grayscale8);
        const QImage converted = rgb32_of(image);
        EXPECT_EQ(converted.format(), QImage::Format_RGB32);
        EXPECT_EQ(converted, image.convertToFormat(QImage::Format_RGB32)) << image.width();
    }
}

// A PGM header's fields with comments and any whitespace between them are
// read as Qt reads them; a file that is not an 8-bit binary PGM or is cut
// short gives no pixels.
TEST(PictureSheets, PgmPixelsAreReadAsQtReadsThemOrNotAtAll) {
    struct Case {
        QByteArray file;
        bool read;
    };
    const Case cases[] = {
        {QByteArray("P5\n3 2\n255\n") + QByteArray("\x00\x7f\xff\x01\x02\x03", 6), true},
        {QByteArray("P5\n# a comment\n3 # more\n2\t255\r") + QByteArray("\x00\x7f\xff\x01\x02\x03", 6), true},
        {QByteArray("P5 3 2 255 ") + QByteArray("\x00\x7f\xff\x01\x02\x03\x04", 7), true},  // a byte beyond
        {QByteArray("P5\n3 2\n255\n") + QByteArray("\x00\x7f\xff\x01\x02", 5), false},     // cut short
        {QByteArray("P5\n3 2\n255"), false},                                                // no pixels
        {QByteArray("P5\n3 2\n65535\n") + QByteArray(12, '\x01'), false},                  // 16-bit levels
        {QByteArray("P5\n3 2\n15\n") + QByteArray(6, '\x01'), false},                      // other levels
        {QByteArray("P2\n3 2\n255\n0 1 2 3 4 5\n"), false},                               // text PGM
        {QByteArray("P6\n3 2\n255\n") + QByteArray(18, '\x01'), false},                    // colour
        {QByteArray("P5\n0 2\n255\n"), false},
        {QByteArray("P5\n3000000 2\n255\n") + QByteArray(6, '\x01'), false},
        {QByteArray(), false},
    };
    for (const Case& c : cases) {
        const std::optional<GreyPixels> pixels = pgm_pixels(c.file);
        ASSERT_EQ(pixels.has_value(), c.read) << c.file.left(20).toStdString();
        if (!c.read) continue;
        const QImage qt = QImage::fromData(c.file, "PGM");
        ASSERT_EQ(qt.format(), QImage::Format_Grayscale8);
        ASSERT_EQ(QSize(pixels->width, pixels->height), qt.size());
        for (int y = 0; y < qt.height(); ++y)
            for (int x = 0; x < qt.width(); ++x)
                EXPECT_EQ(pixels->data[y * pixels->width + x], qt.constScanLine(y)[x]) << x << "," << y;
    }
}

// For a southern place every picture is turned by 180 degrees about its own
// centre; nothing else of the sheets moves.
TEST(MonthSheet, SouthernPicturesAreEachTurnedInPlace) {
    const PictureSheets turned = turned_pictures(sheets());
    for (int scale : {1, 2}) {
        const QImage& north = scale == 1 ? sheets().normal : sheets().large;
        const QImage& south = scale == 1 ? turned.normal : turned.large;
        ASSERT_EQ(south.size(), north.size());
        EXPECT_EQ(south.devicePixelRatio(), north.devicePixelRatio());
        QImage expected = north.copy();
        for (int k = 0; k < phase_picture_count; ++k) {
            const QRect place = sheet_rect(k, scale);
            const QImage picture = north.copy(place).mirrored(true, true);  // the turn, done another way
            for (int y = 0; y < place.height(); ++y)
                for (int x = 0; x < place.width(); ++x)
                    expected.setPixel(place.left() + x, place.top() + y, picture.pixel(x, y));
        }
        EXPECT_EQ(south, expected) << "scale " << scale;
    }
    // A waxing crescent (lit on the right in the north) is lit on the left.
    const QRect crescent = sheet_rect(4);
    const auto light_of = [&](const QImage& image, bool right_half) {
        int sum = 0;
        for (int y = crescent.top(); y <= crescent.bottom(); ++y)
            for (int x = 0; x < crescent.width() / 2; ++x)
                sum += qGray(image.pixel(right_half ? crescent.right() - x : crescent.left() + x, y));
        return sum;
    };
    EXPECT_GT(light_of(sheets().normal, true), 3 * light_of(sheets().normal, false));
    EXPECT_GT(light_of(turned.normal, false), 3 * light_of(turned.normal, true));
}

// --- the picker's date format ----------------------------------------------

TEST(PickerFormat, YearAlwaysHasFourDigits) {
    struct Case { const char *in, *out; };
    for (const Case& c : std::vector<Case>{{"dd.MM.yy", "dd.MM.yyyy"},
                                           {"M/d/yy", "M/d/yyyy"},
                                           {"dd/MM/yyyy", "dd/MM/yyyy"},
                                           {"y-MM-dd", "yyyy-MM-dd"},
                                           {"d 'y' MMM yy", "d 'y' MMM yyyy"},
                                           {"d 'it''s' yy", "d 'it''s' yyyy"}})
        EXPECT_EQ(four_digit_year_format(QString::fromLatin1(c.in)).toStdString(), c.out);

    // Every locale's short format, made four-digit, shows and reads back the
    // picker's whole range.  (Qt reads back only ASCII digits.)
    const std::vector<QDate> dates{QDate(1752, 9, 14), QDate(2003, 12, 31), QDate(9999, 12, 31)};
    for (const QLocale& locale :
         QLocale::matchingLocales(QLocale::AnyLanguage, QLocale::AnyScript, QLocale::AnyTerritory)) {
        const QString format = four_digit_year_format(locale.dateFormat(QLocale::ShortFormat));
        if (!format.contains(QLatin1Char('y')) || locale.zeroDigit() != QStringLiteral("0")) continue;
        for (const QDate& date : dates)
            EXPECT_EQ(locale.toDate(locale.toString(date, format), format), date)
                << locale.name().toStdString() << " " << format.toStdString();
    }
}

// --- the month sheet -------------------------------------------------------

TEST(MonthSheet, BandsAndTheWhiteAround) {
    const QImage s = sheet_of(2003, 9, 10);  // "September 2003", the longest title
    ASSERT_EQ(s.size(), sheet_size);
    // Title band on y 24 to 59, yellow inside; weekday band on y 61 to 96,
    // white inside.
    expect_band(s, 24, 59, title_yellow);
    EXPECT_TRUE(all(s, QRect(QPoint(55, 25), QPoint(63, 58)), title_yellow));  // left of the title
    EXPECT_TRUE(all(s, QRect(QPoint(700, 25), QPoint(809, 58)), title_yellow));
    expect_band(s, 61, 96, white);
    // White between the bands and the grid, and all around the sheet.
    EXPECT_TRUE(all(s, QRect(QPoint(0, 60), QPoint(864, 60)), white));
    EXPECT_TRUE(all(s, QRect(QPoint(0, 97), QPoint(864, 97)), white));
    EXPECT_TRUE(all(s, QRect(QPoint(0, 0), QPoint(864, 23)), white));
    EXPECT_TRUE(all(s, QRect(QPoint(0, 561), QPoint(864, 580)), white));
    EXPECT_TRUE(all(s, QRect(QPoint(0, 0), QPoint(53, 580)), white));
    EXPECT_TRUE(all(s, QRect(QPoint(811, 0), QPoint(864, 580)), white));
}

TEST(MonthSheet, TitleAndWeekdayTexts) {
    const QImage s = sheet_of(2003, 9, 10);
    // The title, top-left of its cell at (64, 27), exactly as the canvas
    // draws "September 2003" there.
    QImage reference = new_bitmap(865, 581);
    {
        Canvas canvas(reference);
        canvas.brush_color = QColor(title_yellow);
        canvas.Rectangle(54, 24, 811, 60);
        canvas.brush_style = Canvas::BrushStyle::Clear;
        canvas.set_font(sheet_font());
        canvas.TextOut(64, 27, QStringLiteral("September 2003"));
    }
    EXPECT_TRUE(same(s, QRect(55, 25, 755, 34), reference, QRect(55, 25, 755, 34)));

    // Each weekday name is centred on the middle of its column.
    for (int i = 0; i < 7; ++i) {
        const int centre = (i + 1) * 108;
        int left = 865, right = -1;
        for (int y = 62; y < 96; ++y)
            for (int x = centre - 53; x <= centre + 53; ++x)
                if (at(s, x, y) != white) left = std::min(left, x), right = std::max(right, x);
        ASSERT_LE(left, right) << "no text in column " << i;
        EXPECT_NEAR((left + right) / 2.0, centre, 3.0) << weekday_names[i];
    }
}

TEST(MonthSheet, GreyGridOfBlackCells) {
    const QImage s = sheet_of(2003, 12, 5);
    for (int c = 0; c <= 7; ++c)
        EXPECT_TRUE(all(s, QRect(QPoint(54 + 108 * c, 98), QPoint(54 + 108 * c, 560)), grey)) << "x line " << c;
    for (int r = 0; r <= 6; ++r)
        EXPECT_TRUE(all(s, QRect(QPoint(54, 98 + 77 * r), QPoint(810, 98 + 77 * r)), grey)) << "y line " << r;
    // Below each day number and left of each picture, every cell is black.
    for (int cell = 0; cell < 42; ++cell) {
        const QRect r = cell_rect(cell);
        EXPECT_TRUE(all(s, QRect(QPoint(r.left() + 1, r.top() + 36), QPoint(r.left() + 47, r.bottom() - 1)), black))
            << "cell " << cell;
    }
}

TEST(MonthSheet, DayPositionsNumbersAndColours) {
    // Cells of day 1 and of the last day, as the months' calendars give them.
    struct Case { int year, month, first_cell, last_cell; };
    for (const Case& m : std::vector<Case>{{2003, 6, 7, 36},    // Sunday 1st: row 0 empty, day 1 red
                                           {2003, 12, 8, 38},   // Monday 1st: day 31 in the last cell
                                           {2003, 7, 2, 32},    // day 31 in row 4, column 4
                                           {2003, 3, 6, 36},    // day 1 alone in row 0; 31 in row 5, column 1
                                           {2004, 2, 7, 35},    // 29 days, day 29 in row 5, column 0
                                           {2000, 1, 6, 36}}) {
        SCOPED_TRACE(std::to_string(m.year) + "-" + std::to_string(m.month));
        const QImage s = sheet_of(m.year, m.month, 15);
        for (int cell = 0; cell < 42; ++cell) {
            const QRect r = cell_rect(cell);
            const QRect number_area(r.left() + 1, r.top() + 1, 46, 34);
            if (cell < m.first_cell || cell > m.last_cell) {
                EXPECT_TRUE(all(s, QRect(r.left() + 1, r.top() + 1, 107, 76), black)) << "empty cell " << cell;
                continue;
            }
            const int day = cell - m.first_cell + 1;
            // The number, drawn by itself on black at (3, 3) in the cell.
            QImage reference = new_bitmap(108, 77);
            {
                Canvas canvas(reference);
                canvas.brush_color = Qt::black;
                canvas.pen_color = Qt::black;
                canvas.Rectangle(0, 0, 108, 77);
                canvas.brush_style = Canvas::BrushStyle::Clear;
                canvas.set_font(sheet_font());
                canvas.font_color = QColor(cell % 7 == 0 ? red : light);
                canvas.TextOut(3, 3, QString::number(day));
            }
            EXPECT_TRUE(same(s, number_area, reference, QRect(1, 1, 46, 34))) << "day " << day;
            // Sundays red, the other days light grey, and nothing else.
            const QRgb colour = cell % 7 == 0 ? red : light;
            const QRgb other = cell % 7 == 0 ? light : red;
            EXPECT_GT(count(s, number_area, colour), 20) << "day " << day;
            EXPECT_EQ(count(s, number_area, other), 0) << "day " << day;
            EXPECT_FALSE(all(s, picture_place(cell), black)) << "no picture on day " << day;
        }
    }
}

TEST(MonthSheet, PicturesOfJanuary2000ComeFromTheSheet) {
    std::vector<DayPhase> phases;
    const QImage s = test::month_sheet_of(sheet_size, 1.0, EncodeDate(2000, 1, 1), sheets(), real_age, &phases);
    ASSERT_EQ(phases.size(), 31u);
    // January 2000 begins on a Saturday, in cell 6.
    for (auto [day, picture] : std::vector<std::pair<int, int>>{{1, 23}, {6, 27}, {7, 0}, {20, 13}, {21, 14}}) {
        EXPECT_EQ(phases[day - 1].picture, picture) << "day " << day;
        EXPECT_TRUE(same(s, picture_place(6 + day - 1), sheets().normal, sheet_rect(picture))) << "day " << day;
    }
    EXPECT_NEAR(static_cast<double>(phases[0].age), 24.850542, 1e-5);
}

TEST(MonthSheet, AgesAreAskedOnceADayAtNoonInOrder) {
    std::vector<TDateTime> asked;
    const AgeFunction recording = [&](TDateTime t) {
        asked.push_back(t);
        return moon_age(t);
    };
    test::month_sheet_of(sheet_size, 1.0, EncodeDate(2004, 2, 17) + 0.75, sheets(), recording);
    ASSERT_EQ(asked.size(), 29u);
    for (int d = 1; d <= 29; ++d) EXPECT_EQ(asked[d - 1], EncodeDate(2004, 2, d) + 0.5) << d;
}

TEST(MonthSheet, EveryDateOfAMonthGivesTheSameSheet) {
    const QImage fifth = sheet_of(2003, 12, 5);
    EXPECT_EQ(fifth, sheet_of(2003, 12, 31));
    EXPECT_EQ(fifth, test::month_sheet_of(sheet_size, 1.0, EncodeDate(2003, 12, 5) + 0.9, sheets(), real_age));
    EXPECT_NE(fifth, sheet_of(2004, 1, 5));
}

TEST(MonthSheet, TheMonthsAtBothEndsOfThePickersRangeCompose) {
    for (QDate date : {QDate(1752, 9, 14), QDate(9999, 12, 31)}) {
        std::vector<DayPhase> phases;
        EXPECT_NO_THROW(test::month_sheet_of(sheet_size, 1.0, to_datetime(date), sheets(), real_age, &phases))
            << date.toString(Qt::ISODate).toStdString();
        EXPECT_EQ(phases.size(), 30u + (date.month() == 12));
    }
}

TEST(MonthSheet, AFailingAgeFunctionYieldsNoImage) {
    int calls = 0;
    const AgeFunction failing = [&](TDateTime t) -> long double {
        if (++calls == 10) throw EOverflow("Überlauf bei der Mondposition");
        return moon_age(t);
    };
    std::vector<DayPhase> phases{{1.0L, 1}};
    try {
        test::month_sheet_of(sheet_size, 1.0, EncodeDate(2003, 12, 5), sheets(), failing, &phases);
        ADD_FAILURE() << "no exception";
    } catch (const EMathError& e) {
        EXPECT_STREQ(e.what(), EOverflow("Überlauf bei der Mondposition").what());
    }
    EXPECT_EQ(calls, 10);
    EXPECT_EQ(phases.size(), 1u);  // untouched: nothing of the failed sheet comes out
}

TEST(MonthSheet, DoubleDensityKeepsTheLayoutAndUsesTheLargePictures) {
    std::vector<DayPhase> phases;
    const QImage s = test::month_sheet_of(sheet_size, 2.0, EncodeDate(2000, 1, 1), sheets(), real_age, &phases);
    EXPECT_EQ(s.size(), QSize(1730, 1162));
    EXPECT_EQ(s.devicePixelRatio(), 2.0);
    // Lines are one logical pixel, two device pixels, wide.
    EXPECT_TRUE(all(s, QRect(108, 196, 2, 924), grey));
    EXPECT_EQ(at(s, 107, 600), white);
    EXPECT_EQ(at(s, 110, 600), black);
    EXPECT_TRUE(all(s, QRect(108, 48, 1514, 2), black));  // top of the title band
    ASSERT_EQ(phases.size(), 31u);
    for (int day : {1, 6, 7, 20, 21}) {
        const QRect place = picture_place(6 + day - 1);
        EXPECT_TRUE(same(s, QRect(place.topLeft() * 2, place.size() * 2), sheets().large,
                         sheet_rect(phases[day - 1].picture, 2)))
            << "day " << day;
    }
}

// --- tooltips --------------------------------------------------------------

TEST(DayTooltip, PhaseNamesFollowThePicture) {
    struct Case { int picture; const char* name; };
    for (const Case& c : std::vector<Case>{{0, "Neumond"}, {1, "Zunehmende Sichel"}, {6, "Zunehmende Sichel"},
                                           {7, "Erstes Viertel"}, {8, "Zunehmender Mond"}, {13, "Zunehmender Mond"},
                                           {14, "Vollmond"}, {15, "Abnehmender Mond"}, {20, "Abnehmender Mond"},
                                           {21, "Letztes Viertel"}, {22, "Abnehmende Sichel"},
                                           {27, "Abnehmende Sichel"}})
        EXPECT_EQ(phase_name(c.picture).toStdString(), c.name) << c.picture;
    // The picture is for 12:00 TT, the phase's time is on the clock: the
    // tooltip names the picture's instant, and where Delta T moves 12:00 TT
    // more than an hour off the clock, by how much.
    struct Text { QDate date; DayPhase phase; DayFacts facts; const char* text; };
    for (const Text& c : std::vector<Text>{
             {{2000, 1, 1}, {24.850542L, 23}, {0.3149L, 405870.49L, {}, {}, 63.8L},
              "Samstag, 1. Januar 2000\nAbnehmende Sichel · Mondalter 24,9 Tage (12 Uhr)\n"
              "zu 31 % beleuchtet · 405.870 km entfernt"},
             {{2003, 3, 31}, {0.04L, 0}, {0.00004L, 357001.5L, "Neumond um 21:11 MESZ", {}, 64.3L},
              "Montag, 31. März 2003 · Neumond um 21:11 MESZ\nNeumond · Mondalter 0,0 Tage (12 Uhr)\n"
              "zu 0 % beleuchtet · 357.002 km entfernt"},
             {{2003, 3, 31}, {0.04L, 0}, {0.00004L, 357001.5L, {}, "Monduntergang 05:10 · Mondaufgang 18:02 (Berlin)", 64.3L},
              "Montag, 31. März 2003\nNeumond · Mondalter 0,0 Tage (12 Uhr)\n"
              "zu 0 % beleuchtet · 357.002 km entfernt\nMonduntergang 05:10 · Mondaufgang 18:02 (Berlin)"},
             {{2003, 3, 31}, {15.0L, 14}, {1.0L, 400000.0L, {}, {}, 3601.0L},
              "Montag, 31. März 2003\nVollmond · Mondalter 15,0 Tage (12 Uhr TT, auf der Uhr 1,0 Stunden früher)\n"
              "zu 100 % beleuchtet · 400.000 km entfernt"},
             {{2003, 3, 31}, {15.0L, 14}, {1.0L, 400000.0L, {}, {}, 214000.0L},
              "Montag, 31. März 2003\nVollmond · Mondalter 15,0 Tage (12 Uhr TT, auf der Uhr 2,5 Tage früher)\n"
              "zu 100 % beleuchtet · 400.000 km entfernt"}}) {
        EXPECT_EQ(day_tooltip(c.date.year(), c.date.month(), c.date.day(), c.phase, c.facts).toStdString(), c.text);
    }
}

// --- the window ------------------------------------------------------------

class MainWindow : public ::testing::Test {
protected:
    TForm1 form;

    // What the window shows: the screen's copy of it, without painting anew.
    QImage client(QRect area = QRect(0, 0, 865, 581)) {
        return form.screen()
            ->grabWindow(form.winId(), area.x(), area.y(), area.width(), area.height())
            .toImage()
            .convertToFormat(QImage::Format_RGB32);
    }
    // Waits until the sheet on the screen is expected.
    bool shows(const QImage& expected) {
        return QTest::qWaitFor([&] { return client() == expected; }, patience_ms);
    }
    bool shows_blank() {
        return QTest::qWaitFor([&] { return all(client(), QRect(0, 0, 865, 581), white); }, patience_ms);
    }
    void show_window() {
        form.show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form, patience_ms));
    }
    void pick(int year, int month, int day) { parts(form).mc1->setDate(QDate(year, month, day)); }

    // The tooltip over a point of the sheet; empty if none is shown.
    QString tooltip_at(QPoint p) {
        QToolTip::hideText();
        QHelpEvent help(QEvent::ToolTip, p, parts(form).Paintbox1->mapToGlobal(p));
        QApplication::sendEvent(parts(form).Paintbox1, &help);
        return help.isAccepted() ? QToolTip::text() : QString();
    }
};

TEST_F(MainWindow, ComponentsSizesTextsAndColours) {
    EXPECT_EQ(form.size(), QSize(865, 622));
    EXPECT_EQ(form.minimumSize(), QSize(865, 622));
    EXPECT_EQ(form.maximumSize(), QSize(865, 622));
    // At (192, 44) where the screen has room; on a narrower screen (the
    // off-screen platform's) moved left so that the window ends on it.
    const QRect room = form.screen()->availableGeometry();
    EXPECT_EQ(form.pos(), QPoint(room.width() >= 192 + 865 ? 192 : std::max(room.left(), room.right() + 1 - 865), 44));
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Quendar"));
    const Qt::WindowFlags flags = form.windowFlags();
    EXPECT_TRUE(flags & Qt::WindowSystemMenuHint);
    EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
    EXPECT_TRUE(flags & Qt::CustomizeWindowHint);
    EXPECT_FALSE(flags & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);

    EXPECT_EQ(parts(form).Paintbox1->geometry(), QRect(0, 0, 865, 581));
    EXPECT_EQ(parts(form).Panel1->geometry(), QRect(0, 581, 865, 41));
    EXPECT_EQ(parts(form).Panel1->font().pixelSize(), 13);
    EXPECT_EQ(parts(form).label1->text(), QStringLiteral("Gregorianischer Kalender"));
    EXPECT_EQ(parts(form).label1->pos(), QPoint(16, 14));
    EXPECT_EQ(parts(form).label1->font().pixelSize(), 12);
    EXPECT_EQ(parts(form).label1->buddy(), parts(form).mc1);
    EXPECT_EQ(parts(form).mc1->geometry(), QRect(184, 8, 129, 24));
    EXPECT_TRUE(parts(form).mc1->calendarPopup());
    EXPECT_EQ(parts(form).mc1->minimumDate(), QDate(1752, 9, 14));
    EXPECT_EQ(parts(form).mc1->maximumDate(), QDate(9999, 12, 31));
    EXPECT_TRUE(parts(form).mc1->displayFormat().contains(QStringLiteral("yyyy")));
    EXPECT_EQ(form.findChild<QWidget*>(QStringLiteral("image1")), nullptr);  // a cache, no hidden widget
    EXPECT_EQ(parts(form).image1->Picture().normal.size(), QSize(602, 315));
    EXPECT_EQ(parts(form).image1->Picture().large.size(), QSize(1204, 630));

    // The picker takes the focus (also by a click); the sheet and the phase
    // line's entries are stops of the Tab chain after it, but a click
    // leaves the focus where it is; nothing else takes it.
    EXPECT_EQ(parts(form).mc1->focusPolicy() & Qt::ClickFocus, Qt::ClickFocus);
    EXPECT_EQ(parts(form).Paintbox1->focusPolicy(), Qt::TabFocus);
    for (QWidget* w : form.findChildren<QWidget*>()) {
        if (w->focusPolicy() == Qt::NoFocus || w == parts(form).mc1 || parts(form).mc1->isAncestorOf(w)) continue;
        EXPECT_TRUE(w == parts(form).Paintbox1 || qobject_cast<PhaseEntry*>(w)) << w->metaObject()->className();
        EXPECT_EQ(w->focusPolicy(), Qt::TabFocus) << w->metaObject()->className();
    }

    // As shown: white form, light grey panel, navy caption.
    show_window();
    pick(2003, 12, 5);
    ASSERT_TRUE(shows(sheet_of(2003, 12, 5)));
    const QImage whole = client(QRect(0, 0, 865, 622));
    EXPECT_EQ(at(whole, 5, 5), white);
    EXPECT_EQ(at(whole, 5, 600), light);
    EXPECT_EQ(at(whole, 860, 618), light);
    const QRect caption = parts(form).label1->geometry().translated(parts(form).Panel1->pos());
    EXPECT_GT(count(whole, caption, qRgb(0, 0, 128)), 10);
}

TEST_F(MainWindow, FirstActivationSetsTodayLaterOnesKeepThePickedDate) {
    const QDate today = to_qdate(Date());
    ASSERT_NE(parts(form).mc1->date(), today);
    QEvent activate(QEvent::WindowActivate);
    QApplication::sendEvent(&form, &activate);
    EXPECT_EQ(parts(form).mc1->date(), today);

    pick(2003, 12, 5);
    QEvent again(QEvent::WindowActivate);
    QApplication::sendEvent(&form, &again);
    show_window();  // shown and activated by the platform
    EXPECT_EQ(parts(form).mc1->date(), QDate(2003, 12, 5));
}

TEST_F(MainWindow, ShowingTheWindowShowsTodaysMonth) {
    show_window();
    const QDate today = to_qdate(Date());
    EXPECT_EQ(parts(form).mc1->date(), today);
    EXPECT_TRUE(shows(test::month_sheet_of(sheet_size, 1.0, to_datetime(today), sheets(), real_age)));
}

TEST_F(MainWindow, PickerChangeRedrawsTheNewMonthAtOnce) {
    show_window();
    std::vector<TDateTime> asked;
    parts(form).set_age_function([&](TDateTime t) {
        asked.push_back(t);
        return moon_age(t);
    });
    // The change itself composes the new month, with no event processed in
    // between, and the next paint event shows it without composing again.
    pick(2003, 12, 5);
    ASSERT_EQ(asked.size(), 31u);
    EXPECT_EQ(asked.front(), EncodeDate(2003, 12, 1) + 0.5);
    EXPECT_EQ(asked.back(), EncodeDate(2003, 12, 31) + 0.5);
    EXPECT_EQ(parts(form).Paintbox1->accessibleName(), QStringLiteral("Dezember 2003"));
    EXPECT_TRUE(shows(sheet_of(2003, 12, 5)));

    // Two changes before the next paint event: the screen shows the second
    // month, whole, although the first sheet, a temporary, is long gone.
    asked.clear();
    pick(2004, 3, 1);
    pick(2004, 2, 29);
    ASSERT_EQ(asked.size(), 31u + 29u);
    EXPECT_EQ(asked[31], EncodeDate(2004, 2, 1) + 0.5);
    EXPECT_EQ(parts(form).Paintbox1->accessibleName(), QStringLiteral("Februar 2004"));
    EXPECT_TRUE(shows(sheet_of(2004, 2, 1)));
}

// A spin of the wheel sends a burst of events faster than months compute:
// the picker takes every step at once, but the month is computed and drawn
// once, for the month the burst ends on.  Repaints and tooltips of a shown
// month compute nothing: the sheet is kept and blitted.
TEST_F(MainWindow, AWheelBurstComputesOnlyTheLastMonthAndRepaintsComputeNothing) {
    show_window();
    pick(2003, 12, 5);
    ASSERT_TRUE(shows(sheet_of(2003, 12, 5)));
    std::vector<TDateTime> asked;
    parts(form).set_age_function([&](TDateTime t) {
        asked.push_back(t);
        return moon_age(t);
    });
    const QPointF centre(400, 300);
    for (int notch = 0; notch < 200; ++notch) {
        QWheelEvent wheel(centre, parts(form).Paintbox1->mapToGlobal(centre), QPoint(), QPoint(0, -120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(parts(form).Paintbox1, &wheel);
    }
    EXPECT_EQ(parts(form).mc1->date(), QDate(2020, 8, 5));
    EXPECT_EQ(parts(form).Paintbox1->accessibleName(), QStringLiteral("August 2020"));
    EXPECT_TRUE(asked.empty());
    ASSERT_TRUE(shows(sheet_of(2020, 8, 5)));
    ASSERT_EQ(asked.size(), 31u);
    EXPECT_EQ(asked.front(), EncodeDate(2020, 8, 1) + 0.5);

    asked.clear();
    parts(form).Paintbox1->repaint();
    parts(form).Paintbox1->update();
    QTest::qWait(50);
    tooltip_at(cell_rect(12).center());
    QToolTip::hideText();
    EXPECT_TRUE(asked.empty());
    EXPECT_TRUE(shows(sheet_of(2020, 8, 5)));
}

TEST_F(MainWindow, TooltipsNameDateDayPhaseAndAgeWithoutTouchingTheSheet) {
    show_window();
    pick(2000, 1, 15);
    ASSERT_TRUE(shows(sheet_of(2000, 1, 15)));
    const QImage before = client();

    const QString first = tooltip_at(cell_rect(6).center());  // 1 January, a Saturday
    EXPECT_TRUE(first.startsWith(QStringLiteral("Samstag, 1. Januar 2000\nAbnehmende Sichel · Mondalter 24,9 Tage (12 Uhr)\n")))
        << first.toStdString();
    EXPECT_EQ(tooltip_at(cell_rect(12).center()).section(QLatin1Char('\n'), 1, 1).toStdString(),
              "Neumond · Mondalter 0,7 Tage (12 Uhr)");
    EXPECT_TRUE(tooltip_at(cell_rect(0).center()).isEmpty());  // no day
    EXPECT_TRUE(tooltip_at(QPoint(20, 40)).isEmpty());         // outside the grid
    QToolTip::hideText();
    QTest::qWait(50);  // let any repaint the tooltips caused happen
    EXPECT_EQ(client(), before);
}

// --- the window when a sheet fails -------------------------------------------

namespace {

// Every message box that is shown, as it was shown.  A box is closed as soon
// as it is seen unless keep_open is set; then it is closed after
// patience_ms, so that a box that blocks the test cannot hang it.
class BoxLog : public QObject {
public:
    struct Box {
        QString title, text;
        QMessageBox::Icon icon;
        Qt::WindowModality modality;
    };
    std::vector<Box> shown;
    bool keep_open = false;

    BoxLog() { QCoreApplication::instance()->installEventFilter(this); }
    ~BoxLog() override { QCoreApplication::instance()->removeEventFilter(this); }

    static std::vector<QMessageBox*> open_boxes() {
        std::vector<QMessageBox*> open;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) open.push_back(box);
        return open;
    }

protected:
    bool eventFilter(QObject* object, QEvent* event) override {
        if (event->type() == QEvent::Show)
            if (auto* box = qobject_cast<QMessageBox*>(object)) {
                shown.push_back({box->windowTitle(), box->text(), box->icon(), box->windowModality()});
                QTimer::singleShot(keep_open ? patience_ms : 0, box, [box] { box->done(QMessageBox::Ok); });
            }
        return false;
    }
};

QString message(const std::exception& e) { return QString::fromUtf8(e.what()); }

}  // namespace

// The window with an age function that fails for the months in failing.
class FailingSheet : public MainWindow {
protected:
    std::map<int, std::function<void()>> failing;
    BoxLog boxes;

    FailingSheet() {
        parts(form).set_age_function([this](TDateTime t) -> long double {
            std::uint16_t y, m, d;
            DecodeDate(t, y, m, d);
            if (auto it = failing.find(m); it != failing.end()) it->second();
            return moon_age(t);
        });
    }
    bool box_count_reaches(std::size_t n) {
        return QTest::qWaitFor([&] { return boxes.shown.size() >= n; }, patience_ms);
    }
    // Types keystrokes into the window that has the keyboard focus, gap_ms
    // apart, with the event loop running between them as on a desktop.
    void type(const QString& text, int gap_ms) {
        for (QChar ch : text) key(ch.toLatin1(), gap_ms);
    }
    template <typename Key>
    void key(Key key, int gap_ms) {
        QWindow* focus = QGuiApplication::focusWindow();
        ASSERT_NE(focus, nullptr) << "no window has the keyboard";
        QTest::keyClick(focus, key);
        QTest::qWait(gap_ms);
    }
};

const EInvalidOp invalid_op("Ungültige Gleitkommaoperation");
const EOverflow overflow("Überlauf bei der Mondposition");

TEST_F(FailingSheet, AFailingMonthIsReportedOnceAndLeavesTheSheetBlank) {
    failing[2] = [] { throw invalid_op; };
    show_window();
    pick(2004, 1, 15);
    const QImage january = sheet_of(2004, 1, 15);
    ASSERT_TRUE(shows(january));

    pick(2004, 2, 10);
    ASSERT_TRUE(box_count_reaches(1));
    EXPECT_EQ(boxes.shown[0].title, QStringLiteral("Quendar"));
    EXPECT_EQ(boxes.shown[0].text, message(invalid_op));
    EXPECT_EQ(boxes.shown[0].icon, QMessageBox::Critical);
    EXPECT_EQ(boxes.shown[0].modality, Qt::NonModal);
    // Neither part of February nor January's sheet is on the screen, and
    // no day of the failed sheet has a tooltip.
    EXPECT_TRUE(shows_blank());
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(tooltip_at(cell_rect(12).center()), QString());

    // Repaints and another day of the same month fail alike, silently, and
    // the sheet stays blank.
    for (int i = 0; i < 3; ++i) parts(form).Paintbox1->repaint();
    parts(form).Paintbox1->update();
    pick(2004, 2, 20);
    QTest::qWait(quiet_ms);
    EXPECT_EQ(boxes.shown.size(), 1u);
    EXPECT_TRUE(shows_blank());
    EXPECT_EQ(tooltip_at(cell_rect(12).center()), QString());

    // A good month draws again; coming back to February is a new failure.
    pick(2004, 1, 15);
    EXPECT_TRUE(shows(january));
    pick(2004, 2, 1);
    EXPECT_TRUE(box_count_reaches(2));
    EXPECT_EQ(boxes.shown.size(), 2u);
}

TEST_F(FailingSheet, TypingADateThroughAFailingMonthKeepsEveryKeystroke) {
    // The user types 10.02.2007 over 15.01.2004, slowly (the picker moves on
    // to the next field by itself once one is full).  From the second digit
    // of the month on, the picker reads a February, and every February fails.
    failing[2] = [] { throw invalid_op; };
    parts(form).mc1->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    show_window();
    pick(2004, 1, 15);
    ASSERT_TRUE(shows(sheet_of(2004, 1, 15)));
    ASSERT_EQ(QApplication::focusWidget(), parts(form).mc1);
    parts(form).mc1->select_field(DateField::Day);

    type(QStringLiteral("10022007"), typing_gap_ms);
    key(Qt::Key_Return, typing_gap_ms);
    EXPECT_TRUE(boxes.shown.empty()) << "a box opened while the user was typing";
    EXPECT_EQ(parts(form).mc1->date(), QDate(2007, 2, 10));

    // Once the user stops, one box reports February 2007 (February 2004,
    // passed on the way, shares it), and the sheet is blank.
    ASSERT_TRUE(box_count_reaches(1));
    EXPECT_EQ(boxes.shown[0].text, message(invalid_op));
    EXPECT_TRUE(shows_blank());
    QTest::qWait(quiet_ms);
    EXPECT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(parts(form).mc1->date(), QDate(2007, 2, 10));
}

TEST_F(FailingSheet, AKeystrokeHandledSlowerThanTheQuietTimeOpensNoBoxBeforeTheNext) {
    // A sanitizer build on a loaded machine: every February takes longer
    // than the quiet time to handle, after its failure is reported.  The
    // quiet time counts from the end of the handling, so the keystroke that
    // follows it still comes first.
    failing[2] = [] { throw invalid_op; };
    parts(form).mc1->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    show_window();
    pick(2004, 1, 15);
    ASSERT_TRUE(shows(sheet_of(2004, 1, 15)));
    QObject::connect(parts(form).mc1, &DatePicker::dateChanged, &form, [](QDate date) {
        if (date.month() == 2) std::this_thread::sleep_for(2 * FailureReport::quiet_time);
    });
    parts(form).mc1->select_field(DateField::Day);

    type(QStringLiteral("1002"), typing_gap_ms);
    ASSERT_EQ(parts(form).mc1->date(), QDate(2004, 2, 10));
    key(Qt::Key_Return, typing_gap_ms);
    EXPECT_TRUE(boxes.shown.empty()) << "a box opened while the user was typing";
    ASSERT_TRUE(box_count_reaches(1));
    EXPECT_EQ(boxes.shown[0].text, message(invalid_op));
}

TEST_F(FailingSheet, ARunOfWheelStepsThroughFailingMonthsOpensOneBox) {
    // Thirty wheel steps on the year of 15.02.2004: every February fails.
    failing[2] = [] { throw invalid_op; };
    show_window();
    pick(2004, 2, 15);
    ASSERT_TRUE(box_count_reaches(1));
    parts(form).mc1->select_field(DateField::Year);
    for (int step = 0; step < 30; ++step) {
        const QPointF centre = QRectF(parts(form).mc1->rect()).center();
        QWheelEvent wheel(centre, parts(form).mc1->mapToGlobal(centre), QPoint(), QPoint(0, 120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(parts(form).mc1, &wheel);
        QTest::qWait(wheel_gap_ms);
    }
    EXPECT_EQ(parts(form).mc1->date(), QDate(2034, 2, 15));  // every step taken
    EXPECT_EQ(boxes.shown.size(), 1u) << "a box opened in the middle of the run";
    ASSERT_TRUE(box_count_reaches(2));
    QTest::qWait(quiet_ms);
    EXPECT_EQ(boxes.shown.size(), 2u);
    EXPECT_TRUE(shows_blank());
}

TEST_F(FailingSheet, TwoFailingMonthsInARowShareOneBoxWithTheLatestMessage) {
    failing[2] = [] { throw invalid_op; };
    failing[3] = [] { throw overflow; };
    boxes.keep_open = true;
    show_window();
    pick(2004, 1, 15);

    // In one burst: one box, with March's message.
    pick(2004, 2, 15);
    pick(2004, 3, 15);
    ASSERT_TRUE(box_count_reaches(1));
    EXPECT_EQ(boxes.shown[0].text, message(overflow));

    // While it is open, February fails anew: the same box shows its message.
    pick(2005, 2, 15);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const auto open = BoxLog::open_boxes();
            return open.size() == 1 && open[0]->text() == message(invalid_op);
        },
        patience_ms));
    EXPECT_EQ(boxes.shown.size(), 1u);
    EXPECT_TRUE(shows_blank());

    // Once it is closed, the next failing month opens it again.
    BoxLog::open_boxes()[0]->done(QMessageBox::Ok);
    pick(2005, 3, 15);
    ASSERT_TRUE(box_count_reaches(2));
    EXPECT_EQ(boxes.shown[1].text, message(overflow));
    EXPECT_EQ(BoxLog::open_boxes().size(), 1u);
}

TEST_F(FailingSheet, TheWindowTakesInputWhileABoxIsOpen) {
    failing[2] = [] { throw invalid_op; };
    boxes.keep_open = true;
    parts(form).mc1->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    show_window();
    pick(2004, 2, 10);
    ASSERT_TRUE(box_count_reaches(1));
    ASSERT_EQ(BoxLog::open_boxes().size(), 1u);
    QMessageBox* box = BoxLog::open_boxes()[0];
    // Not modal, and shown without taking the keyboard from the window.  The
    // offscreen platform activates every window it shows, so the window is
    // given the keyboard back, where a desktop leaves it, and the keys go
    // to the picker, the window's focus.
    EXPECT_EQ(QGuiApplication::modalWindow(), nullptr);
    EXPECT_TRUE(box->testAttribute(Qt::WA_ShowWithoutActivating));
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form, patience_ms));
    ASSERT_EQ(QApplication::focusWidget(), parts(form).mc1);

    parts(form).mc1->select_field(DateField::Day);
    QTest::keyClicks(parts(form).mc1, QStringLiteral("05032004"));
    QTest::keyClick(parts(form).mc1, Qt::Key_Return);
    EXPECT_EQ(parts(form).mc1->date(), QDate(2004, 3, 5));
    EXPECT_TRUE(shows(sheet_of(2004, 3, 5)));
    EXPECT_TRUE(box->isVisible());
    EXPECT_EQ(boxes.shown.size(), 1u);
}

TEST_F(FailingSheet, AFailureAtFirstShowIsReportedOnce) {
    for (int m = 1; m <= 12; ++m) failing[m] = [] { throw overflow; };
    show_window();
    ASSERT_TRUE(box_count_reaches(1));
    EXPECT_EQ(boxes.shown[0].title, QStringLiteral("Quendar"));
    EXPECT_EQ(boxes.shown[0].text, message(overflow));
    EXPECT_TRUE(shows_blank());
    QTest::qWait(quiet_ms);
    EXPECT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(parts(form).mc1->date(), to_qdate(Date()));
}

TEST_F(FailingSheet, AnErrorThatIsNoExceptionClassIsReportedAsUnknown) {
    failing[3] = [] { throw 42; };
    show_window();
    pick(2003, 3, 1);
    ASSERT_TRUE(box_count_reaches(1));
    EXPECT_EQ(boxes.shown[0].text, QStringLiteral("Unbekannter Fehler."));
    EXPECT_EQ(boxes.shown[0].icon, QMessageBox::Critical);
    EXPECT_TRUE(shows_blank());
}

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    // The setting of a picked place, if any test writes one, goes to a test
    // location, and a user's own pick never reaches the tests.
    QStandardPaths::setTestModeEnabled(true);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
