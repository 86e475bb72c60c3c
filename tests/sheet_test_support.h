// The month sheet of the month of a date, composed as the window composes
// it: the days' phases from age, then the sheet.
#pragma once

#include <QImage>
#include <QSize>

#include <cstdint>
#include <utility>
#include <vector>

#include "datetime.h"
#include "model/dayphases.h"
#include "sheet/monthsheet.h"

namespace quendar::test {

// Any exception (from age, for instance) propagates and no image is
// returned.  If phases is given, it receives the age and picture of each day
// of the month.
inline QImage month_sheet_of(QSize size, qreal device_pixel_ratio, TDateTime date, const PictureSheets& sheets,
                             const AgeFunction& age, std::vector<DayPhase>* phases = nullptr) {
    std::uint16_t year = 0, month = 0, day = 0;
    DecodeDate(date, year, month, day);
    std::vector<DayPhase> days = month_day_phases(year, month, age);
    std::vector<int> pictures;
    for (const DayPhase& phase : days) pictures.push_back(phase.picture);
    QImage sheet = compose_month_sheet(size, device_pixel_ratio, year, month, sheets, pictures);
    if (phases) *phases = std::move(days);
    return sheet;
}

}  // namespace quendar::test
