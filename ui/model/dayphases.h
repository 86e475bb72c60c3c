// What the month sheet shows for each day: the Moon's age at 12:00 of the
// day, read as TT, and the picture that the rule of phase_pictures.h picks
// for it.
#pragma once

#include <functional>
#include <vector>

#include "datetime.h"

namespace quendar {

using AgeFunction = std::function<long double(TDateTime)>;

struct DayPhase {
    long double age;
    int picture;
};

// The age and picture of every day of a month, in order: age is called once
// per day, with 12:00 of the day (read as TT), and the picture follows the
// ages (phase_picture_index with the day before's picture).  Throws what age
// throws.
std::vector<DayPhase> month_day_phases(int year, int month, const AgeFunction& age);

}  // namespace quendar
