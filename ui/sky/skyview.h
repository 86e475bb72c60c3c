// "Am Himmel": the picked day's sky at the place, in a window of its own
// beside the main window, not modal.  It follows the picked day while it is
// open (it observes the day's sky model, which follows the month model) and
// is remembered neither open nor placed; Escape closes it.
//
// In the middle the plot of the night (skyplot.h), below it the cursor's
// line with the Moon's picture as it stands in the sky at the cursor's
// instant (the day's picture of the sheet, turned so that its lit side faces
// where the bright limb's angle from the zenith says, zenith up), and the
// day's facts as text.  Without a place it says that it needs one and offers
// "Ort wählen…", which it asks for by a signal: the view knows no window.
#pragma once

#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QWidget>

#include "model/daysky.h"
#include "sky/skyplot.h"

namespace quendar {

// The Moon's picture, turned: drawn into an image when set, painted as it is.
class MoonPicture : public QWidget {
    Q_OBJECT
public:
    explicit MoonPicture(QWidget* parent = nullptr);
    // Picture `picture` of the picture sheets (phase_pictures.h), turned
    // clockwise on the screen by turn degrees, on background.
    void set_picture(int picture, qreal turn, const QColor& background);
    void clear();
    qreal turn() const { return turn_; }
    QSize sizeHint() const override { return {88, 88}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void render();

    QImage sheet_;  // the 2x picture sheet, loaded when first needed
    QImage image_;  // what is painted
    int picture_ = -1;
    qreal turn_ = 0;
    QColor background_;
};

class SkyView : public QWidget {
    Q_OBJECT
public:
    // A window of its own (parent is the main window, which it stays beside).
    SkyView(DaySkyModel* model, QWidget* parent = nullptr);

    // Shows the window beside `beside` (right of it where the screen has
    // room, else left of it) and gives it the focus; raises it when open.
    void open_beside(QWidget* beside);

    SkyPlot* plot() const { return plot_; }
    QLabel* cursor_label() const { return cursor_; }
    QLabel* facts_label() const { return facts_; }
    QLabel* title_label() const { return title_; }
    QPushButton* choose_button() const { return choose_; }
    MoonPicture* picture() const { return picture_; }
    // Whether the view shows the offer to choose a place.
    bool offers_place() const;

signals:
    // "Ort wählen…": the window opens its dialog.
    void choose_place_requested();
    // A failure to report (the window's report).
    void failed(const QString& message);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void show_sky();
    void show_cursor(int index, bool announce_it);

    DaySkyModel* model_;
    QWidget* sky_page_ = nullptr;
    QWidget* place_page_ = nullptr;
    bool offers_place_ = false;
    QLabel* title_ = nullptr;
    SkyPlot* plot_ = nullptr;
    QLabel* cursor_ = nullptr;
    MoonPicture* picture_ = nullptr;
    QLabel* facts_ = nullptr;
    QLabel* no_place_ = nullptr;
    QPushButton* choose_ = nullptr;
    bool placed_ = false;
    bool cursor_started_ = false;  // the cursor has been put on the first day
};

}  // namespace quendar
