#include "input/mousenavigation.h"

#include <QEvent>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPushButton>
#include <QWheelEvent>

#include "model/civiltime.h"
#include "picker/datepicker.h"
#include "sheet/monthsheet.h"

namespace quendar {

namespace {

constexpr int notch = 120;  // QWheelEvent::angleDelta of one wheel notch

}  // namespace

SheetNavigation::SheetNavigation(QWidget* sheet, DatePicker* picker, std::function<void()> before_wheel_step)
    : QObject(sheet), sheet_(sheet), picker_(picker), before_wheel_step_(std::move(before_wheel_step)) {
    sheet->installEventFilter(this);
}

bool SheetNavigation::eventFilter(QObject* watched, QEvent* event) {
    if (watched != sheet_) return false;
    switch (event->type()) {
    case QEvent::Wheel:
        turn(*static_cast<QWheelEvent*>(event));
        return true;
    case QEvent::MouseButtonPress: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton) pressed_cell_ = cell_at(mouse->position().toPoint());
        return false;
    }
    case QEvent::MouseButtonRelease: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton) {
            const int cell = cell_at(mouse->position().toPoint());
            if (cell >= 0 && cell == pressed_cell_) pick_day(cell);
            pressed_cell_ = -1;
        }
        return false;
    }
    default:
        return false;
    }
}

void SheetNavigation::turn(const QWheelEvent& event) {
    if (event.phase() == Qt::ScrollMomentum) return;
    if (event.phase() == Qt::ScrollBegin) unstepped_ = 0;
    const int delta = event.angleDelta().y();
    if ((delta > 0 && unstepped_ < 0) || (delta < 0 && unstepped_ > 0)) unstepped_ = 0;
    unstepped_ += delta;
    const int notches = unstepped_ / notch;
    unstepped_ -= notches * notch;
    if (notches == 0) return;
    if (before_wheel_step_) before_wheel_step_();
    picker_->step_months(-notches);  // rolled back, towards the user: later
}

int SheetNavigation::cell_at(QPoint point) const { return SheetGeometry(sheet_->size()).cell_at(point); }

void SheetNavigation::pick_day(int cell) {
    const QDate shown = picker_->date();
    const int day = MonthGrid(shown).day_at(cell);
    if (day == 0) return;
    const QDate date(shown.year(), shown.month(), day);
    if (date >= picker_->minimumDate() && date <= picker_->maximumDate()) picker_->setDate(date);
}

QPushButton* new_today_button(QWidget* panel) {
    auto* button = new QPushButton(QStringLiteral("&Heute"), panel);
    button->setObjectName(QStringLiteral("button1"));
    button->setFlat(true);
    button->setFocusPolicy(Qt::NoFocus);
    button->setToolTip(QStringLiteral("Zum heutigen Datum (Alt+H)"));
    const int text_width = QFontMetrics(button->font()).horizontalAdvance(QStringLiteral("Heute"));
    button->setGeometry(321, 8, text_width + 16, 24);
    return button;
}

void wire_navigation(QWidget* sheet, DatePicker* picker, QAbstractButton* today,
                     std::function<void()> before_wheel_step) {
    new SheetNavigation(sheet, picker, std::move(before_wheel_step));
    QObject::connect(today, &QAbstractButton::clicked, picker, [picker] { picker->setDate(to_qdate(Date())); });
}

}  // namespace quendar
