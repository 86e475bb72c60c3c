#include "sheet/picturesheets.h"

#include <QByteArray>
#include <QResource>
#include <QString>

#include <stdexcept>

#include "model/phase_pictures.h"

// The resource file is compiled into a static library; its registration has
// to be pulled in by name.
static void register_picture_resources() {
    Q_INIT_RESOURCE(quendar);
}

namespace quendar {

namespace {

bool is_pgm_space(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// One grey byte to one opaque QRgb, a loop the compiler vectorises.
QImage rgb32_from_grey(const uchar* grey, int width, int height, qsizetype stride) {
    QImage rgb(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        const uchar* from = grey + y * stride;
        auto* line = reinterpret_cast<QRgb*>(rgb.scanLine(y));
        for (int x = 0; x < width; ++x) line[x] = 0xff000000u | (from[x] * 0x010101u);
    }
    return rgb;
}

}  // namespace

std::optional<GreyPixels> pgm_pixels(QByteArrayView file) {
    const qsizetype size = file.size();
    if (size < 3 || file[0] != 'P' || file[1] != '5' || !is_pgm_space(file[2])) return std::nullopt;
    qsizetype at = 2;
    int fields[3];  // width, height, largest grey level
    for (int& field : fields) {
        while (at < size && (is_pgm_space(file[at]) || file[at] == '#')) {
            if (file[at] == '#')
                while (at < size && file[at] != '\n' && file[at] != '\r') ++at;
            else
                ++at;
        }
        int value = 0, digits = 0;
        for (; at < size && file[at] >= '0' && file[at] <= '9'; ++at, ++digits) {
            if (digits == 6) return std::nullopt;  // beyond any picture of ours
            value = 10 * value + (file[at] - '0');
        }
        if (value == 0) return std::nullopt;
        field = value;
    }
    // One whitespace byte ends the header; one byte a pixel needs a largest
    // level of 255.
    if (fields[2] != 255 || at >= size || !is_pgm_space(file[at])) return std::nullopt;
    ++at;
    if (size - at < static_cast<qsizetype>(fields[0]) * fields[1]) return std::nullopt;
    return GreyPixels{reinterpret_cast<const uchar*>(file.data()) + at, fields[0], fields[1]};
}

QImage rgb32_of(const QImage& image) {
    if (image.format() != QImage::Format_Grayscale8) return image.convertToFormat(QImage::Format_RGB32);
    return rgb32_from_grey(image.constBits(), image.width(), image.height(), image.bytesPerLine());
}

namespace {

QImage load_sheet(const QString& path, int scale) {
    // The sheets are stored uncompressed: their pixels are read where the
    // resource lies, with no decoding (a PNG of the 1x sheet took about 2 ms
    // of the start, most of it in Qt's image reader and libpng).
    const QByteArray file = QResource(path).uncompressedData();  // no copy when stored uncompressed
    const std::optional<GreyPixels> pixels = pgm_pixels(file);
    if (!pixels || pixels->width != phase_sheet_width * scale || pixels->height != phase_sheet_height * scale)
        throw std::runtime_error("Das Bild der Mondphasen " + path.toStdString() +
                                 " fehlt oder hat die falsche Größe.");
    // Drawn onto RGB32 bitmaps: convert once so that every copy is a plain blit.
    QImage sheet = rgb32_from_grey(pixels->data, pixels->width, pixels->height, pixels->width);
    sheet.setDevicePixelRatio(scale);
    return sheet;
}

QImage turned_each(const QImage& sheet, int scale) {
    if (sheet.isNull()) return sheet;
    QImage turned = sheet.copy();
    for (int k = 0; k < phase_picture_count; ++k) {
        const PictureRect r = phase_picture_rect(k);
        const int left = r.left * scale, top = r.top * scale;
        const int right = r.right * scale - 1, bottom = r.bottom * scale - 1;
        for (int y = top; y <= bottom; ++y) {
            auto* line = reinterpret_cast<QRgb*>(turned.scanLine(y));
            const auto* mirror = reinterpret_cast<const QRgb*>(sheet.constScanLine(top + bottom - y));
            for (int x = left; x <= right; ++x) line[x] = mirror[left + right - x];
        }
    }
    return turned;
}

}  // namespace

QImage load_picture_sheet(int scale) {
    register_picture_resources();
    return load_sheet(scale > 1 ? QStringLiteral(":/moon_phases@2x.pgm") : QStringLiteral(":/moon_phases.pgm"),
                      scale > 1 ? 2 : 1);
}

PictureSheets load_picture_sheets() {
    return PictureSheets{load_picture_sheet(1), load_picture_sheet(2)};
}

PictureSheets turned_pictures(const PictureSheets& sheets) {
    // Both sheets are RGB32 (load_sheet), one QRgb per pixel.
    return PictureSheets{turned_each(sheets.normal, 1), turned_each(sheets.large, 2)};
}

QImage turned_pictures(const QImage& sheet, int scale) {
    return turned_each(sheet, scale);
}

}  // namespace quendar
