#include "datepicker.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPalette>

#include <algorithm>

namespace quendar {

namespace {

const QColor wrong_color(204, 0, 0);

// The drop-down calendar: weeks from Sunday to Saturday, as on the sheet,
// whatever the locale says.  (QCalendarWidget goes back to the locale's first
// day when its locale changes.)
class SundayCalendar : public QCalendarWidget {
public:
    SundayCalendar() { setFirstDayOfWeek(Qt::Sunday); }

protected:
    bool event(QEvent* event) override {
        const bool handled = QCalendarWidget::event(event);
        if (event->type() == QEvent::LocaleChange) setFirstDayOfWeek(Qt::Sunday);
        return handled;
    }
};

// The key that types a literal: its first visible character ("." of ". ").
QChar key_of(const QString& literal) {
    for (QChar ch : literal)
        if (ch.isPrint() && !ch.isSpace()) return ch;
    return literal.isEmpty() ? QChar() : literal.front();
}

bool is_ascii_digit(QChar ch) { return ch >= QLatin1Char('0') && ch <= QLatin1Char('9'); }

}  // namespace

QDate months_later(QDate date, int months, QDate first, QDate last) {
    const QDate target = date.addMonths(months);  // clamps the day to the month's length
    const auto month_number = [](QDate d) { return d.year() * 12 + d.month(); };
    if (!target.isValid() || month_number(target) < month_number(first) || month_number(target) > month_number(last))
        return date;
    return std::clamp(target, first, last);
}

DatePicker::DatePicker(QWidget* parent) : QDateEdit(parent) {
    setCalendarPopup(true);

    // QDateTimeEdit follows every move of the text cursor and, when the cursor
    // enters another field, replaces a text that is no date with the last
    // date: a day typed before its month (31 over April, then May) would be
    // lost.  The fields are tracked here instead (settle, select_field); only
    // a format this picker cannot read leaves the cursor to QDateTimeEdit.
    // Its private slot is reached by name, as a string connection does.
    if (!disconnect(lineEdit(), SIGNAL(cursorPositionChanged(int, int)), this,
                    SLOT(_q_editorCursorPositionChanged(int, int))))
        qWarning("DatePicker: QDateTimeEdit's cursor tracking is still connected");
    connect(lineEdit(), &QLineEdit::cursorPositionChanged, this, [this](int from, int to) {
        if (!layout()) QMetaObject::invokeMethod(this, "_q_editorCursorPositionChanged", Q_ARG(int, from), Q_ARG(int, to));
    });
    lineEdit()->installEventFilter(this);

    // A date set from outside (the wheel, a click on the sheet, "Heute")
    // rewrites the text; keep the user in their field.
    connect(this, &QDateEdit::dateChanged, this, [this] {
        if (typing_) return;
        refused_.clear();
        select_field(field_);
    });
}

std::optional<DateLayout> DatePicker::layout() const {
    if (locale().zeroDigit() != QStringLiteral("0")) return std::nullopt;
    return DateLayout::of(displayFormat());
}

TypedDate DatePicker::read(int cursor) const {
    return read_typed_date(*layout(), lineEdit()->text(), cursor, minimumDate(), maximumDate());
}

void DatePicker::step_months(int months) {
    set_date_keeping_field(months_later(date(), months, minimumDate(), maximumDate()));
}

void DatePicker::stepBy(int steps) {
    const auto layout = this->layout();
    if (!layout) {
        QDateEdit::stepBy(steps);
        return;
    }
    const int field = read(-1).field_at(lineEdit()->cursorPosition());
    if (field >= 0) field_ = field;
    QDate to = date();
    switch (layout->fields[static_cast<std::size_t>(field_)]) {
    case DateField::Day:
        if (const QDate next = date().addDays(steps); next >= minimumDate() && next <= maximumDate()) to = next;
        break;
    case DateField::Month: to = months_later(date(), steps, minimumDate(), maximumDate()); break;
    case DateField::Year: to = months_later(date(), 12 * steps, minimumDate(), maximumDate()); break;
    }
    set_date_keeping_field(to);
}

QValidator::State DatePicker::validate(QString& input, int& pos) const {
    const auto layout = this->layout();
    if (!layout) return QDateEdit::validate(input, pos);
    const TypedDate reading = read_typed_date(*layout, input, pos, minimumDate(), maximumDate());
    if (reading.state == TypedDate::State::Invalid) return QValidator::Invalid;
    // Every text the field takes passes here first, whoever sets it, so the
    // colour follows the text here.
    show_wrong(reading.state == TypedDate::State::Wrong || (!refused_.isEmpty() && input == refused_));
    return reading.state == TypedDate::State::Complete ? QValidator::Acceptable : QValidator::Intermediate;
}

void DatePicker::fixup(QString& input) const {
    // A text that is no date stays as typed: QDateEdit would clamp the day
    // (31.04. to 30.04.) and so jump to a date nobody typed.
    if (!layout()) QDateEdit::fixup(input);
}

QDateTime DatePicker::dateTimeFromText(const QString& text) const {
    // The reading is more lenient than QDateEdit's ("1.1.2031" for
    // "dd.MM.yyyy"): hand it the date in its own format.
    if (const auto layout = this->layout()) {
        const TypedDate reading = read_typed_date(*layout, text, -1, minimumDate(), maximumDate());
        if (reading.state == TypedDate::State::Complete)
            return QDateEdit::dateTimeFromText(locale().toString(reading.date, displayFormat()));
    }
    return QDateEdit::dateTimeFromText(text);
}

QAbstractSpinBox::StepEnabled DatePicker::stepEnabled() const {
    if (!layout()) return QDateEdit::stepEnabled();
    StepEnabled enabled = StepNone;
    if (date() > minimumDate()) enabled |= StepDownEnabled;
    if (date() < maximumDate()) enabled |= StepUpEnabled;
    return enabled;
}

void DatePicker::keyPressEvent(QKeyEvent* event) {
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    if (event->key() == Qt::Key_PageUp || event->key() == Qt::Key_PageDown) {
        // A month, with Ctrl a year.  (QAbstractSpinBox would step the field
        // under the cursor by ten.)
        if (modifiers == Qt::NoModifier || modifiers == Qt::ControlModifier)
            step_months((event->key() == Qt::Key_PageDown ? 1 : -1) * (modifiers == Qt::NoModifier ? 1 : 12));
        event->accept();
        return;
    }
    const auto layout = this->layout();
    if (!layout) {
        QDateEdit::keyPressEvent(event);
        return;
    }
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Like QAbstractSpinBox, leave a taken Enter to the window too.
        event->setAccepted(!enter());
        return;
    case Qt::Key_Escape:
        if (lineEdit()->text() != textFromDateTime(dateTime())) {
            refused_.clear();
            set_date_keeping_field(date());
            event->accept();
            return;
        }
        break;
    default:
        break;
    }

