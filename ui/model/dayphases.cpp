#include "model/dayphases.h"

#include <QDate>

#include <cstdint>

#include "model/phase_pictures.h"

namespace quendar {

std::vector<DayPhase> month_day_phases(int year, int month, const AgeFunction& age) {
    const int N = QDate(year, month, 1).daysInMonth();
    std::vector<DayPhase> days;
    days.reserve(static_cast<std::size_t>(N));
    int previous = -1;
    for (int d = 1; d <= N; ++d) {
        const TDateTime noon = EncodeDate(static_cast<std::uint16_t>(year), static_cast<std::uint16_t>(month),
                                          static_cast<std::uint16_t>(d)) + 0.5;
        const long double a = age(noon);
        previous = phase_picture_index(a, previous);
        days.push_back(DayPhase{a, previous});
    }
    return days;
}

}  // namespace quendar
