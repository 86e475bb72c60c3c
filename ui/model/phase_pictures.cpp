// The rule from the Moon's age to a phase picture.
#include "model/phase_pictures.h"

#include "fpmath.h"

#include <cmath>

namespace quendar {

namespace {

// 28 / 29.530589: pictures per day of the Moon's age, the extended value
// nearest to 0.94816937108839921886.  Written in hexadecimal so that the
// constant does not depend on how the compiler rounds a decimal quotient.
// 29.530589 days is the mean synodic month by which moon_age scales the
// elongation, so the product below is the elongation in 28ths of a turn;
// 29.530589 itself times this constant is exactly 28.
constexpr long double pictures_per_day = 0x0.f2bb3a57e4c0843fp0L;
static_assert(pictures_per_day == 28.0L / 29.530589L);

}  // namespace

int phase_picture_index(long double age, int previous_index) {
    const long double product = age * pictures_per_day;
    // Truncation of a NaN, an infinity or a value beyond the integer range is
    // an invalid operation, as for every other conversion to an integer.
    if (!(std::fabs(product) < 0x1p31L))
        throw EInvalidOp("Mondalter außerhalb des Bereichs");
    int k = static_cast<int>(product);  // toward zero

    // One correction each way brings every age of one lunation (0 up to and
    // including 29.530589, whose product is exactly 28) into 0..27.
    if (k < 0)
        k += phase_picture_count;
    if (k > phase_picture_count - 1)
        k -= phase_picture_count;

    // At 12:00 on successive days the age advances by about 0.88 to 1.17 days,
    // less than one picture's span on some days: of two successive days that
    // would both show the new moon, the second shows the young crescent.
    if (k == 0 && previous_index == 0)
        k = 1;
    return k;
}

int phase_picture_index_between(long double lowest, long double highest, int previous_index) {
    // The product is monotonic in the age (a rounded multiplication by a
    // positive constant), so the truncations at both ends bound every one
    // between them.
    if (!(lowest >= 0 && lowest <= highest)) return -1;
    const long double top = highest * pictures_per_day;
    if (!(top < phase_picture_count) || static_cast<int>(lowest * pictures_per_day) != static_cast<int>(top))
        return -1;
    return phase_picture_index(lowest, previous_index);
}

}  // namespace quendar
