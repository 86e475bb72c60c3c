// The month sheet: the title band, the weekday band and the 7 x 6 grid of
// days, each with its number and the picture of the Moon's phase at 12:00.
//
// The sheet is composed off-screen into a QImage; nothing of a composition
// that fails is ever returned.
#pragma once

#include <QDate>
#include <QFont>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "datetime.h"

namespace quendar {

// Gregorian leap year: divisible by 4 and not by 100, or divisible by 400.
bool is_leap_year(std::int32_t year);

// Days of month 1..12 (February by leap); 0 for any other month number.
int days_in_month(bool leap, int month);

// Grid cell of day 1 of the month, from the day of the week of any date of
// the month (1 = Sunday .. 7 = Saturday) and that date's day of month.
// The result lies in 2..8: a month that begins on a Sunday or a Monday
// starts in the second row and leaves the first one empty.
int first_cell_index(int day_of_week, int day);

// Where the days of a month lie in the sheet's 7 x 6 grid of cells 0..41
// (column cell % 7 from Sunday, row cell / 7): the one mapping between days
// and cells, for drawing, clicks, tooltips, the focus ring and screen
// readers.
class MonthGrid {
public:
    MonthGrid(int year, int month);
    explicit MonthGrid(QDate any_day_of_the_month) : MonthGrid(any_day_of_the_month.year(), any_day_of_the_month.month()) {}

    // The cell of day 1 (2..8, see first_cell_index).
    int first_cell() const { return first_cell_; }
    int days() const { return days_; }
    // The cell of day 1..days().
    int cell_of(int day) const { return first_cell_ + day - 1; }
    static int column(int cell) { return cell % 7; }
    static int row(int cell) { return cell / 7; }
    // The day in a cell, or 0 for a cell without one (and for -1).
    int day_at(int cell) const;

private:
    int first_cell_;
    int days_;
};

// German month names, indexed 1..12 (index 0 is empty), and weekday
// abbreviations, indexed by grid column 0 (Sunday) .. 6 (Saturday).  UTF-8.
extern const std::array<std::string_view, 13> month_names;
extern const std::array<std::string_view, 7> weekday_names;

// Title of the sheet, e.g. "Dezember 2003".
QString sheet_title(int year, int month);

// Font of all texts on the sheet: Verdana bold at 24 pixels, or DejaVu Sans
// Bold where Verdana is not installed.
QFont sheet_font();

// "Verdana" at the given pixel size, or DejaVu Sans where Verdana is not
// installed (the bottom panel's texts).
QFont verdana_font(int pixel_size);

// The layout of a sheet of a given size, in logical pixels.  All divisions
// truncate.
struct SheetGeometry {
    int width, height;
    int column_width;  // width / 8
    int margin;        // column_width / 2
    int row_height;    // (height - 40) / 7

    explicit SheetGeometry(QSize size);

    // Cell c (0..6), r (0..5), as drawn: its right and bottom edges are the
    // next cell's left and top outline.
    QRect cell(int column, int row) const;
    // The 52 x 52 place of the Moon picture in that cell.
    QRect picture(int column, int row) const;
    // Cell index 0..41 under a point, or -1 outside the grid (the margins
    // left and right of it included).
    int cell_at(QPoint point) const;
};

// The built-in picture sheets: 602 x 315 and, for device pixel ratios above
// 1, 1204 x 630 with a device pixel ratio of 2.  Both have the logical size
// 602 x 315.
struct PictureSheets {
    QImage normal;
    QImage large;
};

// Loads the picture sheets from the program's resources.  Throws
// std::runtime_error if one is missing or has the wrong size.
PictureSheets load_picture_sheets();
// Loads one of them: scale 1 (602 x 315) or 2 (1204 x 630, device pixel
// ratio 2).  The 2x sheet takes four times as long to decode; a window at 1x
// never needs it.
QImage load_picture_sheet(int scale);

// The picture sheets of the southern sky: every picture turned by 180 degrees
// about its own centre, as the Moon looks from south of the equator (the
// sheets' margins are uneven, so turning a whole sheet or a whole month
// sheet would move the pictures).  A turn by 180 degrees moves whole pixels:
// no pixel is blended or lost.
PictureSheets turned_pictures(const PictureSheets& sheets);
// The same for one sheet of the given scale (1 or 2).
QImage turned_pictures(const QImage& sheet, int scale);

using AgeFunction = std::function<long double(TDateTime)>;

// What the sheet shows for one day: the Moon's age at 12:00 and the picture.
struct DayPhase {
    long double age;
    int picture;
};

// The age and picture of every day of a month, in order: age is called once
// per day, with 12:00 of the day (read as TT), and the picture follows the
// ages (phase_picture_index with the day before's picture).  Throws what age
// throws.
std::vector<DayPhase> month_day_phases(int year, int month, const AgeFunction& age);

// Composes the sheet of a month at the given logical size and device pixel
// ratio with the pictures of days (month_day_phases; one per day of the
// month).  Pictures come from sheets.large when the ratio is above 1.
QImage compose_month_sheet(QSize size, qreal device_pixel_ratio, int year, int month,
                           const PictureSheets& sheets, const std::vector<DayPhase>& days);
// The same for the month of date, with the days' phases from age
// (month_day_phases).  Any exception (from age, for instance) propagates and
// no image is returned.  If phases is given, it receives the age and picture
// of each day of the month.
QImage compose_month_sheet(QSize size, qreal device_pixel_ratio, TDateTime date,
                           const PictureSheets& sheets, const AgeFunction& age,
                           std::vector<DayPhase>* phases = nullptr);

}  // namespace quendar
