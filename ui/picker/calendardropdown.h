// The date picker's drop-down calendar: a popup window with a month calendar
// (QCalendarWidget) whose weeks start on Sunday, like the sheet's, below the
// picker and aligned with its left edge, or above it where the screen ends.
// The popup is the picker's child, named "picker_calendar", so that screen
// readers can find it under the picker (pickeraccessible.h).
#pragma once

#include <QDate>
#include <QObject>

class QCalendarWidget;
class QWidget;

namespace quendar {

class CalendarDropDown : public QObject {
    Q_OBJECT
public:
    explicit CalendarDropDown(QWidget* picker);

    void set_range(QDate first, QDate last);
    // Drops the calendar down with date selected, and gives it the focus.
    void show(QDate date);
    // The popup window while it is open; nullptr otherwise.
    QWidget* open_window() const;

signals:
    // A day clicked or activated (Enter); the calendar has closed.
    void picked(QDate date);

private:
    void make();

    QWidget* picker_;
    QWidget* popup_ = nullptr;  // made when first dropped down
    QCalendarWidget* calendar_ = nullptr;
    QDate first_{1752, 9, 14};
    QDate last_{9999, 12, 31};
};

}  // namespace quendar
