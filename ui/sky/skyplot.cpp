#include "sky/skyplot.h"

#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

#include "model/compass.h"

namespace quendar {

namespace {

// The altitudes shown: the whole sky above the horizon and 40 degrees below,
// where the Moon's curve is clipped.
constexpr long double top_altitude = 90, bottom_altitude = -40;
constexpr qreal left_margin = 40, right_margin = 12, top_margin = 10, bottom_margin = 34;
// The strip of the dark hours, just below the plot.
constexpr qreal dark_strip = 6;

const QColor moon_color(255, 226, 122);
const QColor sun_color(255, 150, 40);
const QColor dark_color(150, 120, 255);
const QColor horizon_color(230, 230, 230);
const QString dark_label = QStringLiteral("ohne Mond");

}  // namespace

QColor band_color(SkyBand band) {
    switch (band) {
    case SkyBand::Day: return {150, 200, 240};
    case SkyBand::Civil: return {95, 140, 200};
    case SkyBand::Nautical: return {55, 85, 150};
    case SkyBand::Astronomical: return {30, 45, 95};
    case SkyBand::Night: return {10, 16, 42};
    }
    return Qt::black;
}

SkyPlot::SkyPlot(QWidget* parent) : QWidget(parent) {
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    setMinimumSize(minimumSizeHint());
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void SkyPlot::set_sky(const DaySky* sky) {
    if (sky) sky_ = *sky;
    else sky_.reset();
    const int last = sky_ ? static_cast<int>(sky_->samples.size()) - 1 : 0;
    cursor_ = std::clamp(cursor_, 0, std::max(0, last));
    rebuild();
    update();
}

void SkyPlot::set_cursor(int index) {
    if (!sky_ || sky_->samples.empty()) return;
    index = std::clamp(index, 0, static_cast<int>(sky_->samples.size()) - 1);
    if (index == cursor_) return;
    cursor_ = index;
    update();
    emit cursor_moved(cursor_);
}

qreal SkyPlot::x_of(int index) const {
    const int count = sky_ ? static_cast<int>(sky_->samples.size()) : 2;
    return area_.left() + area_.width() * index / std::max(1, count - 1);
}

qreal SkyPlot::y_of(long double altitude) const {
    const long double clipped = std::clamp(altitude, bottom_altitude, top_altitude);
    return area_.top() + area_.height() * static_cast<qreal>((top_altitude - clipped) / (top_altitude - bottom_altitude));
}

int SkyPlot::index_at(qreal x) const {
    if (!sky_ || sky_->samples.size() < 2 || area_.width() <= 0) return 0;
    const int count = static_cast<int>(sky_->samples.size());
    return std::clamp(static_cast<int>(std::lround((x - area_.left()) / area_.width() * (count - 1))), 0, count - 1);
}

void SkyPlot::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    rebuild();
}

void SkyPlot::rebuild() {
    // Whole pixels for the plot's edges, so that the bands and the horizon
    // stay crisp at every scale.
    area_ = QRectF(left_margin, top_margin, std::max<qreal>(1, std::floor(width() - left_margin - right_margin)),
                   std::max<qreal>(1, std::floor(height() - top_margin - bottom_margin)));
    bands_.clear();
    moon_path_ = QPainterPath();
    sun_path_ = QPainterPath();
    labels_.clear();
    ticks_.clear();
    dark_.clear();
    dark_labels_.clear();
    altitude_ticks_.clear();
    for (int altitude = -30; altitude <= 90; altitude += 30)
        altitude_ticks_.emplace_back(std::round(y_of(altitude)) + 0.5, QString::number(altitude) + QStringLiteral("°"));
    if (!sky_ || sky_->samples.size() < 2) return;
    const DaySky& sky = *sky_;
    const int count = static_cast<int>(sky.samples.size());

    // The bands: runs of minutes in one band, each minute's band by the Sun's
    // true altitude, the boundaries half a minute either side.
    SkyBand band = sky_band(sky.samples.front().sun_true_altitude);
    qreal from = area_.left();
    for (int i = 1; i < count; ++i) {
        const SkyBand next = sky_band(sky.samples[static_cast<std::size_t>(i)].sun_true_altitude);
        if (next == band) continue;
        const qreal boundary = std::round((x_of(i - 1) + x_of(i)) / 2);
        bands_.push_back({band, from, boundary});
        band = next;
        from = boundary;
    }
    bands_.push_back({band, from, area_.right()});

    // The curves run on below the plot, where the clip cuts them off.
    const auto y_unclipped = [this](long double altitude) {
        return area_.top() + area_.height() * static_cast<qreal>((top_altitude - altitude) / (top_altitude - bottom_altitude));
    };
    for (int i = 0; i < count; ++i) {
        const SkySample& sample = sky.samples[static_cast<std::size_t>(i)];
        const QPointF moon(x_of(i), y_unclipped(sample.moon_altitude));
        const QPointF sun(x_of(i), y_unclipped(sample.sun_altitude));
        if (i == 0) {
            moon_path_.moveTo(moon);
            sun_path_.moveTo(sun);
        } else {
            moon_path_.lineTo(moon);
            sun_path_.lineTo(sun);
        }
    }

    const auto index_of = [&](TDateTime tt) {
        return std::clamp(static_cast<int>(std::lround((tt - sky.from_tt) * 1440)), 0, count - 1);
    };
    const QFontMetricsF strip_metrics(font());
    for (const SkySpan& span : sky.dark) {
        const qreal from_x = x_of(index_of(span.from)), to_x = x_of(index_of(span.to));
        dark_.emplace_back(from_x, to_x);
        // Named where it has room, just above the strip.
        const qreal text_width = strip_metrics.horizontalAdvance(dark_label) + 8;
        if (to_x - from_x >= text_width)
            dark_labels_.emplace_back((from_x + to_x - text_width) / 2, area_.bottom() - strip_metrics.height() - 2,
                                      text_width, strip_metrics.height() + 2);
    }

    // The marks on the curve: time (not from the untimed years on) and
    // direction, "16:03 NO, 47°"; above the curve, inside the plot.
    const QFontMetricsF metrics(font());
    for (const MoonMark& mark : sky.moon) {
        const int i = index_of(mark.tt);
        const QPointF point(x_of(i), y_of(mark.altitude));
        QString head;
        switch (mark.kind) {
        case MoonMark::Kind::Rise: head = QStringLiteral("Aufgang"); break;
        case MoonMark::Kind::Set: head = QStringLiteral("Untergang"); break;
        case MoonMark::Kind::Culmination: head = QStringLiteral("Höchster Stand"); break;
        }
        if (sky.timed) head += QLatin1Char(' ') + sky.local(mark.tt).toString(QStringLiteral("HH:mm"));
        const QString text = head + QLatin1Char('\n') + compass_direction(mark.azimuth);
        const QRectF bounds = metrics.boundingRect(QRectF(0, 0, 400, 100), Qt::AlignLeft, text).adjusted(-3, -2, 3, 2);
        QRectF box(point.x() - bounds.width() / 2, point.y() - bounds.height() - 8, bounds.width(), bounds.height());
        if (box.top() < area_.top()) box.moveTop(point.y() + 8);
        if (box.left() < area_.left()) box.moveLeft(area_.left() + 2);
        if (box.right() > area_.right()) box.moveRight(area_.right() - 2);
        if (box.bottom() > area_.bottom()) box.moveBottom(area_.bottom() - 2);
        labels_.push_back({point, box, text});
    }

    // The hours of the clock: a tick every hour, labelled every hour where
    // there is room, else every second or third.
    const qint64 seconds = sky.start.secsTo(sky.end);
    const qreal per_hour = area_.width() * 3600 / std::max<qint64>(1, seconds);
    const int every = per_hour >= 30 ? 1 : per_hour >= 16 ? 2 : 3;
    QDateTime hour = sky.start;
    hour.setTime(QTime(hour.time().hour(), 0));
    for (; hour <= sky.end; hour = hour.addSecs(3600)) {
        if (hour < sky.start) continue;
        const qreal x = std::round(area_.left() + area_.width() * sky.start.secsTo(hour) / std::max<qint64>(1, seconds)) + 0.5;
        const int h = hour.time().hour();
        ticks_.push_back({x, h % every == 0 ? QString::number(h) : QString()});
    }
}

void SkyPlot::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().window());
    painter.fillRect(area_, band_color(SkyBand::Night));
    for (const Band& band : bands_)
        painter.fillRect(QRectF(band.left, area_.top(), band.right - band.left, area_.height()), band_color(band.band));

    // The altitudes' grid and the horizon.
    painter.setPen(QPen(QColor(255, 255, 255, 50), 0));
    for (const auto& [y, text] : altitude_ticks_) {
        if (text != QStringLiteral("0°")) painter.drawLine(QPointF(area_.left(), y), QPointF(area_.right(), y));
    }
    painter.setPen(palette().windowText().color());
    for (const auto& [y, text] : altitude_ticks_)
        painter.drawText(QRectF(0, y - 10, left_margin - 5, 20), Qt::AlignRight | Qt::AlignVCenter, text);
    const qreal horizon = std::round(y_of(0)) + 0.5;
    painter.setPen(QPen(horizon_color, 1));
    painter.drawLine(QPointF(area_.left(), horizon), QPointF(area_.right(), horizon));

    // The dark hours without the Moon, along the axis.
    for (const auto& [from, to] : dark_)
        painter.fillRect(QRectF(from, area_.bottom() + 1, to - from, dark_strip), dark_color);

    painter.setPen(dark_color.lighter(130));
    for (const QRectF& box : dark_labels_) painter.drawText(box, Qt::AlignCenter, dark_label);

    // The hours of the clock.
    painter.setPen(palette().windowText().color());
    for (const Tick& tick : ticks_) {
        const qreal top = area_.bottom() + 1 + dark_strip;
        painter.drawLine(QPointF(tick.x, top), QPointF(tick.x, top + 4));
        if (!tick.text.isEmpty())
            painter.drawText(QRectF(tick.x - 20, top + 4, 40, 18), Qt::AlignHCenter | Qt::AlignTop, tick.text);
    }

    painter.setRenderHint(QPainter::Antialiasing);
    painter.save();
    painter.setClipRect(area_);
    painter.setPen(QPen(sun_color, 1.2));
    painter.drawPath(sun_path_);
    painter.setPen(QPen(moon_color, 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPath(moon_path_);

    for (const Label& label : labels_) {
        painter.setPen(QPen(Qt::white, 1.5));
        painter.setBrush(moon_color);
        painter.drawEllipse(label.point, 4, 4);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0, 0, 0, 150));
        painter.drawRoundedRect(label.box, 3, 3);
        painter.setPen(Qt::white);
        painter.drawText(label.box, Qt::AlignCenter, label.text);
    }

    // The cursor.
    if (sky_ && !sky_->samples.empty()) {
        const qreal x = std::round(x_of(cursor_)) + 0.5;
        painter.setPen(QPen(QColor(255, 255, 255, 170), 1, Qt::DashLine));
        painter.drawLine(QPointF(x, area_.top()), QPointF(x, area_.bottom()));
        const SkySample& sample = sky_->samples[static_cast<std::size_t>(cursor_)];
        painter.setPen(QPen(Qt::black, 1));
        painter.setBrush(Qt::white);
        painter.drawEllipse(QPointF(x_of(cursor_), y_of(sample.moon_altitude)), 3.5, 3.5);
    }
    painter.restore();

    if (hasFocus()) {
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.setPen(QPen(palette().highlight().color(), 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(area_.adjusted(-1, -1, 1, 1));
    }
}

void SkyPlot::keyPressEvent(QKeyEvent* event) {
    if (!sky_ || sky_->samples.empty()) {
        QWidget::keyPressEvent(event);
        return;
    }
    const int step = event->modifiers() & Qt::ShiftModifier ? 1 : 10;
    switch (event->key()) {
    case Qt::Key_Left: set_cursor(cursor_ - step); break;
    case Qt::Key_Right: set_cursor(cursor_ + step); break;
    case Qt::Key_Home: set_cursor(0); break;
    case Qt::Key_End: set_cursor(static_cast<int>(sky_->samples.size()) - 1); break;
    default: QWidget::keyPressEvent(event); return;
    }
    event->accept();
    emit cursor_keyed(cursor_);
}

void SkyPlot::mouseMoveEvent(QMouseEvent* event) {
    if (area_.adjusted(0, 0, 0, dark_strip).contains(event->position())) set_cursor(index_at(event->position().x()));
    QWidget::mouseMoveEvent(event);
}

void SkyPlot::mousePressEvent(QMouseEvent* event) {
    setFocus(Qt::MouseFocusReason);
    if (area_.contains(event->position())) set_cursor(index_at(event->position().x()));
    QWidget::mousePressEvent(event);
}

}  // namespace quendar
