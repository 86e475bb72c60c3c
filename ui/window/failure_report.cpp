#include "window/failure_report.h"

#include <QApplication>
#include <QEvent>

namespace quendar {

FailureReport::FailureReport(QWidget* window) : QObject(window), window_(window) {
    quiet_.setSingleShot(true);
    quiet_.setInterval(quiet_time);
    connect(&quiet_, &QTimer::timeout, this, &FailureReport::show_pending);
}

void FailureReport::watch(QWidget* input) {
    input->installEventFilter(this);
    for (QWidget* part : input->findChildren<QWidget*>()) part->installEventFilter(this);
}

void FailureReport::report(const QString& message) {
    pending_ = message;
    if (!handling_input_) quiet_.start();
}

bool FailureReport::eventFilter(QObject*, QEvent* event) {
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::Wheel:
    case QEvent::MouseButtonPress:
        // The filter sees the input before it is handled: hold the box until
        // it is, and wait again from there (input_handled).  A key the inner
        // line edit passes on to the picker comes here twice.
        quiet_.stop();
        if (!handling_input_) {
            handling_input_ = true;
            QMetaObject::invokeMethod(this, &FailureReport::input_handled, Qt::QueuedConnection);
        }
        break;
    default:
        break;
    }
    return false;
}

void FailureReport::input_handled() {
    handling_input_ = false;
    if (pending_) quiet_.start();  // the user is still busy: wait again
}

void FailureReport::show_pending() {
    if (!pending_ || !window_->isVisible()) return;
    // The picker's calendar is dropped down: the user is still choosing.
    if (QApplication::activePopupWidget()) {
        quiet_.start();
        return;
    }
    if (!box_) {
        box_ = new QMessageBox(QMessageBox::Critical, QStringLiteral("Quendar"), QString(),
                               QMessageBox::Ok, window_);
        box_->setWindowModality(Qt::NonModal);
        box_->setAttribute(Qt::WA_ShowWithoutActivating);
    }
    box_->setText(*pending_);
    pending_.reset();
    box_->show();
}

}  // namespace quendar
