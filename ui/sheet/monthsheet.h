// The month sheet: the title band, the weekday band and the 7 x 6 grid of
// days, each with its number and the picture of the Moon's phase at 12:00.
// Which day lies in which cell is the model's MonthGrid; what each day shows
// is its DayPhase.
//
// The sheet is composed off-screen into a QImage; nothing of a composition
// that fails is ever returned.
#pragma once

#include <QFont>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

#include <vector>

#include "model/dayphases.h"
#include "model/monthgrid.h"
#include "sheet/picturesheets.h"

namespace quendar {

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

// Composes the sheet of a month at the given logical size and device pixel
// ratio with the pictures of its days (month_day_pictures; one per day of
// the month).  Pictures come from sheets.large when the ratio is above 1.
QImage compose_month_sheet(QSize size, qreal device_pixel_ratio, int year, int month,
                           const PictureSheets& sheets, const std::vector<int>& pictures);

}  // namespace quendar
