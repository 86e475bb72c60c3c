// Where the days of a month lie on the month sheet's 7 x 6 grid of cells:
// the one mapping between days and cells, for drawing, clicks, tooltips,
// the focus ring and screen readers.  The calendar itself is QDate's.
#pragma once

#include <QDate>

namespace quendar {

// Grid cell of day 1 of the month, from the day of the week of any date of
// the month (1 = Sunday .. 7 = Saturday) and that date's day of month.
// The result lies in 2..8: a month that begins on a Sunday or a Monday
// starts in the second row and leaves the first one empty.
int first_cell_index(int day_of_week, int day);

// The cells 0..41 of a month (column cell % 7 from Sunday, row cell / 7).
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

}  // namespace quendar
