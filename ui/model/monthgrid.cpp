#include "model/monthgrid.h"

namespace quendar {

int first_cell_index(int day_of_week, int day) {
    int f = day_of_week - day;
    // 2, not 0: a month that begins on a Sunday or a Monday starts in the
    // second row and leaves the first empty, as the sheet has always been
    // drawn; six rows still hold every month (the last cell is 8 + 31 - 1).
    while (f < 2) f += 7;
    return f;
}

namespace {

// QDate counts Monday 1 .. Sunday 7; the grid's columns start on Sunday.
int sunday_first(const QDate& date) { return date.dayOfWeek() % 7 + 1; }

}  // namespace

MonthGrid::MonthGrid(int year, int month)
    : first_cell_(first_cell_index(sunday_first(QDate(year, month, 1)), 1)),
      days_(QDate(year, month, 1).daysInMonth()) {}

int MonthGrid::day_at(int cell) const {
    const int day = cell - first_cell_ + 1;
    return cell >= 0 && day >= 1 && day <= days_ ? day : 0;
}

}  // namespace quendar
