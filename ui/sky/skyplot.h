// The plot of the day's sky: from 12:00 to 12:00 of the next day on the
// place's clock, the Moon's apparent altitude as a curve and the Sun's as a
// thin one, over the sky's background in the Sun's bands (day, civil,
// nautical and astronomical twilight, night), with the horizon, moonrise,
// moonset and the upper culmination marked on the curve with their time and
// direction, the dark hours without the Moon along the axis and the hours of
// the clock below it.  A cursor (the pointer, or Left/Right by 10 minutes,
// with Shift by one, Home/End) picks a minute.
//
// Everything it draws is built when the sky or the size is set; paintEvent
// only paints it.
#pragma once

#include <QPainterPath>
#include <QString>
#include <QWidget>

#include <optional>
#include <vector>

#include "model/daysky.h"

namespace quendar {

class SkyPlot : public QWidget {
    Q_OBJECT
public:
    explicit SkyPlot(QWidget* parent = nullptr);

    // The day to show (a copy is kept), or none: an empty plot.  The cursor
    // keeps its minute, within the new day.
    void set_sky(const DaySky* sky);
    const DaySky* sky() const { return sky_ ? &*sky_ : nullptr; }

    // The cursor's minute since the window's start (an index of samples).
    int cursor() const { return cursor_; }
    void set_cursor(int index);

    // What is drawn, in the widget's coordinates, for tests and the
    // accessibility: the plot's area, where a minute and an altitude lie,
    // and the bands of the background from left to right.
    struct Band {
        SkyBand band;
        qreal left, right;
    };
    QRectF plot_rect() const { return area_; }
    qreal x_of(int index) const;
    qreal y_of(long double altitude) const;
    int index_at(qreal x) const;
    const std::vector<Band>& bands() const { return bands_; }
    const QPainterPath& moon_path() const { return moon_path_; }

    QSize sizeHint() const override { return {760, 340}; }
    QSize minimumSizeHint() const override { return {360, 200}; }

signals:
    void cursor_moved(int index);
    // The cursor moved by a key (after cursor_moved): what a reader is told.
    void cursor_keyed(int index);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void rebuild();

    struct Label {
        QPointF point;   // on the curve
        QRectF box;      // of the text
        QString text;
    };
    struct Tick {
        qreal x;
        QString text;  // empty: a tick without a label
    };

    std::optional<DaySky> sky_;
    int cursor_ = 0;
    QRectF area_;
    std::vector<Band> bands_;
    QPainterPath moon_path_, sun_path_;
    std::vector<Label> labels_;
    std::vector<Tick> ticks_;
    std::vector<std::pair<qreal, qreal>> dark_;  // from x to x
    std::vector<QRectF> dark_labels_;            // where the strip is named
    std::vector<std::pair<qreal, QString>> altitude_ticks_;  // y and text
};

// The background colour of a band.
QColor band_color(SkyBand band);

}  // namespace quendar
