// The built-in picture sheets of the Moon's phases, loaded from the
// program's resources, and their turn for the southern sky.
#pragma once

#include <QByteArrayView>
#include <QImage>

#include <optional>

namespace quendar {

// 602 x 315 and, for device pixel ratios above 1, 1204 x 630 with a device
// pixel ratio of 2.  Both have the logical size 602 x 315.
struct PictureSheets {
    QImage normal;
    QImage large;
};

// Loads the picture sheets from the program's resources.  Throws
// std::runtime_error if one is missing or has the wrong size.
PictureSheets load_picture_sheets();
// Loads one of them: scale 1 (602 x 315) or 2 (1204 x 630, device pixel
// ratio 2).  The 2x sheet takes four times as long to decode; a window at 1x
// never needs it.
QImage load_picture_sheet(int scale);

// The grey levels of a binary PGM file (Netpbm's P5) with 8-bit levels
// (largest level 255), in place: the header's width, height and largest
// level, with any comments, then width x height bytes, row by row.  None when
// the data is not such a file or is cut short.  The picture sheets are
// stored so, to be read without decoding.
struct GreyPixels {
    const uchar* data;
    int width, height;
};
std::optional<GreyPixels> pgm_pixels(QByteArrayView file);

// The image in QImage::Format_RGB32, as QImage::convertToFormat gives it.  A
// grayscale image (the picture sheets are) is converted on the calling
// thread: convertToFormat splits an image of this size over Qt's global
// thread pool, and at start-up that is the start of the pool's threads (two
// for the 1x sheet, up to eleven for the 2x one on a large machine) for well
// under a millisecond of work.
QImage rgb32_of(const QImage& image);

// The picture sheets of the southern sky: every picture turned by 180 degrees
// about its own centre, as the Moon looks from south of the equator (the
// sheets' margins are uneven, so turning a whole sheet or a whole month
// sheet would move the pictures).  A turn by 180 degrees moves whole pixels:
// no pixel is blended or lost.
PictureSheets turned_pictures(const PictureSheets& sheets);
// The same for one sheet of the given scale (1 or 2).
QImage turned_pictures(const QImage& sheet, int scale);

}  // namespace quendar
