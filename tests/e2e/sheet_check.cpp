// Checks a screenshot of Quendar's client area against the month it should
// show: every day's picture cell must hold, pixel for pixel, the picture of
// the sheet that the Moon's age at 12:00 of that day selects, and the picture
// places of the cells without a day must be black.
//
//   sheet_check SCREENSHOT PICTURE_SHEET YEAR MONTH [SCALE [south]]
//
// SCALE is the device pixel ratio of the screenshot (1 or 2); PICTURE_SHEET
// is the sheet of that scale.  With "south" every picture must show turned by
// 180 degrees in its cell, as a southern place sees the Moon.  Exit status 0 when everything matches, 1 on a
// mismatch, 2 on bad arguments.  The layout is written out here on purpose,
// independently of the program's own code.
#include <QImage>
#include <QRect>
#include <QString>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "datetime.h"
#include "moon.h"
#include "model/phase_pictures.h"

namespace {

constexpr int margin = 54, column_width = 108, grid_top = 98, row_height = 77;

// Whether a's rectangle ra holds b's rectangle rb, pixel for pixel, or turned
// by 180 degrees.
bool same_pixels(const QImage& a, QRect ra, const QImage& b, QRect rb, bool turned) {
    for (int y = 0; y < ra.height(); ++y)
        for (int x = 0; x < ra.width(); ++x) {
            const int bx = turned ? rb.right() - x : rb.left() + x, by = turned ? rb.bottom() - y : rb.top() + y;
            if (a.pixel(ra.left() + x, ra.top() + y) != b.pixel(bx, by)) return false;
        }
    return true;
}

bool all_black(const QImage& a, QRect r) {
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if ((a.pixel(x, y) & 0xffffffu) != 0) return false;
    return true;
}

}  // namespace

int main(int argc, char* argv[]) {
    if (argc < 5 || argc > 7 || (argc == 7 && std::string(argv[6]) != "south")) {
        std::fprintf(stderr, "usage: sheet_check SCREENSHOT PICTURE_SHEET YEAR MONTH [SCALE [south]]\n");
        return 2;
    }
    const bool south = argc == 7;
    const QImage shot = QImage(QString::fromLocal8Bit(argv[1])).convertToFormat(QImage::Format_RGB32);
    const QImage sheet = QImage(QString::fromLocal8Bit(argv[2])).convertToFormat(QImage::Format_RGB32);
    const int year = std::atoi(argv[3]), month = std::atoi(argv[4]);
    const int scale = argc >= 6 ? std::atoi(argv[5]) : 1;
    if (shot.isNull() || sheet.isNull() || year < 1 || year > 9999 || month < 1 || month > 12 ||
        scale < 1 || scale > 4) {
        std::fprintf(stderr, "sheet_check: bad arguments or unreadable image\n");
        return 2;
    }
    if (shot.width() < 865 * scale || shot.height() < 581 * scale ||
        sheet.width() != quendar::phase_sheet_width * scale ||
        sheet.height() != quendar::phase_sheet_height * scale) {
        std::fprintf(stderr, "sheet_check: screenshot %dx%d or picture sheet %dx%d has the wrong size\n",
                     shot.width(), shot.height(), sheet.width(), sheet.height());
        return 2;
    }

    using quendar::EncodeDate;
    const auto y16 = static_cast<std::uint16_t>(year), m16 = static_cast<std::uint16_t>(month);
    // Day 1 stands in its weekday's column of the first row, or of the second
    // row when it is a Sunday or a Monday.
    const int weekday_column = quendar::DayOfWeek(EncodeDate(y16, m16, 1)) - 1;
    const int first_cell = weekday_column < 2 ? weekday_column + 7 : weekday_column;
    int days = 28;
    while (days < 31) {
        try {
            EncodeDate(y16, m16, static_cast<std::uint16_t>(days + 1));
            ++days;
        } catch (const quendar::EConvertError&) {
            break;
        }
    }

    const auto picture_place = [&](int cell) {
        const int row = cell / 7, column = cell % 7;
        return QRect((margin + (column + 1) * column_width - 60) * scale,
                     (grid_top + row * row_height + 20) * scale, 52 * scale, 52 * scale);
    };

    int failures = 0;
    std::string indices;
    int previous = -1;
    for (int d = 1; d <= days; ++d) {
        const long double age = quendar::moon_age(EncodeDate(y16, m16, static_cast<std::uint16_t>(d)) + 0.5);
        const int k = quendar::phase_picture_index(age, previous);
        previous = k;
        indices += (d > 1 ? " " : "") + std::to_string(k);
        const quendar::PictureRect s = quendar::phase_picture_rect(k);
        const QRect source(s.left * scale, s.top * scale, 52 * scale, 52 * scale);
        if (!same_pixels(shot, picture_place(first_cell + d - 1), sheet, source, south)) {
            std::printf("day %d: the cell does not show picture %d%s\n", d, k, south ? " turned" : "");
            ++failures;
        }
    }
    for (int cell = 0; cell < 42; ++cell) {
        if (cell >= first_cell && cell < first_cell + days) continue;
        if (!all_black(shot, picture_place(cell))) {
            std::printf("cell %d holds no day but is not black\n", cell);
            ++failures;
        }
    }
    std::printf("%04d-%02d, first cell %d, pictures %s: %s\n", year, month, first_cell,
                indices.c_str(), failures ? "MISMATCH" : "match");
    return failures ? 1 : 0;
}
