// What the month sheet shows for each day: the Moon's age at 12:00 of the
// day, read as TT, and the picture that the rule of phase_pictures.h picks
// for it.
#pragma once

#include <concepts>
#include <functional>
#include <type_traits>
#include <utility>
#include <vector>

#include "datetime.h"
#include "moon.h"

namespace quendar {

using AgeEstimateFunction = std::function<AgeEstimate(TDateTime)>;

// The source of the Moon's ages: called with an instant, it gives the age.
// The library's (library_ages: moon_age) comes with its estimate,
// moon_age_estimate, which decides most days' pictures without the age;
// any other callable (a stand-in in tests) comes without one, so that its
// ages alone make the pictures.
class AgeFunction {
public:
    AgeFunction() = default;
    template <class F>
        requires(!std::same_as<std::remove_cvref_t<F>, AgeFunction> &&
                 std::is_invocable_r_v<long double, F&, TDateTime>)
    AgeFunction(F&& age) : age_(std::forward<F>(age)) {}
    AgeFunction(std::function<long double(TDateTime)> age, AgeEstimateFunction estimate)
        : age_(std::move(age)), estimate_(std::move(estimate)) {}

    long double operator()(TDateTime instant) const { return age_(instant); }
    // Empty unless the ages come with an estimate.
    const AgeEstimateFunction& estimate() const { return estimate_; }

private:
    std::function<long double(TDateTime)> age_;
    AgeEstimateFunction estimate_;
};

// moon_age with moon_age_estimate.
AgeFunction library_ages();

struct DayPhase {
    long double age;
    int picture;
};

// The age and picture of every day of a month, in order: age is called once
// per day, with 12:00 of the day (read as TT), and the picture follows the
// ages (phase_picture_index with the day before's picture).  Throws what age
// throws.
std::vector<DayPhase> month_day_phases(int year, int month, const AgeFunction& age);

// The pictures of month_day_phases(year, month, age), the same ones, from
// age's estimate where its bound leaves one picture and from age itself on
// the other days (and on all of them without an estimate): the sheet needs
// the pictures of a month at once and the ages only for its tooltips.
// Throws what age and the estimate throw.
std::vector<int> month_day_pictures(int year, int month, const AgeFunction& age);

}  // namespace quendar
