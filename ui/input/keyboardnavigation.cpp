#include "input/keyboardnavigation.h"

#include <QEvent>
#include <QKeyEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <algorithm>

#include "picker/datepicker.h"
#include "sheet/phaseline.h"
#include "accessibility/sheetaccessible.h"

namespace quendar {

std::optional<QDate> sheet_key_target(QDate date, int key, Qt::KeyboardModifiers modifiers, QDate first,
                                      QDate last) {
    // The keypad's arrows, Home, End and Enter are the same keys.
    modifiers &= ~Qt::KeypadModifier;
    const auto within = [&](QDate d) { return std::clamp(d, first, last); };
    if (modifiers == Qt::ControlModifier) {
        if (key == Qt::Key_PageUp) return months_later(date, -12, first, last);
        if (key == Qt::Key_PageDown) return months_later(date, 12, first, last);
        return std::nullopt;
    }
    if (modifiers != Qt::NoModifier) return std::nullopt;
    switch (key) {
    case Qt::Key_Left: return within(date.addDays(-1));
    case Qt::Key_Right: return within(date.addDays(1));
    case Qt::Key_Up: return within(date.addDays(-7));
    case Qt::Key_Down: return within(date.addDays(7));
    case Qt::Key_Home: return within(QDate(date.year(), date.month(), 1));
    case Qt::Key_End: return within(QDate(date.year(), date.month(), date.daysInMonth()));
    case Qt::Key_PageUp: return months_later(date, -1, first, last);
    case Qt::Key_PageDown: return months_later(date, 1, first, last);
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space: return date;
    default: return std::nullopt;
    }
}

SheetKeys::SheetKeys(QWidget* sheet, DatePicker* picker) : QObject(sheet), sheet_(sheet), picker_(picker) {
    // Tab reaches the sheet; a click keeps the focus where it is (in the
    // picker, where the user may go on typing), as the clicks on days did
    // before the sheet took the focus.
    sheet->setFocusPolicy(Qt::TabFocus);
    sheet->installEventFilter(this);
}

std::optional<QDate> SheetKeys::target(const QKeyEvent& key) const {
    return sheet_key_target(picker_->date(), key.key(), key.modifiers(), picker_->minimumDate(),
                            picker_->maximumDate());
}

bool SheetKeys::eventFilter(QObject* watched, QEvent* event) {
    if (watched != sheet_) return false;
    switch (event->type()) {
    case QEvent::ShortcutOverride:
        // The sheet's keys come to the sheet before any shortcut of the
        // window claims them (as the picker's do); Alt+H is none of them.
        if (target(*static_cast<QKeyEvent*>(event))) {
            event->accept();
            return true;
        }
        return false;
    case QEvent::KeyPress: {
        const std::optional<QDate> to = target(*static_cast<QKeyEvent*>(event));
        if (!to) return false;
        if (*to != picker_->date()) picker_->setDate(*to);
        return true;
    }
    case QEvent::FocusIn: {
        // Qt names the sheet (the list) as focused right after this event;
        // the picked day follows it, so that a screen reader reads the day.
        QPointer<QWidget> sheet = sheet_;
        QTimer::singleShot(0, sheet_, [sheet] {
            if (sheet && sheet->hasFocus()) sheet_day_focused(sheet);
        });
        return false;
    }
    default:
        return false;
    }
}

void chain_tab_order(DatePicker* picker, QWidget* sheet, PhaseLine* line) {
    QWidget::setTabOrder(picker, sheet);
    QWidget* previous = sheet;
    for (PhaseEntry* entry : line->entries()) {
        QWidget::setTabOrder(previous, entry);
        previous = entry;
    }
}

}  // namespace quendar
