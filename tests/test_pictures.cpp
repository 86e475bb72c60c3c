// The rule from the Moon's age to a phase picture, and the picture sheets
// themselves (ui/sheet/moon_phases.pgm and ui/sheet/moon_phases@2x.pgm).
#include "model/phase_pictures.h"

#include "fpmath.h"

#include <QImage>
#include <QString>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iomanip>
#include <limits>
#include <string>
#include <vector>

#ifndef QUENDAR_SOURCE_DIR
#error "QUENDAR_SOURCE_DIR must name the source tree"
#endif

namespace quendar {
namespace {

// --- The rule ---------------------------------------------------------------

struct IndexCase {
    long double age;
    int previous;
    int expected;
};

TEST(PhasePictureIndex, MapsAgesToPictures) {
    // 29.530589 days is the age for an elongation of exactly 360 degrees, the
    // largest that moon_age returns; its product with 28 / 29.530589 is exactly
    // 28 in extended precision, which wraps to the new moon.
    const long double full_lunation = 29.530589L;
    const long double just_below = std::nextafter(full_lunation, 0.0L);
    const IndexCase cases[] = {
        {0.0L, -1, 0},
        {1.05L, -1, 0},
        {1.06L, -1, 1},
        {7.38L, -1, 6},  // picture 7 begins at 7.38264725
        {7.4L, -1, 7},
        {14.76L, -1, 13},  // picture 14 begins at 14.7652945
        {14.8L, -1, 14},
        {22.2L, -1, 21},
        // The neighbouring extended values around the start of picture 5,
        // 5 x 29.530589 / 28 = 5.27331946428571428571...: the product is
        // rounded once, so each falls on its own side.
        {0xa.8bf08760ef4cce4p-1L, -1, 4},
        {0xa.8bf08760ef4cce5p-1L, -1, 5},
        {29.5L, -1, 27},
        {just_below, -1, 27},
        {full_lunation, -1, 0},
        // Truncation goes toward zero: a small negative age is still picture
        // 0; below -1.0547 days the product truncates to -1, which wraps.
        {-0.5L, -1, 0},
        {-1.1L, -1, 27},
    };
    for (const IndexCase& c : cases)
        EXPECT_EQ(phase_picture_index(c.age, c.previous), c.expected)
            << "age " << std::setprecision(21) << c.age;
}

TEST(PhasePictureIndex, SecondNewMoonInARowShowsTheCrescent) {
    const IndexCase cases[] = {
        {0.5L, -1, 0},  // first day of a month: the new moon may show
        {0.5L, 0, 1},   // the day before showed the new moon
        {0.5L, 27, 0},
        {0.5L, 1, 0},
        {29.530589L, 0, 1},  // the wrapped new moon counts as a new moon
        {1.5L, 0, 1},        // an ordinary crescent after a new moon
        {5.5L, 5, 5},        // other pictures may repeat
        {14.8L, 14, 14},
        {29.5L, 27, 27},
    };
    for (const IndexCase& c : cases)
        EXPECT_EQ(phase_picture_index(c.age, c.previous), c.expected)
            << "age " << std::setprecision(21) << c.age << " after " << c.previous;
}

// A span of ages has a picture when all its ages have the same one.
TEST(PhasePictureIndex, BetweenTwoAgesWhenAllHaveTheSame) {
    const long double nan = std::numeric_limits<long double>::quiet_NaN();
    const struct {
        long double lowest, highest;
        int previous, expected;
    } cases[] = {
        {1.0L, 1.0L, -1, 0},
        {14.0L, 14.5L, 12, 13},
        {29.5L, 29.53L, 26, 27},
        {0.5L, 0.6L, 0, 1},              // the second new moon in a row
        {1.05L, 1.06L, -1, -1},          // across the first boundary, 1.05466 days
        {-0.001L, 0.001L, 27, -1},       // across the wrap below 0
        {29.53L, 29.530589L, 27, -1},    // up to the wrap at 29.530589
        {2.0L, 1.0L, -1, -1},            // no span
        {nan, 1.0L, -1, -1},
        {1.0L, nan, -1, -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(phase_picture_index_between(c.lowest, c.highest, c.previous), c.expected)
            << std::setprecision(21) << c.lowest << " .. " << c.highest;
}

TEST(PhasePictureIndex, UnusableAgesRaiseInvalidOperation) {
    const long double bad[] = {std::numeric_limits<long double>::quiet_NaN(),
                               std::numeric_limits<long double>::infinity(),
                               -std::numeric_limits<long double>::infinity(), 1e30L};
    for (long double age : bad)
        EXPECT_THROW(phase_picture_index(age, -1), EInvalidOp) << static_cast<double>(age);
}

TEST(PhasePictureRect, FollowsTheSheetLayout) {
    const int lefts[7] = {18, 104, 190, 276, 362, 448, 534};
    const int tops[4] = {14, 93, 172, 251};
    for (int k = 0; k < 28; ++k) {
        const PictureRect r = phase_picture_rect(k);
        EXPECT_EQ(r.left, lefts[k % 7]) << k;
        EXPECT_EQ(r.top, tops[k / 7]) << k;
        EXPECT_EQ(r.right, lefts[k % 7] + 52) << k;
        EXPECT_EQ(r.bottom, tops[k / 7] + 52) << k;
    }
}

// --- The picture sheets -----------------------------------------------------

QImage load_sheet(const char* name) {
    const QImage image(QString(QUENDAR_SOURCE_DIR "/ui/sheet/") + name);
    return image.isNull() ? image : image.convertToFormat(QImage::Format_Grayscale8);
}

// One sheet at its scale (1 or 2) and the measures of its pictures.
struct Sheet {
    int scale;
    QImage image;

    int grey(int x, int y) const { return image.constScanLine(y)[x]; }

    // Rectangle of picture k, scaled.
    PictureRect rect(int k) const {
        const PictureRect r = phase_picture_rect(k);
        return {r.left * scale, r.top * scale, r.right * scale, r.bottom * scale};
    }

    template <typename F>
    void for_each_pixel(int k, F f) const {
        const PictureRect r = rect(k);
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x) f(x - r.left, y - r.top, grey(x, y));
    }

    double mean(int k) const {
        double sum = 0;
        for_each_pixel(k, [&](int, int, int g) { sum += g; });
        return sum / (52.0 * scale * 52.0 * scale);
    }

    int brightest(int k) const {
        int m = 0;
        for_each_pixel(k, [&](int, int, int g) { m = std::max(m, g); });
        return m;
    }

    // Pixels brighter than the brightest earthshine of the new moon: the
    // sunlit part of the disc.
    int lit_area(int k) const {
        const int earthshine = brightest(0);
        int n = 0;
        for_each_pixel(k, [&](int, int, int g) { n += g > earthshine; });
        return n;
    }

    // Sunlit pixels (as in lit_area) right of the vertical centre line minus
    // those left of it.  Counted rather than weighed: the eastern highlands
    // make the right half of the full Moon itself the brighter one.
    int lit_right_minus_left(int k) const {
        const int earthshine = brightest(0), half = 26 * scale;
        int d = 0;
        for_each_pixel(k, [&](int x, int, int g) {
            if (g > earthshine) d += x >= half ? 1 : -1;
        });
        return d;
    }
};

class PictureSheet : public testing::TestWithParam<int> {
protected:
    static void SetUpTestSuite() {
        sheets_ = new Sheet[2]{{1, load_sheet("moon_phases.pgm")},
                               {2, load_sheet("moon_phases@2x.pgm")}};
    }
    static void TearDownTestSuite() {
        delete[] sheets_;
        sheets_ = nullptr;
    }
    void SetUp() override {
        ASSERT_FALSE(sheet().image.isNull()) << "cannot read the sheet at scale " << GetParam();
    }
    static const Sheet& sheet() { return sheets_[GetParam() - 1]; }

private:
    static Sheet* sheets_;
};

Sheet* PictureSheet::sheets_ = nullptr;

TEST_P(PictureSheet, HasTheSizeOfTheLayoutInGrey) {
    const Sheet& s = sheet();
    EXPECT_EQ(s.image.width(), 602 * s.scale);
    EXPECT_EQ(s.image.height(), 315 * s.scale);
    const QImage original(QString(QUENDAR_SOURCE_DIR "/ui/sheet/") +
                          (s.scale == 1 ? "moon_phases.pgm" : "moon_phases@2x.pgm"));
    EXPECT_TRUE(original.isGrayscale());
    EXPECT_EQ(original.depth(), 8);
}

TEST_P(PictureSheet, IsBlackOutsideThePictures) {
    const Sheet& s = sheet();
    std::vector<char> inside(std::size_t(s.image.width()) * s.image.height(), 0);
    for (int k = 0; k < 28; ++k) {
        const PictureRect r = s.rect(k);
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x) inside[std::size_t(y) * s.image.width() + x] = 1;
    }
    int stray = 0;
    for (int y = 0; y < s.image.height(); ++y)
        for (int x = 0; x < s.image.width(); ++x)
            if (!inside[std::size_t(y) * s.image.width() + x] && s.grey(x, y) != 0) ++stray;
    EXPECT_EQ(stray, 0);
}

TEST_P(PictureSheet, EachDiscIsCentredInItsRectangleWithABlackMargin) {
    const Sheet& s = sheet();
    for (int k = 0; k < 28; ++k) {
        // Bounding box of the pixels that are not black; on picture 0 the
        // earthshine shows the whole disc.
        int x0 = 1000, y0 = 1000, x1 = -1, y1 = -1;
        s.for_each_pixel(k, [&](int x, int y, int g) {
            if (g == 0) return;
            x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
        });
        const int size = 52 * s.scale;
        SCOPED_TRACE(testing::Message() << "picture " << k);
        EXPECT_GE(x0, 2 * s.scale);
        EXPECT_GE(y0, 2 * s.scale);
        EXPECT_LE(x1, size - 1 - 2 * s.scale);
        EXPECT_LE(y1, size - 1 - 2 * s.scale);
        // The disc is about 46 pixels across (92 at scale 2) and its full
        // height shows on every picture; its centre is the rectangle's.
        EXPECT_NEAR(y1 - y0 + 1, 46 * s.scale, 2 * s.scale);
        EXPECT_NEAR((y0 + y1 + 1) / 2.0, size / 2.0, 0.5);
        if (k == 0 || k == 14) {
            EXPECT_NEAR(x1 - x0 + 1, 46 * s.scale, 2 * s.scale);
            EXPECT_NEAR((x0 + x1 + 1) / 2.0, size / 2.0, 0.5);
        }
    }
}

TEST_P(PictureSheet, LitPartGrowsToFullMoonAndShrinksAfter) {
    const Sheet& s = sheet();
    // lit_area(0) is 0 by its definition: the first crescent must outshine
    // the earthshine.
    for (int k = 1; k <= 14; ++k) EXPECT_GT(s.lit_area(k), s.lit_area(k - 1)) << "picture " << k;
    for (int k = 15; k <= 27; ++k) EXPECT_LT(s.lit_area(k), s.lit_area(k - 1)) << "picture " << k;
    // The full Moon is lit to the limb; the quarters about half.
    const double disc = 3.14159 * 23 * 23 * s.scale * s.scale;
    EXPECT_GT(s.lit_area(14), 0.95 * disc);
    EXPECT_NEAR(s.lit_area(7), disc / 2, 0.08 * disc);
    EXPECT_NEAR(s.lit_area(21), disc / 2, 0.08 * disc);
}

TEST_P(PictureSheet, WaxingMoonIsLitOnTheRightWaningOnTheLeft) {
    const Sheet& s = sheet();
    for (int k = 1; k <= 13; ++k) EXPECT_GT(s.lit_right_minus_left(k), 0) << "picture " << k;
    for (int k = 15; k <= 27; ++k) EXPECT_LT(s.lit_right_minus_left(k), 0) << "picture " << k;
}

TEST_P(PictureSheet, NewMoonIsTheDarkestAndFullMoonTheBrightest) {
    const Sheet& s = sheet();
    for (int k = 1; k < 28; ++k) EXPECT_LT(s.mean(0), s.mean(k)) << "picture " << k;
    for (int k = 0; k < 28; ++k) {
        if (k == 14) continue;
        EXPECT_GT(s.mean(14), s.mean(k)) << "picture " << k;
    }
    // New moon: the whole disc in a very dark grey, not black.
    EXPECT_GT(s.mean(0), 5);
    EXPECT_LT(s.brightest(0), 70);
}

TEST_P(PictureSheet, FullMoonShowsTheNearSideNorthUp) {
    // Grey summed over each quarter of the full Moon's rectangle.  The great maria
    // (Imbrium, Procellarum, Serenitatis) lie in the north-west, upper left as
    // seen from the Earth; the bright southern highlands with Tycho below.
    // A sheet mirrored left to right or upside down moves the dark quarter.
    const Sheet& s = sheet();
    const int half = 26 * s.scale;
    double q[2][2] = {{0, 0}, {0, 0}};  // [lower][right]
    s.for_each_pixel(14, [&](int x, int y, int g) { q[y >= half][x >= half] += g; });
    EXPECT_LT(q[0][0], q[0][1]);
    EXPECT_LT(q[0][0], q[1][0]);
    EXPECT_LT(q[0][0], q[1][1]);
    EXPECT_LT(q[0][0] + q[0][1], q[1][0] + q[1][1]);  // north darker than south
}

INSTANTIATE_TEST_SUITE_P(Scales, PictureSheet, testing::Values(1, 2),
                         [](const testing::TestParamInfo<int>& scale) {
                             return "x" + std::to_string(scale.param);
                         });

TEST(PictureSheets, DoubleSheetReducedMatchesTheSingleSheet) {
    const QImage one = load_sheet("moon_phases.pgm");
    const QImage two = load_sheet("moon_phases@2x.pgm");
    ASSERT_FALSE(one.isNull());
    ASSERT_FALSE(two.isNull());
    ASSERT_EQ(two.size(), one.size() * 2);
    // Each 2 x 2 block of the double sheet, averaged, against its pixel.
    for (int k = 0; k < 28; ++k) {
        const PictureRect r = phase_picture_rect(k);
        double diff = 0;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x) {
                const uchar* a = two.constScanLine(2 * y) + 2 * x;
                const uchar* b = two.constScanLine(2 * y + 1) + 2 * x;
                const double reduced = (a[0] + a[1] + b[0] + b[1]) / 4.0;
                diff += std::abs(reduced - one.constScanLine(y)[x]);
            }
        EXPECT_LT(diff / (52 * 52), 3.0) << "picture " << k;
    }
}

}  // namespace
}  // namespace quendar
