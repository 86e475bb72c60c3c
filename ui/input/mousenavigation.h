// Month navigation with the mouse: the wheel and clicks on the month sheet,
// and the panel's "Heute" button.  All of them change the date through the
// date picker alone, which stays the window's one state.
#pragma once

#include <QObject>
#include <QPoint>

#include <functional>

class QAbstractButton;
class QPushButton;
class QWheelEvent;
class QWidget;

namespace quendar {

class DatePicker;

// Watches the widget that shows the sheet of the picker's month:
// - the wheel steps one month per notch (120 eighths of a degree), rolled
//   towards the user for the next month, as QCalendarWidget does.  Smaller
//   turns (touchpads, high-resolution wheels) add up to a notch; a turn the
//   other way starts over, and the kinetic scrolling that goes on after the
//   fingers leave a touchpad is ignored;
// - a click (press and release in the same cell) on a day picks that day;
//   cells without a day, and days outside the picker's range, do nothing.
//
// A burst of wheel steps (a fast spin, a flick) would compute every month it
// passes; before each wheel step, before_wheel_step is called so that the
// window can put off computing the month until the burst's queued events are
// handled, and draw only the month the burst ends on.
class SheetNavigation : public QObject {
    Q_OBJECT
public:
    SheetNavigation(QWidget* sheet, DatePicker* picker, std::function<void()> before_wheel_step = {});

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void turn(const QWheelEvent& event);
    int cell_at(QPoint point) const;
    void pick_day(int cell);

    QWidget* sheet_;
    DatePicker* picker_;
    std::function<void()> before_wheel_step_;
    int unstepped_ = 0;  // wheel turn not yet stepped, in eighths of a degree
    int pressed_cell_ = -1;
};

// The "Heute" button of the panel: flat, at (321, 8), 24 high and just wide
// enough for its text in the panel's font; it takes no focus, and Alt+H
// presses it.
QPushButton* new_today_button(QWidget* panel);

// Wires the sheet's mouse and the "Heute" button to the picker.
void wire_navigation(QWidget* sheet, DatePicker* picker, QAbstractButton* today,
                     std::function<void()> before_wheel_step = {});

}  // namespace quendar
