// The picture sheet of 28 Moon phases and the rule that picks a picture for
// the Moon's age.  Plain C++, no Qt; the layout is all in this header, so that
// tools/moon_sheet can take it without the library.
//
// The sheet (ui/sheet/moon_phases.pgm, with ui/sheet/moon_phases@2x.pgm at twice the
// size for high-density screens) holds 28 photographs of the Moon, north up,
// on black, in 4 rows of 7 in reading order.  Picture k shows the Moon at an
// elongation of k * 360/28 degrees from the Sun: 0 new moon (the whole disc in
// faint earthshine), 1..6 waxing crescent lit on the right, 7 first quarter,
// 8..13 waxing gibbous, 14 full moon, 15..20 waning gibbous, 21 last quarter,
// 22..27 waning crescent lit on the left.  Each disc is about 46 pixels across
// (92 on the 2x sheet), centred in its 52 x 52 rectangle.  The sheets are made
// by tools/moon_sheet from the Clementine basemap mosaic (see NOTICE).
#pragma once

#include <cstdint>

namespace quendar {

// A rectangle of the picture sheet; right and bottom are exclusive.
struct PictureRect {
    std::int32_t left, top, right, bottom;
};

// The layout of the picture sheet at scale 1, the one statement of it: the
// window, the tests and tools/moon_sheet (which draws the sheets and the
// icons) all take it from here.  7 columns with a pitch of 86 pixels from x 18,
// 4 rows with a pitch of 79 from y 14, each picture 52 x 52 with its disc 46
// pixels across at the centre.
inline constexpr int phase_sheet_width = 602;
inline constexpr int phase_sheet_height = 315;
inline constexpr int phase_picture_count = 28;
inline constexpr int phase_picture_columns = 7;
inline constexpr int phase_picture_size = 52;
inline constexpr int phase_column_pitch = 86;
inline constexpr int phase_row_pitch = 79;
inline constexpr int phase_first_left = 18;
inline constexpr int phase_first_top = 14;
inline constexpr int phase_disc_diameter = 46;

// Picture index 0..27 for a Moon age in days (0 to 29.530589), given the
// index returned for the previous day of the same month (-1 for the first
// day).  Of two successive days that would both show the new moon (0), the
// second shows picture 1.
//
// The index is the age times the extended value of 28 / 29.530589, truncated
// toward zero, then brought into range by one addition of 28 if negative and
// one subtraction of 28 if above 27; an age of exactly 29.530589 gives 0.
// Ages outside about -30.58 .. 59.06 days are beyond one correction and give
// indexes outside 0..27; moon_age never returns them.  EInvalidOp (fpmath.h)
// when the age is a NaN, an infinity or too large to truncate to an int.
int phase_picture_index(long double age, int previous_index);

// The index phase_picture_index gives every age from lowest to highest (with
// the same previous index) when it is one and the same for all of them, else
// -1: also when the span reaches below 0 or to 29.530589 (where the index
// wraps) or is not a span of numbers.  For an age known only within bounds.
int phase_picture_index_between(long double lowest, long double highest, int previous_index);

// Rectangle of picture k (0..27) in the picture sheet, in reading order.  On
// the 2x sheet every coordinate is doubled.
constexpr PictureRect phase_picture_rect(int k) {
    const std::int32_t left = (k % phase_picture_columns) * phase_column_pitch + phase_first_left;
    const std::int32_t top = (k / phase_picture_columns) * phase_row_pitch + phase_first_top;
    return {left, top, left + phase_picture_size, top + phase_picture_size};
}
static_assert(phase_picture_rect(phase_picture_count - 1).right <= phase_sheet_width &&
              phase_picture_rect(phase_picture_count - 1).bottom <= phase_sheet_height);

}  // namespace quendar
