#include "sheet/picturesheets.h"

#include <QImageReader>
#include <QString>

#include <stdexcept>

#include "model/phase_pictures.h"

// The resource file is compiled into a static library; its registration has
// to be pulled in by name.
static void register_picture_resources() {
    Q_INIT_RESOURCE(quendar);
}

namespace quendar {

QImage rgb32_of(const QImage& image) {
    if (image.format() != QImage::Format_Grayscale8) return image.convertToFormat(QImage::Format_RGB32);
    // One grey byte to one opaque QRgb, a loop the compiler vectorises: the
    // sizes are read once, not per pixel through QImage's out-of-line calls.
    QImage rgb(image.size(), QImage::Format_RGB32);
    const int width = image.width(), height = image.height();
    for (int y = 0; y < height; ++y) {
        const uchar* gray = image.constScanLine(y);
        auto* line = reinterpret_cast<QRgb*>(rgb.scanLine(y));
        for (int x = 0; x < width; ++x) line[x] = 0xff000000u | (gray[x] * 0x010101u);
    }
    return rgb;
}

namespace {

QImage load_sheet(const QString& path, int scale) {
    // Read as PNG by name: with its format detection on, QImageReader first
    // loads every image format plugin installed (GIF, ICO, JPEG, ...) to ask
    // each whether it reads this file, which costs the start a few
    // milliseconds of dynamic loading for nothing.
    QImageReader reader(path, "png");
    reader.setAutoDetectImageFormat(false);
    QImage sheet = reader.read();
    if (sheet.isNull() || sheet.width() != phase_sheet_width * scale ||
        sheet.height() != phase_sheet_height * scale)
        throw std::runtime_error("Das Bild der Mondphasen " + path.toStdString() +
                                 " fehlt oder hat die falsche Größe.");
    // Drawn onto RGB32 bitmaps: convert once so that every copy is a plain blit.
    sheet = rgb32_of(sheet);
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
    return load_sheet(scale > 1 ? QStringLiteral(":/moon_phases@2x.png") : QStringLiteral(":/moon_phases.png"),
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
