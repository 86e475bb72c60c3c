#include "model/dayphases.h"

#include <QDate>

#include <cstdint>

#include "model/phase_pictures.h"

namespace quendar {

namespace {

TDateTime noon_of(int year, int month, int day) {
    return EncodeDate(static_cast<std::uint16_t>(year), static_cast<std::uint16_t>(month),
                      static_cast<std::uint16_t>(day)) +
           0.5;
}

}  // namespace

AgeFunction library_ages() {
    return AgeFunction([](TDateTime t) { return moon_age(t); }, [](TDateTime t) { return moon_age_estimate(t); });
}

std::vector<DayPhase> month_day_phases(int year, int month, const AgeFunction& age) {
    const int N = QDate(year, month, 1).daysInMonth();
    std::vector<DayPhase> days;
    days.reserve(static_cast<std::size_t>(N));
    int previous = -1;
    for (int d = 1; d <= N; ++d) {
        const long double a = age(noon_of(year, month, d));
        previous = phase_picture_index(a, previous);
        days.push_back(DayPhase{a, previous});
    }
    return days;
}

std::vector<int> month_day_pictures(int year, int month, const AgeFunction& age) {
    const int N = QDate(year, month, 1).daysInMonth();
    std::vector<int> pictures;
    pictures.reserve(static_cast<std::size_t>(N));
    int previous = -1;
    for (int d = 1; d <= N; ++d) {
        const TDateTime noon = noon_of(year, month, d);
        int picture = -1;
        if (age.estimate()) {
            const AgeEstimate estimate = age.estimate()(noon);
            picture = phase_picture_index_between(estimate.age - estimate.bound, estimate.age + estimate.bound,
                                                  previous);
        }
        if (picture < 0) picture = phase_picture_index(age(noon), previous);
        pictures.push_back(previous = picture);
    }
    return pictures;
}

}  // namespace quendar
