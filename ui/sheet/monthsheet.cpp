#include "sheet/monthsheet.h"

#include <QFontDatabase>

#include <algorithm>

#include "model/germantexts.h"
#include "model/phase_pictures.h"
#include "sheet/canvas.h"

namespace quendar {

namespace {

QString text(std::string_view utf8) {
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

// Sheet colours.
const QColor title_band_color(255, 255, 160);
const QColor grid_line_color(128, 128, 128);
const QColor day_number_color(240, 240, 240);
const QColor sunday_color(255, 0, 0);
// The system's window-text colour; black on the desktops Quendar runs on,
// and fixed so that the sheet does not depend on the widget style.
const QColor window_text_color(0, 0, 0);

// Fixed pixel offsets of the layout.
constexpr int title_top = 24, title_bottom = 60;
constexpr int weekday_top = 61, weekday_bottom = 97;
constexpr int grid_top = 98;
constexpr int title_text_indent = 10, title_text_top = 27;
constexpr int weekday_text_top = 64;
constexpr int day_number_offset = 3;
constexpr int picture_from_right = 60, picture_from_top = 20;

QFont font_or_fallback(int pixel_size, bool bold) {
    // Looks the family up in the font database's list rather than resolving
    // the font (QFontInfo), which would load Verdana's fallbacks at start-up,
    // or asking hasFamily(), which first runs the name through fontconfig's
    // substitutions (about 2 ms of the start, for a name that is either
    // installed or not).
    static const bool verdana = QFontDatabase::families().contains(QStringLiteral("Verdana"), Qt::CaseInsensitive);
    QFont font(verdana ? QStringLiteral("Verdana") : QStringLiteral("DejaVu Sans"));
    font.setPixelSize(pixel_size);
    font.setBold(bold);
    return font;
}

}  // namespace

QFont verdana_font(int pixel_size) {
    return font_or_fallback(pixel_size, false);
}

QFont sheet_font() {
    // Resolving a family asks the font database; once is enough.
    static const QFont font = font_or_fallback(24, true);
    return font;
}

SheetGeometry::SheetGeometry(QSize size)
    : width(size.width()),
      height(size.height()),
      column_width(width / 8),
      margin(column_width / 2),
      row_height((height - 40) / 7) {}

QRect SheetGeometry::cell(int column, int row) const {
    const int left = margin + column * column_width;
    const int top = grid_top + row * row_height;
    return QRect(QPoint(left, top), QPoint(margin + (column + 1) * column_width,
                                           grid_top + (row + 1) * row_height));
}

QRect SheetGeometry::picture(int column, int row) const {
    const int left = margin + (column + 1) * column_width - picture_from_right;
    const int top = grid_top + row * row_height + picture_from_top;
    return QRect(left, top, phase_picture_size, phase_picture_size);
}

int SheetGeometry::cell_at(QPoint point) const {
    if (column_width <= 0 || row_height <= 0) return -1;
    const int x = point.x() - margin;
    const int y = point.y() - grid_top;
    if (x < 0 || y < 0) return -1;
    const int column = x / column_width;
    const int row = y / row_height;
    if (column > 6 || row > 5) return -1;
    return row * 7 + column;
}

QImage compose_month_sheet(QSize size, qreal device_pixel_ratio, int year, int month,
                           const PictureSheets& sheets, const std::vector<int>& pictures) {
    // The short names (W, cw, Y, M, N, p, r, c, k, s) are those of the
    // sheet's written layout rules, kept letter for letter so that every
    // line can be checked against its rule.
    const int W = size.width();
    const SheetGeometry g(size);
    const int cw = g.column_width, margin = g.margin;
    const MonthGrid grid(year, month);
    const int Y = year, M = month;
    const int N = std::min(grid.days(), static_cast<int>(pictures.size()));

    QImage bitmap = new_bitmap(size.width(), size.height(), device_pixel_ratio);
    {
        Canvas canvas(bitmap);

        canvas.brush_color = title_band_color;
        canvas.Rectangle(margin, title_top, W - margin, title_bottom);
        canvas.brush_color = Qt::white;
        canvas.Rectangle(margin, weekday_top, W - margin, weekday_bottom);

        // Each cell reaches one pixel into its right and lower neighbours, so
        // that neighbouring cells share one grey line.
        canvas.pen_color = grid_line_color;
        canvas.brush_color = Qt::black;
        for (int c = 0; c <= 6; ++c)
            for (int r = 0; r <= 5; ++r) {
                const QRect cell = g.cell(c, r);
                canvas.Rectangle(cell.left(), cell.top(), cell.right() + 1, cell.bottom() + 1);
            }

        canvas.brush_style = Canvas::BrushStyle::Clear;
        canvas.set_font(sheet_font());
        canvas.font_color = window_text_color;
        canvas.TextOut(margin + title_text_indent, title_text_top, sheet_title(Y, M));
        for (int i = 0; i <= 6; ++i) {
            const QString name = text(weekday_names[static_cast<std::size_t>(i)]);
            canvas.TextOut((i + 1) * cw - canvas.TextWidth(name) / 2, weekday_text_top, name);
        }

        for (int d = 1; d <= grid.days(); ++d) {
            const int p = grid.cell_of(d), r = MonthGrid::row(p), c = MonthGrid::column(p);
            const QPoint corner = g.cell(c, r).topLeft();
            canvas.font_color = c == 0 ? sunday_color : day_number_color;
            canvas.TextOut(corner.x() + day_number_offset, corner.y() + day_number_offset,
                           QString::number(d));
        }

        const QImage& sheet = device_pixel_ratio > 1 ? sheets.large : sheets.normal;
        for (int d = 1; d <= N; ++d) {
            const PictureRect s = phase_picture_rect(pictures[static_cast<std::size_t>(d - 1)]);
            const int p = grid.cell_of(d), r = MonthGrid::row(p), c = MonthGrid::column(p);
            // PictureRect's right and bottom lie outside it; QRect's inside.
            canvas.CopyRect(g.picture(c, r), sheet,
                            QRect(QPoint(s.left, s.top), QPoint(s.right - 1, s.bottom - 1)));
        }
    }
    return bitmap;
}

}  // namespace quendar
