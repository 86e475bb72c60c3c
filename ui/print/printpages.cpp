#include "print/printpages.h"

#include <QBuffer>
#include <QFontMetricsF>
#include <QLocale>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <vector>

#include "files/filewriter.h"
#include "model/germantexts.h"

namespace quendar {

namespace {

constexpr double infinite = std::numeric_limits<double>::infinity();
const QColor grey(90, 90, 90);
const QColor rule_color(160, 160, 160);
const QColor eclipse_fill(225, 225, 225);

QString utf8(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// "Do 24.12."
QString short_date(QDate day) {
    return utf8(weekday_names[static_cast<std::size_t>(day.dayOfWeek() % 7)]) + QLatin1Char(' ') +
           day.toString(QStringLiteral("dd.MM."));
}

// "Do 24." in the table of the days.
QString day_label(QDate day) {
    return utf8(weekday_names[static_cast<std::size_t>(day.dayOfWeek() % 7)]) + QLatin1Char(' ') +
           QString::number(day.day()) + QLatin1Char('.');
}

// A page being laid out or painted: its paintable area in device pixels,
// millimetres and the window's fonts at a scale.
class Page {
public:
    Page(QPainter& painter, QPaintDevice& device)
        : painter_(painter), device_(device), dpi_(device.logicalDpiY()),
          area_(0, 0, device.width(), device.height()) {}

    double mm(double millimetres) const { return millimetres * dpi_ / 25.4; }
    QRectF area() const { return area_; }
    QPainter& painter() { return painter_; }

    // The window's family (Verdana, else DejaVu Sans) at pt points.
    QFont font(double pt, bool bold = false) const {
        QFont f(sheet_font().family());
        f.setPointSizeF(pt);
        f.setBold(bold);
        return f;
    }
    QFontMetricsF metrics(const QFont& f) const { return QFontMetricsF(f, &device_); }
    double width(const QFont& f, const QString& text) const { return metrics(f).horizontalAdvance(text); }
    double line(const QFont& f) const { return metrics(f).lineSpacing(); }
    // The height of text wrapped into width.
    double wrapped(const QFont& f, double w, const QString& text) const {
        return metrics(f).boundingRect(QRectF(0, 0, w, 1e9), Qt::TextWordWrap, text).height();
    }
    void text(const QFont& f, const QRectF& r, int flags, const QString& s, const QColor& color = Qt::black) {
        painter_.setFont(f);
        painter_.setPen(color);
        painter_.drawText(r, flags, s);
    }

    // The footer along the bottom: the place and zone on the left, the page
    // number on the right.  Returns the height above it left for the page.
    double footer(const QString& left, int number, int count, bool paint) {
        const QFont f = font(8);
        const double h = line(f);
        if (paint) {
            const QRectF r(area_.left(), area_.bottom() - h, area_.width(), h);
            painter_.setPen(QPen(rule_color, mm(0.2)));
            painter_.drawLine(QPointF(r.left(), r.top() - mm(1)), QPointF(r.right(), r.top() - mm(1)));
            text(f, r, Qt::AlignLeft | Qt::AlignVCenter, left, grey);
            text(f, r, Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("Seite %1 von %2").arg(number).arg(count),
                 grey);
        }
        return area_.height() - h - mm(3);
    }

private:
    QPainter& painter_;
    QPaintDevice& device_;
    double dpi_;
    QRectF area_;
};

// A sheet image drawn into the largest rectangle of its proportions that
// fits into box, at its top and centred across.  Returns that rectangle.
QRectF sheet_rect(const QRectF& box, const QImage& sheet) {
    const double ratio = double(sheet.height()) / sheet.width();
    double w = box.width(), h = w * ratio;
    if (h > box.height()) {
        h = box.height();
        w = h / ratio;
    }
    return QRectF(box.left() + (box.width() - w) / 2, box.top(), w, h);
}

void draw_image(QPainter& painter, const QRectF& r, const QImage& image) {
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    // Pixel for pixel into the PDF: Qt's PDF writer would code the
    // photographs and the day numbers on black as JPEG, with its blur.
    painter.setRenderHint(QPainter::LosslessImageRendering, true);
    painter.drawImage(r, image);
}

void draw_sheet(Page& page, const QRectF& r, const QImage& sheet) {
    draw_image(page.painter(), r, sheet);
}

// --- the month ---

// The text column of the month page: phases, eclipses and apsides, the
// days' moonrises and moonsets, at scale.  Lays out (and paints, if paint)
// into the rectangle's width from its top; returns the height used, or
// infinity where a row does not fit the width.
double month_texts(Page& page, const QRectF& r, const MonthPrint& month, const std::optional<QString>& place,
                   double scale, bool paint) {
    const QFont heading = page.font(10.5 * scale, true);
    const QFont body = page.font(9 * scale);
    const QFont small = page.font(8 * scale);
    const QFont small_bold = page.font(8 * scale, true);
    const double gap = page.mm(3) * scale;
    const double col = page.mm(3) * scale;
    double y = r.top();

    const auto head = [&](const QString& text) {
        if (page.width(heading, text) > r.width()) y = infinite;
        if (paint) page.text(heading, QRectF(r.left(), y, r.width(), page.line(heading)), Qt::AlignLeft, text);
        y += page.line(heading) * 1.15;
    };

    // The principal phases: name, date, and the time with what happens at it.
    head(QStringLiteral("Hauptphasen"));
    double name_w = 0, date_w = 0;
    for (const PrintedPhase& p : month.phases) {
        name_w = std::max(name_w, page.width(body, quarter_name(p.phase.quarter)));
        date_w = std::max(date_w, page.width(body, long_german_date(p.phase.local.date())));
    }
    const double rest_x = r.left() + name_w + col + date_w + col;
    const double rest_w = r.right() - rest_x;
    if (rest_w < page.width(body, QStringLiteral("00:00 MESZ"))) return infinite;
    for (const PrintedPhase& p : month.phases) {
        const QString rest = (p.phase.timed() ? clock_text(p.phase.local) : QStringLiteral("ohne Uhrzeit")) + p.note;
        const double h = std::max(page.line(body), page.wrapped(body, rest_w, rest));
        if (paint) {
            page.text(body, QRectF(r.left(), y, name_w, h), Qt::AlignLeft | Qt::AlignTop, quarter_name(p.phase.quarter));
            page.text(body, QRectF(r.left() + name_w + col, y, date_w, h), Qt::AlignLeft | Qt::AlignTop,
                      long_german_date(p.phase.local.date()));
            page.text(body, QRectF(rest_x, y, rest_w, h), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, rest);
        }
        y += h;
    }
    if (month.phases.empty()) {
        if (paint) page.text(body, QRectF(r.left(), y, r.width(), page.line(body)), Qt::AlignLeft,
                             QStringLiteral("Die Hauptphasen konnten nicht berechnet werden."));
        y += page.line(body);
    }

    // The eclipses and apsides, dated, a short line each.
    if (!month.sky.empty()) {
        y += gap;
        head(QStringLiteral("Finsternisse, Perigäum und Apogäum"));
        double day_w = 0;
        for (const DatedLine& line : month.sky) day_w = std::max(day_w, page.width(body, short_date(line.day)));
        const double text_x = r.left() + day_w + col, text_w = r.right() - text_x;
        for (const DatedLine& line : month.sky) {
            const double h = std::max(page.line(body), page.wrapped(body, text_w, line.text));
            if (paint) {
                page.text(body, QRectF(r.left(), y, day_w, h), Qt::AlignLeft | Qt::AlignTop, short_date(line.day));
                page.text(body, QRectF(text_x, y, text_w, h), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
                          line.text);
            }
            y += h;
        }
    }

    // The days' moonrises and moonsets, in as many groups of columns as the
    // width holds.
    y += gap;
    if (!place || month.rise_set.empty()) {
        head(QStringLiteral("Mondaufgang und Monduntergang"));
        const QString why = !place ? QStringLiteral("Ohne Ort keine Zeiten: einen Ort wählt „Ort wählen…“ im Fenster.")
                                   : QStringLiteral("Ab dem Jahr %1 ohne Uhrzeiten.").arg(first_untimed_year);
        const double h = page.wrapped(body, r.width(), why);
        if (paint) page.text(body, QRectF(r.left(), y, r.width(), h), Qt::AlignLeft | Qt::TextWordWrap, why);
        return y + h - r.top();
    }
    head(QStringLiteral("Mondaufgang und Monduntergang in %1 (%2)")
             .arg(*place, month.zone_names.join(QStringLiteral(", dann "))));
    const QString none = QStringLiteral("–");
    double day_w = page.width(small_bold, QStringLiteral("Tag")), rise_w = page.width(small_bold, QStringLiteral("Aufgang")),
           set_w = page.width(small_bold, QStringLiteral("Untergang"));
    const QDate first(month.year, month.month, 1);
    const auto joined = [&](const QStringList& times) { return times.isEmpty() ? none : times.join(QStringLiteral(", ")); };
    for (std::size_t d = 0; d < month.rise_set.size(); ++d) {
        day_w = std::max(day_w, page.width(small, day_label(first.addDays(qint64(d)))));
        rise_w = std::max(rise_w, page.width(small, joined(month.rise_set[d].rises)));
        set_w = std::max(set_w, page.width(small, joined(month.rise_set[d].sets)));
    }
    const double group_w = day_w + col + rise_w + col + set_w;
    const double group_gap = page.mm(6) * scale;
    const int groups = std::clamp(int((r.width() + group_gap) / (group_w + group_gap)), 1, 4);
    if (group_w > r.width()) return infinite;
    const int days = int(month.rise_set.size());
    const int rows = (days + groups - 1) / groups;
    const double row_h = page.line(small);
    for (int g = 0; g < groups; ++g) {
        const double x = r.left() + g * (group_w + group_gap);
        if (paint) {
            const double hy = y;
            page.text(small_bold, QRectF(x, hy, day_w, row_h), Qt::AlignLeft, QStringLiteral("Tag"));
            page.text(small_bold, QRectF(x + day_w + col, hy, rise_w, row_h), Qt::AlignLeft, QStringLiteral("Aufgang"));
            page.text(small_bold, QRectF(x + day_w + col + rise_w + col, hy, set_w, row_h), Qt::AlignLeft,
                      QStringLiteral("Untergang"));
            for (int k = 0; k < rows && g * rows + k < days; ++k) {
                const int d = g * rows + k;
                const QDate day = first.addDays(d);
                const double ry = y + (k + 1) * row_h;
                const QColor color = day.dayOfWeek() == 7 ? QColor(200, 0, 0) : QColor(Qt::black);
                page.text(small, QRectF(x, ry, day_w, row_h), Qt::AlignLeft, day_label(day), color);
                page.text(small, QRectF(x + day_w + col, ry, rise_w, row_h), Qt::AlignLeft,
                          joined(month.rise_set[std::size_t(d)].rises));
                page.text(small, QRectF(x + day_w + col + rise_w + col, ry, set_w, row_h), Qt::AlignLeft,
                          joined(month.rise_set[std::size_t(d)].sets));
            }
        }
    }
    y += (rows + 1) * row_h;
    return y - r.top();
}

void paint_month_page(Page& page, const PrintDocument& document, int number) {
    const MonthPrint& month = *document.month;
    const std::optional<QString>& place = document.place_name;
    const double height = page.footer(document.footer, number, document.page_count(), false);
    const QRectF area(page.area().left(), page.area().top(), page.area().width(), height);
    const double ratio = double(printed_sheet_size.height()) / printed_sheet_size.width();
    const double gap = page.mm(6);

    // Portrait: the sheet across the page, the texts below it.  Landscape:
    // the sheet on the left, the texts in a column on its right.
    const bool beside = area.width() > area.height() * 1.15;
    QRectF sheet_box, text_box;
    double scale = 1.0;
    // Beside it, the texts take the narrowest column they fit at their size,
    // and the sheet the rest; where none up to 38 % of the width holds them,
    // they get smaller in that one.
    double text_fraction = 0.38;
    if (beside)
        for (double f = 0.3; f < 0.38; f += 0.02) {
            const QRectF column(area.left(), area.top(), area.width() * f, area.height());
            if (month_texts(page, column, month, place, 1.0, false) <= column.height()) {
                text_fraction = f;
                break;
            }
        }
    for (;; scale *= 0.92) {
        if (beside) {
            const double text_w = area.width() * text_fraction;
            sheet_box = QRectF(area.left(), area.top(), area.width() - text_w - gap, area.height());
            text_box = QRectF(sheet_box.right() + gap, area.top(), text_w, area.height());
            if (month_texts(page, text_box, month, place, scale, false) <= text_box.height() || scale < 0.4) break;
        } else {
            text_box = QRectF(area.left(), area.top(), area.width(), area.height());
            const double texts = month_texts(page, text_box, month, place, scale, false);
            const double full = area.width() * ratio;
            const double room = area.height() - texts - gap;
            // The sheet keeps at least three quarters of the width; the
            // texts get smaller before it does.
            if (room >= full * 0.75 || scale < 0.4) {
                sheet_box = QRectF(area.left(), area.top(), area.width(), std::max(0.0, std::min(full, room)));
                const double top = sheet_rect(sheet_box, month.sheet_lines).bottom() + gap;
                text_box = QRectF(area.left(), top, area.width(), area.bottom() - top);
                break;
            }
        }
    }
    draw_month_sheet(page.painter(), sheet_rect(sheet_box, month.sheet_lines), month);
    month_texts(page, text_box, month, place, scale, true);
    page.footer(document.footer, number, document.page_count(), true);
}

// --- the year ---

void paint_year_sheets(Page& page, const PrintDocument& document, int number) {
    const YearPrint& year = *document.year;
    const double height = page.footer(document.footer, number, document.page_count(), false);
    const QFont title = page.font(18, true);
    const double title_h = page.line(title) * 1.3;
    page.text(title, QRectF(page.area().left(), page.area().top(), page.area().width(), title_h),
              Qt::AlignLeft | Qt::AlignTop, QStringLiteral("Mondkalender %1").arg(year.year));
    const QRectF grid(page.area().left(), page.area().top() + title_h, page.area().width(), height - title_h);
    const bool landscape = grid.width() > grid.height();
    const int columns = landscape ? 4 : 3, rows = 12 / columns;
    const double gap = page.mm(3);
    const double cell_w = (grid.width() - gap * (columns - 1)) / columns;
    const double cell_h = (grid.height() - gap * (rows - 1)) / rows;
    // The sheets as large as the cells allow, the grid centred.
    const QRectF one = sheet_rect(QRectF(0, 0, cell_w, cell_h), year.sheets[0]);
    const double used_w = one.width() * columns + gap * (columns - 1);
    const double used_h = one.height() * rows + gap * (rows - 1);
    const double left = grid.left() + (grid.width() - used_w) / 2;
    const double top = grid.top() + (grid.height() - used_h) / 2;
    for (int m = 0; m < 12; ++m) {
        const QRectF r(left + (m % columns) * (one.width() + gap), top + (m / columns) * (one.height() + gap),
                       one.width(), one.height());
        draw_sheet(page, r, year.sheets[std::size_t(m)]);
    }
    page.footer(document.footer, number, document.page_count(), true);
}

// The year's phases, a lunation a row, from its new moon; the first row
// starts with whichever quarter opens the year.
std::vector<std::array<const PrintedPhase*, 4>> lunations(const std::vector<PrintedPhase>& phases) {
    std::vector<std::array<const PrintedPhase*, 4>> rows;
    int last = 4;
    for (const PrintedPhase& p : phases) {
        const int q = static_cast<int>(p.phase.quarter);
        if (q <= last) rows.push_back({nullptr, nullptr, nullptr, nullptr});
        rows.back()[std::size_t(q)] = &p;
        last = q;
    }
    return rows;
}

QString year_cell(const PrintedPhase& p) {
    const QDate day = p.phase.local.date();
    if (!p.phase.timed()) return short_date(day);
    return short_date(day) + QLatin1Char(' ') + clock_text(p.phase.local);
}

// The table and the notes below it at scale; returns the height used, or
// infinity where the table is wider than r.
double year_table(Page& page, const QRectF& r, const YearPrint& year, double scale, bool paint) {
    const QFont heading = page.font(10 * scale, true);
    const QFont body = page.font(9 * scale);
    const QFont mark = page.font(7 * scale, true);
    const double pad = page.mm(1.5) * scale;
    const std::array<QString, 4> names = {quarter_name(Quarter::NewMoon), quarter_name(Quarter::FirstQuarter),
                                          quarter_name(Quarter::FullMoon), quarter_name(Quarter::LastQuarter)};
    const auto rows = lunations(year.phases);
    const QString marks = QStringLiteral(" F S");
    std::array<double, 4> w{};
    for (std::size_t c = 0; c < 4; ++c) w[c] = page.width(heading, names[c]);
    for (const auto& row : rows)
        for (std::size_t c = 0; c < 4; ++c)
            if (row[c]) w[c] = std::max(w[c], page.width(body, year_cell(*row[c])) + page.width(mark, marks));
    double total = 0;
    for (double x : w) total += x + 2 * pad;
    if (total > r.width()) return infinite;
    // The columns share the width.
    const double stretch = (r.width() - total) / 4;
    double y = r.top();
    const double head_h = page.line(heading) + 2 * pad, row_h = page.line(body) + 2 * pad;
    QPainter& painter = page.painter();
    if (paint) {
        double x = r.left();
        for (std::size_t c = 0; c < 4; ++c) {
            const double cw = w[c] + 2 * pad + stretch;
            page.text(heading, QRectF(x + pad, y + pad, cw - 2 * pad, head_h - 2 * pad), Qt::AlignLeft, names[c]);
            x += cw;
        }
        painter.setPen(QPen(Qt::black, page.mm(0.25)));
        painter.drawLine(QPointF(r.left(), y + head_h), QPointF(r.right(), y + head_h));
    }
    y += head_h;
    for (const auto& row : rows) {
        if (paint) {
            double x = r.left();
            for (std::size_t c = 0; c < 4; ++c) {
                const double cw = w[c] + 2 * pad + stretch;
                if (const PrintedPhase* p = row[c]) {
                    if (p->eclipse) painter.fillRect(QRectF(x, y, cw, row_h), eclipse_fill);
                    const QString text = year_cell(*p);
                    page.text(body, QRectF(x + pad, y + pad, cw - 2 * pad, row_h - 2 * pad), Qt::AlignLeft, text);
                    QString m;
                    if (p->eclipse) m += QStringLiteral(" F");
                    if (p->supermoon) m += QStringLiteral(" S");
                    if (!m.isEmpty())
                        page.text(mark, QRectF(x + pad + page.width(body, text), y + pad, page.width(mark, marks) + pad,
                                               row_h - 2 * pad),
                                  Qt::AlignLeft | Qt::AlignTop, m);
                }
                x += cw;
            }
            painter.setPen(QPen(rule_color, page.mm(0.15)));
            painter.drawLine(QPointF(r.left(), y + row_h), QPointF(r.right(), y + row_h));
        }
        y += row_h;
    }
    y += page.mm(2) * scale;
    const QString legend = QStringLiteral("F: Finsternis (grau hinterlegt) · S: Supermond, näher als 360.000 km");
    if (page.width(body, legend) > r.width()) return infinite;
    if (paint) page.text(body, QRectF(r.left(), y, r.width(), page.line(body)), Qt::AlignLeft, legend, grey);
    y += page.line(body) + page.mm(4) * scale;

    const QString notes_title = QStringLiteral("Finsternisse und Supermonde %1").arg(year.year);
    if (paint) page.text(heading, QRectF(r.left(), y, r.width(), page.line(heading)), Qt::AlignLeft, notes_title);
    y += page.line(heading) * 1.15;
    double day_w = 0;
    for (const DatedLine& line : year.notes) day_w = std::max(day_w, page.width(body, short_date(line.day)));
    const double text_x = r.left() + day_w + page.mm(3) * scale, text_w = r.right() - text_x;
    for (const DatedLine& line : year.notes) {
        const double h = std::max(page.line(body), page.wrapped(body, text_w, line.text));
        if (paint) {
            page.text(body, QRectF(r.left(), y, day_w, h), Qt::AlignLeft | Qt::AlignTop, short_date(line.day));
            page.text(body, QRectF(text_x, y, text_w, h), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, line.text);
        }
        y += h;
    }
    if (year.notes.empty()) {
        if (paint) page.text(body, QRectF(r.left(), y, r.width(), page.line(body)), Qt::AlignLeft, QStringLiteral("Keine."));
        y += page.line(body);
    }
    return y - r.top();
}

void paint_year_table(Page& page, const PrintDocument& document, int number) {
    const YearPrint& year = *document.year;
    const double height = page.footer(document.footer, number, document.page_count(), false);
    const QFont title = page.font(18, true);
    const double title_h = page.line(title) * 1.3;
    page.text(title, QRectF(page.area().left(), page.area().top(), page.area().width(), title_h),
              Qt::AlignLeft | Qt::AlignTop, QStringLiteral("Mondphasen %1").arg(year.year));
    const QRectF r(page.area().left(), page.area().top() + title_h, page.area().width(), height - title_h);
    double scale = 1.0;
    while (scale > 0.4 && year_table(page, r, year, scale, false) > r.height()) scale *= 0.92;
    year_table(page, r, year, scale, true);
    page.footer(document.footer, number, document.page_count(), true);
}

}  // namespace

void draw_month_sheet(QPainter& painter, const QRectF& target, const MonthPrint& month) {
    draw_image(painter, target, month.sheet_lines);
    const double sx = target.width() / printed_sheet_size.width(), sy = target.height() / printed_sheet_size.height();
    for (std::size_t k = 0; k < month.pictures.size() && k < month.picture_places.size(); ++k) {
        const QRect& p = month.picture_places[k];
        draw_image(painter, QRectF(target.left() + p.x() * sx, target.top() + p.y() * sy, p.width() * sx, p.height() * sy),
                   month.pictures[k]);
    }
}

bool paint_print_document(QPagedPaintDevice& device, const PrintDocument& document, int first_page, int last_page) {
    const int count = document.page_count();
    const int first = first_page < 1 ? 1 : std::min(first_page, count);
    const int last = last_page < 1 ? count : std::clamp(last_page, first, count);
    QPainter painter;
    if (!painter.begin(&device)) return false;
    Page page(painter, device);
    for (int number = first; number <= last; ++number) {
        if (number > first && !device.newPage()) {
            painter.end();
            return false;
        }
        painter.save();
        if (document.range == PrintRange::Month) paint_month_page(page, document, number);
        else if (number == 1) paint_year_sheets(page, document, number);
        else paint_year_table(page, document, number);
        painter.restore();
    }
    return painter.end();
}

std::optional<QString> write_pdf_file(const QString& path, const PrintDocument& document, const QPageLayout& layout,
                                      int resolution, int first_page, int last_page,
                                      const std::atomic<bool>* cancelled) {
    return write_file_atomically(path, [&](QIODevice& file) {
        // Painted into memory first: the file is written unbuffered, and the
        // PDF writer's many small writes would each be a system call.
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        {
            QPdfWriter pdf(&buffer);
            pdf.setCreator(QStringLiteral("Quendar"));
            pdf.setTitle(document.title);
            pdf.setResolution(resolution);
            pdf.setPageLayout(layout);
            if (!paint_print_document(pdf, document, first_page, last_page)) return false;
        }
        if (cancelled && cancelled->load()) return false;
        return file.write(buffer.data()) == buffer.size();
    });
}

QPageLayout default_page_layout() {
    const bool inches = QLocale().measurementSystem() == QLocale::ImperialUSSystem;
    return QPageLayout(QPageSize(inches ? QPageSize::Letter : QPageSize::A4), QPageLayout::Portrait,
                       QMarginsF(12.7, 12.7, 12.7, 12.7), QPageLayout::Millimeter);
}

}  // namespace quendar
