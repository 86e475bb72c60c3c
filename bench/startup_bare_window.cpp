// A bare Qt window of Quendar's size with a painted area and a date field,
// the reference for Quendar's start.  See startup.h.
#include <QApplication>
#include <QDateEdit>
#include <QPainter>
#include <QWidget>

#include "startup.h"

namespace {

class PaintedArea : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), Qt::black); }
};

}  // namespace

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    QWidget window;
    window.setFixedSize(865, 622);
    auto* area = new PaintedArea(&window);
    area->setGeometry(0, 0, 865, 581);
    auto* date = new QDateEdit(QDate::currentDate(), &window);
    date->setCalendarPopup(true);
    date->setGeometry(184, 589, 129, 24);
    new QuitWhenIdle(area);
    window.show();
    return QApplication::exec();
}