    const QString text = event->text();
    const bool printable = !text.isEmpty() && text.front().isPrint() && !(modifiers & ~Qt::ShiftModifier);
    const int field = read(-1).field_at(lineEdit()->cursorPosition());
    if (printable && is_ascii_digit(text.front())) {
        type_digit(event, *layout);
    } else if (printable && field >= 0 && field < 2 &&
               text.front() == key_of(layout->literals[static_cast<std::size_t>(field) + 1])) {
        type_separator(event, *layout);
    } else {
        // Everything else as QAbstractSpinBox does it, without QDateTimeEdit's
        // own reading of the keys (its separator and section handling).
        QAbstractSpinBox::keyPressEvent(event);
    }
    settle();
}

void DatePicker::type_digit(QKeyEvent* event, const DateLayout& layout) {
    QLineEdit* edit = lineEdit();
    if (!edit->hasSelectedText()) {
        const int cursor = edit->cursorPosition();
        const TypedDate reading = read(cursor);
        const int field = reading.field_at(cursor);
        if (field >= 0 && reading.finished[static_cast<std::size_t>(field)]) {
            const auto f = static_cast<std::size_t>(field);
            if (cursor == reading.end[f] && field < 2) {
                // Typing on after a finished field goes on in the next one,
                // with its separator if the text stops here ("31" "0").
                if (reading.start[f + 1] >= 0) {
                    select_field(field + 1);
                } else if (cursor == edit->text().size()) {
                    edit->insert(layout.literals[f + 1]);
                }
            } else if (reading.end[f] - reading.start[f] == DateLayout::width(layout.fields[f])) {
                select_field(field);  // a full field takes the digit in place of its own
            }
        }
    }
    typing_ = true;
    QAbstractSpinBox::keyPressEvent(event);
    typing_ = false;

    // A field the digit has finished hands over to the next one.
    const int cursor = edit->cursorPosition();
    const TypedDate reading = read(cursor);
    const int field = reading.field_at(cursor);
    if (!edit->hasSelectedText() && field >= 0 && field < 2) {
        const auto f = static_cast<std::size_t>(field);
        if (reading.finished[f] && cursor == reading.end[f] && reading.start[f + 1] >= 0) select_field(field + 1);
    }
}

void DatePicker::type_separator(QKeyEvent* event, const DateLayout& layout) {
    event->accept();
    QLineEdit* edit = lineEdit();
    const int cursor = edit->cursorPosition();
    const TypedDate reading = read(cursor);
    const int field = reading.field_at(cursor);
    const auto f = static_cast<std::size_t>(field);
    if (reading.start[f + 1] >= 0) {
        select_field(field + 1);  // over the separator to the next field
    } else if (!edit->hasSelectedText() && cursor == edit->text().size()) {
        // The text stops after this field, maybe inside the separator.
        edit->insert(layout.literals[f + 1].mid(cursor - reading.end[f]));
    }
}

