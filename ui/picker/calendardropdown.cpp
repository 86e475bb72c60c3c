#include "picker/calendardropdown.h"

#include <QCalendarWidget>
#include <QEvent>
#include <QScreen>
#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>

namespace quendar {

namespace {

// Weeks from Sunday to Saturday, as on the sheet, whatever the locale says.
// (QCalendarWidget goes back to the locale's first day when its locale
// changes.)
class SundayCalendar : public QCalendarWidget {
public:
    explicit SundayCalendar(QWidget* parent) : QCalendarWidget(parent) { setFirstDayOfWeek(Qt::Sunday); }

protected:
    bool event(QEvent* event) override {
        const bool handled = QCalendarWidget::event(event);
        if (event->type() == QEvent::LocaleChange) setFirstDayOfWeek(Qt::Sunday);
        return handled;
    }
};

}  // namespace

CalendarDropDown::CalendarDropDown(QWidget* picker) : QObject(picker), picker_(picker) {}

void CalendarDropDown::set_range(QDate first, QDate last) {
    first_ = first;
    last_ = last;
    if (calendar_) calendar_->setDateRange(first, last);
}

QWidget* CalendarDropDown::open_window() const { return popup_ && popup_->isVisible() ? popup_ : nullptr; }

void CalendarDropDown::make() {
    popup_ = new QWidget(picker_, Qt::Popup);
    popup_->setObjectName(QStringLiteral("picker_calendar"));
    popup_->setAccessibleName(QStringLiteral("Kalender"));
    popup_->setAttribute(Qt::WA_WindowPropagation);  // the picker's font and palette
    auto* layout = new QVBoxLayout(popup_);
    layout->setContentsMargins(0, 0, 0, 0);
    calendar_ = new SundayCalendar(popup_);
    calendar_->setDateRange(first_, last_);
    layout->addWidget(calendar_);
    const auto pick = [this](QDate date) {
        popup_->hide();
        emit picked(date);
    };
    connect(calendar_, &QCalendarWidget::activated, this, pick);
    connect(calendar_, &QCalendarWidget::clicked, this, pick);
}

void CalendarDropDown::show(QDate date) {
    if (!popup_) make();
    calendar_->setSelectedDate(date);
    popup_->adjustSize();
    const QRect screen = picker_->screen()->availableGeometry();
    QPoint at = picker_->mapToGlobal(picker_->rect().bottomLeft());
    if (at.y() + popup_->height() > screen.bottom())
        at.setY(picker_->mapToGlobal(QPoint(0, 0)).y() - popup_->height());
    at.setX(std::clamp(at.x(), screen.left(), std::max(screen.left(), screen.right() - popup_->width())));
    popup_->move(at);
    popup_->show();
    calendar_->setFocus(Qt::PopupFocusReason);
}

}  // namespace quendar