bool DatePicker::enter() {
    const TypedDate reading = read(-1);
    if (reading.state == TypedDate::State::Complete) {
        refused_.clear();
        set_date_keeping_field(reading.date);  // also writes the date in the picker's format
        emit editingFinished();
        return true;
    }
    refused_ = lineEdit()->text();
    show_wrong(true);
    QApplication::beep();
    return false;
}

void DatePicker::select_field(int field) {
    if (!layout()) return;
    const TypedDate reading = read(-1);
    field_ = std::clamp(field, 0, 2);
    const auto f = static_cast<std::size_t>(field_);
    if (reading.start[f] < 0) {
        lineEdit()->end(false);
        return;
    }
    lineEdit()->setSelection(reading.start[f], reading.end[f] - reading.start[f]);
}

void DatePicker::set_date_keeping_field(QDate date) {
    setDate(date);  // writes the text anew even when the date stays
    select_field(field_);
}

void DatePicker::settle() {
    if (!layout() || typing_) return;
    const int cursor = lineEdit()->cursorPosition();
    const TypedDate reading = read(cursor);
    if (const int field = reading.field_at(cursor); field >= 0) field_ = field;
    if (lineEdit()->text() != refused_) refused_.clear();
    // A field left while still open ("1" as a month) is finished now.
    if (reading.state == TypedDate::State::Complete && reading.date != date()) {
        set_date_keeping_field(reading.date);
        return;
    }
    show_wrong(reading.state == TypedDate::State::Wrong || !refused_.isEmpty());
}

void DatePicker::show_wrong(bool wrong) const {
    if (wrong == wrong_) return;
    wrong_ = wrong;
    QLineEdit* edit = lineEdit();
    if (wrong) {
        QPalette red = edit->palette();
        red.setColor(QPalette::Text, wrong_color);
        edit->setPalette(red);
        edit->setToolTip(QStringLiteral("Kein gültiges Datum. Möglich sind Daten vom %1 bis zum %2.")
                             .arg(locale().toString(minimumDate(), displayFormat()),
                                  locale().toString(maximumDate(), displayFormat())));
    } else {
        edit->setPalette(QPalette());  // the picker's own again
        edit->setToolTip(QString());
    }
}

void DatePicker::focusInEvent(QFocusEvent* event) {
    QDateEdit::focusInEvent(event);
    // QDateTimeEdit may have selected a field (Tab, first activation): make
    // it a whole one of the text as it is.
    if (layout() && lineEdit()->hasSelectedText())
        select_field(read(-1).field_at(lineEdit()->selectionStart()));
}

void DatePicker::focusOutEvent(QFocusEvent* event) {
    if (layout()) {
        const TypedDate reading = read(-1);
        if (reading.state == TypedDate::State::Complete && reading.date != date()) setDate(reading.date);
        refused_.clear();
    }
    QDateEdit::focusOutEvent(event);  // writes the date: any other text is dropped
}

bool DatePicker::focusNextPrevChild(bool next) {
    if (!layout()) return QDateEdit::focusNextPrevChild(next);
    // Tab and Shift+Tab move between the fields, and out at the ends.
    const TypedDate reading = read(-1);
    QLineEdit* edit = lineEdit();
    const int from = reading.field_at(next || !edit->hasSelectedText() ? edit->cursorPosition() : edit->selectionStart());
    const int to = from + (next ? 1 : -1);
    if (to < 0 || to > 2 || reading.start[static_cast<std::size_t>(to)] < 0)
        return QAbstractSpinBox::focusNextPrevChild(next);
    select_field(to);
    settle();
    return true;
}

void DatePicker::mousePressEvent(QMouseEvent* event) {
    // A press on the picker itself, not its text, is one on the drop-down
    // button.  QDateTimeEdit makes its calendar when it first drops it down;
    // so does this picker.
    if (!sunday_calendar_) {
        sunday_calendar_ = true;
        setCalendarWidget(new SundayCalendar);
    }
    QDateEdit::mousePressEvent(event);
}

bool DatePicker::eventFilter(QObject* watched, QEvent* event) {
    if (watched != lineEdit() || !layout()) return QDateEdit::eventFilter(watched, event);
    // A click (not a drag, which selects by itself) and a double-click select
    // the field under the pointer, so that digits typed replace it.  (A
    // double-click would select a "word", which may be a separator.)
    if (event->type() == QEvent::MouseButtonRelease) {
        if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton && !lineEdit()->hasSelectedText())
            select_field(std::max(0, read(-1).field_at(lineEdit()->cursorPosition())));
        settle();
    } else if (event->type() == QEvent::MouseButtonDblClick) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton) {
            select_field(std::max(0, read(-1).field_at(lineEdit()->cursorPositionAt(mouse->position().toPoint()))));
            settle();
            return true;
        }
    }
    return QDateEdit::eventFilter(watched, event);
}

}  // namespace quendar
