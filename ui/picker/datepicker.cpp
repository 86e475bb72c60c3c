#include "picker/datepicker.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QCalendarWidget>
#include <QClipboard>
#include <QFocusEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPalette>
#include <QScreen>
#include <QStyleOptionComboBox>
#include <QStylePainter>
#include <QToolTip>
#include <QVBoxLayout>
#include <QValidator>
#include <QWheelEvent>

#include <algorithm>

namespace quendar {

namespace {

const QColor wrong_color(204, 0, 0);
const QColor pending_color(0, 64, 160);
constexpr int notch = 120;  // QWheelEvent::angleDelta of one wheel notch

const QString pending_tip = QStringLiteral("Noch nicht übernommen – Enter übernimmt das Datum");

// The drop-down calendar: weeks from Sunday to Saturday, as on the sheet,
// whatever the locale says.  (QCalendarWidget goes back to the locale's first
// day when its locale changes.)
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

// The drop-down calendar's window.
class CalendarPopup : public QWidget {
public:
    explicit CalendarPopup(QWidget* picker) : QWidget(picker, Qt::Popup) {
        setObjectName(QStringLiteral("picker_calendar"));
        setAccessibleName(QStringLiteral("Kalender"));
    }
};

// The popup as screen readers see it: a window whose parent is the picker,
// so that the calendar that has the focus lies in the application's tree.
class PopupAccessible : public QAccessibleWidget {
public:
    explicit PopupAccessible(QWidget* popup) : QAccessibleWidget(popup, QAccessible::Window) {}
    QAccessibleInterface* parent() const override {
        return QAccessible::queryAccessibleInterface(widget()->parentWidget());
    }
};

QAccessibleInterface* picker_accessible(const QString&, QObject* object);

}  // namespace

// What screen readers see: an editable combo box named by its label, whose
// value is the text, and whose description says why a text is not taken
// (its tooltip), or else what the window made the picker's accessible
// description (the shown month with its phases).  While the calendar is
// dropped down, it is the picker's last child.
class PickerAccessible : public QAccessibleWidget {
public:
    explicit PickerAccessible(DatePicker* picker) : QAccessibleWidget(picker, QAccessible::ComboBox) {}

    QString text(QAccessible::Text t) const override {
        const auto* picker = static_cast<const DatePicker*>(widget());
        if (t == QAccessible::Value) return picker->lineEdit()->text();
        if (t == QAccessible::Description && !picker->toolTip().isEmpty()) return picker->toolTip();
        return QAccessibleWidget::text(t);
    }
    int childCount() const override { return QAccessibleWidget::childCount() + (open_popup() ? 1 : 0); }
    QAccessibleInterface* child(int index) const override {
        if (QWidget* popup = open_popup(); popup && index == QAccessibleWidget::childCount())
            return QAccessible::queryAccessibleInterface(popup);
        return QAccessibleWidget::child(index);
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        if (QWidget* popup = open_popup(); popup && child && child->object() == popup)
            return QAccessibleWidget::childCount();
        return QAccessibleWidget::indexOfChild(child);
    }

private:
    QWidget* open_popup() const {
        QWidget* popup = static_cast<const DatePicker*>(widget())->popup_;
        return popup && popup->isVisible() ? popup : nullptr;
    }
};

namespace {

QAccessibleInterface* picker_accessible(const QString&, QObject* object) {
    if (auto* picker = qobject_cast<DatePicker*>(object)) return new PickerAccessible(picker);
    if (auto* widget = qobject_cast<QWidget*>(object);
        widget && widget->objectName() == QStringLiteral("picker_calendar") && qobject_cast<DatePicker*>(widget->parent()))
        return new PopupAccessible(widget);
    return nullptr;
}

bool is_modifier_key(int key) {
    return key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Alt || key == Qt::Key_Meta ||
           key == Qt::Key_AltGr || key == Qt::Key_CapsLock;
}

// A text as a refusal quotes it: on one line, and cut short with "…" where
// it is long (a pasted page).
QString excerpt(const QString& text) {
    constexpr qsizetype most = 40;
    const QString line = text.simplified();
    if (line.size() <= most) return line;
    qsizetype cut = most - 1;
    if (line[cut - 1].isHighSurrogate()) --cut;
    return line.left(cut) + QStringLiteral("…");
}

// The text with every decimal digit (Arabic-Indic, Devanagari, full-width)
// written as an ASCII digit.
QString ascii_digits(QString text) {
    for (QChar& ch : text)
        if (ch.isDigit() && ch.unicode() > 0x7f && ch.digitValue() >= 0)
            ch = QChar(u'0' + ch.digitValue());
    return text;
}

}  // namespace

QDate months_later(QDate date, int months, QDate first, QDate last) {
    const QDate target = date.addMonths(months);  // clamps the day to the month's length
    const auto month_number = [](QDate d) { return d.year() * 12 + d.month(); };
    if (!target.isValid() || month_number(target) < month_number(first) || month_number(target) > month_number(last))
        return date;
    return std::clamp(target, first, last);
}

QString four_digit_year_format(const QString& format) {
    // Quoted text ('...', with '' for a quote) is literal; every run of 'y'
    // outside quotes is a year field.
    QString result;
    bool quoted = false;
    for (qsizetype i = 0; i < format.size();) {
        const QChar ch = format[i];
        if (ch == QLatin1Char('\'')) {
            quoted = !quoted;
            result += ch;
            ++i;
        } else if (!quoted && ch == QLatin1Char('y')) {
            while (i < format.size() && format[i] == QLatin1Char('y')) ++i;
            result += QStringLiteral("yyyy");
        } else {
            result += ch;
            ++i;
        }
    }
    return result;
}

QString picker_display_format(const QLocale& locale) {
    // Qt reads the locales "C" and "POSIX" as QLocale::C.
    if (locale.language() == QLocale::C || locale.name() == QStringLiteral("C") ||
        locale.name() == QStringLiteral("POSIX"))
        return QStringLiteral("dd.MM.yyyy");
    const QString format = four_digit_year_format(locale.dateFormat(QLocale::ShortFormat));
    return DateLayout::of(format, locale) ? format : QStringLiteral("yyyy-MM-dd");
}

// Checks every change of the text against the picker's reading; a date
// pasted or dropped anywhere into the text replaces the whole text.
class DatePicker::Validator : public QValidator {
public:
    explicit Validator(DatePicker* picker) : QValidator(picker), picker_(picker) {}

    State validate(QString& input, int& pos) const override {
        input = ascii_digits(input);
        const DatePicker& p = *picker_;
        QString inserted;
        if (!p.applying_) {
            // What the change inserted: a paste replaces the selection (or
            // goes in at the cursor) and leaves the cursor after itself.
            // Where the text before and after does not show that (a drop
            // elsewhere), the text between what the change left alone at
            // the start and at the end.
            const QString& old = p.last_text_;
            const DateEditState& before = p.before_;
            const qsizetype start = before.selection_start(), end = before.selection_end();
            if (before.text == old && pos >= start && end <= old.size() && input.size() - pos == old.size() - end &&
                QStringView(input).left(start) == QStringView(old).left(start) &&
                QStringView(input).mid(pos) == QStringView(old).mid(end)) {
                inserted = input.mid(start, pos - start);
            } else {
                qsizetype head = 0;
                while (head < old.size() && head < input.size() && old[head] == input[head]) ++head;
                qsizetype tail = 0;
                while (tail < old.size() - head && tail < input.size() - head &&
                       old[old.size() - 1 - tail] == input[input.size() - 1 - tail])
                    ++tail;
                inserted = input.mid(head, input.size() - head - tail);
            }
            if (inserted.size() >= 2 || p.pasting_) {
                if (const auto date = read_whole_date(p.layout_, inserted, p.first_, p.last_)) {
                    const QString typed = inserted.trimmed();
                    input = read_typed_date(p.layout_, typed, -1, p.first_, p.last_).state ==
                                    TypedDate::State::Complete
                                ? typed
                                : p.layout_.text_of(*date);
                    pos = static_cast<int>(input.size());
                }
            }
        }
        const DateLayout& layout = layout_of_text(p.layout_, input, p.first_, p.last_);
        switch (read_typed_date(layout, input, pos, p.first_, p.last_).state) {
        case TypedDate::State::Invalid:
            // A paste (or a drop) that is no date and does not fit: say so,
            // once the line edit has put its text back.
            if (inserted.size() >= 2 || p.pasting_) {
                QMetaObject::invokeMethod(
                    picker_, [picker = picker_, pasted = inserted] { picker->refuse_paste(pasted); },
                    Qt::QueuedConnection);
            }
            return Invalid;
        case TypedDate::State::Complete: return Acceptable;
        default: return Intermediate;
        }
    }

private:
    DatePicker* picker_;
};

DatePicker::DatePicker(QWidget* parent) : QWidget(parent), edit_(new QLineEdit(this)) {
    static const bool accessible = (QAccessible::installFactory(picker_accessible), true);
    Q_UNUSED(accessible);

    setFocusPolicy(Qt::WheelFocus);
    setAttribute(Qt::WA_InputMethodEnabled);
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);

    // The edit field gets its keys from the picker, which has the focus.
    edit_->setObjectName(QStringLiteral("picker_text"));
    edit_->setFrame(false);
    edit_->setFocusProxy(this);
    edit_->setValidator(new Validator(this));
    edit_->installEventFilter(this);
    // The state before each change, for the validator to see what a paste
    // replaced.
    const auto remember = [this] { before_ = edit_state(); };
    connect(edit_, &QLineEdit::cursorPositionChanged, this, remember);
    connect(edit_, &QLineEdit::selectionChanged, this, remember);
    connect(edit_, &QLineEdit::textChanged, this, [this](const QString& text) {
        last_text_ = text;
        before_ = edit_state();
        clear_paste_refusal();
        if (QAccessible::isActive()) {
            QAccessibleValueChangeEvent change(this, text);
            QAccessible::updateAccessibility(&change);
        }
        settle();
    });
    connect(edit_, &QLineEdit::cursorPositionChanged, this, [this] { settle(); });

    update_layout();
    write_date(date_);
}

void DatePicker::setDate(QDate date) {
    if (!date.isValid()) return;
    date = std::clamp(date, first_, last_);
    run_.clear();
    advanced_ = false;
    refused_.clear();
    write_date(date);  // writes the text anew even when the date stays
    // A field is selected where the user works in the picker.  While
    // another widget holds the window's focus (the sheet's keys, Alt+H) the
    // text changes without a selection: Orca 43 reads a new selection of
    // any text, focused or not, and would read the picker's year at every
    // key of the sheet.  The picker selects its field when it takes the
    // focus again.
    if (window()->focusWidget() == this) select(field_);
    take(date);
    update_look();
}

void DatePicker::setDateRange(QDate first, QDate last) {
    if (!first.isValid() || !last.isValid() || last < first) return;
    first_ = first;
    last_ = last;
    if (calendar_) calendar_->setDateRange(first, last);
    setDate(date_);
}

void DatePicker::setDisplayFormat(const QString& format) {
    format_ = format;
    update_layout();
    write_date(date_);
    update_look();
    updateGeometry();
}

void DatePicker::update_layout() {
    if (auto layout = DateLayout::of(format_, locale())) {
        layout_ = *layout;
    } else {
        format_ = QStringLiteral("yyyy-MM-dd");
        layout_ = *DateLayout::of(format_);
    }
}

void DatePicker::step_months(int months) { setDate(months_later(date_, months, first_, last_)); }

void DatePicker::step_field(int steps) {
    const TypedDate reading = read(-1);
    const int field = reading.field_at(edit_->hasSelectedText() ? edit_->selectionStart() : edit_->cursorPosition());
    if (field >= 0) field_ = field;
    QDate to = date_;
    switch (text_layout().fields[static_cast<std::size_t>(field_)]) {
    case DateField::Day:
        if (const QDate next = date_.addDays(steps); next >= first_ && next <= last_) to = next;
        break;
    case DateField::Month: to = months_later(date_, steps, first_, last_); break;
    case DateField::Year: to = months_later(date_, 12 * steps, first_, last_); break;
    }
    setDate(to);
}

void DatePicker::select_field(DateField field) {
    for (int i = 0; i < 3; ++i)
        if (layout_.fields[static_cast<std::size_t>(i)] == field) select(i);
}

const DateLayout& DatePicker::text_layout() const { return layout_of_text(layout_, edit_->text(), first_, last_); }

TypedDate DatePicker::read(int cursor) const {
    return read_typed_date(text_layout(), edit_->text(), cursor, first_, last_);
}

TypedDate DatePicker::read(const DateEditState& state) const {
    return read_typed_date(layout_of_text(layout_, state.text, first_, last_), state.text,
                           state.has_selection() ? -1 : state.cursor, first_, last_);
}

DateEditState DatePicker::edit_state() const {
    DateEditState state{edit_->text(), edit_->cursorPosition(), edit_->cursorPosition()};
    if (edit_->hasSelectedText()) {
        const int start = edit_->selectionStart(), end = edit_->selectionEnd();
        state.anchor = state.cursor == start ? end : start;
    }
    return state;
}

void DatePicker::apply(const DateEditState& state) {
    applying_ = true;
    if (edit_->text() != state.text) edit_->setText(state.text);
    if (state.has_selection()) {
        edit_->setSelection(state.anchor, state.cursor - state.anchor);
    } else {
        edit_->setCursorPosition(state.cursor);
    }
    applying_ = false;
}

void DatePicker::write_date(QDate date) {
    applying_ = true;
    edit_->setText(layout_.text_of(date));
    applying_ = false;
}

void DatePicker::select(int field) {
    field_ = std::clamp(field, 0, 2);
    apply(quendar::select_field(text_layout(), edit_->text(), field_, first_, last_));
}

void DatePicker::take(QDate date) {
    if (date == date_) return;
    date_ = date;
    emit dateChanged(date);
}

void DatePicker::settle() {
    if (applying_) return;
    // A selected field is replaced by the next key, so no field is being
    // typed then.
    const int cursor = edit_->hasSelectedText() ? -1 : edit_->cursorPosition();
    const TypedDate reading = read(cursor);
    if (const int field = reading.field_at(edit_->cursorPosition()); field >= 0) field_ = field;
    if (edit_->text() != refused_) refused_.clear();
    if (reading.state == TypedDate::State::Complete) take(reading.date);
    update_look();
}

void DatePicker::update_look() {
    const QString text = edit_->text();
    const TypedDate now = read(edit_->hasSelectedText() ? -1 : edit_->cursorPosition());
    const TypedDate whole = read(-1);
    Look look = Look::Taken;
    QString tip;
    if (now.state == TypedDate::State::Wrong || (!refused_.isEmpty() && text == refused_)) {
        look = Look::Wrong;
        const TypedDate& why = now.state == TypedDate::State::Wrong ? now : whole;
        switch (why.problem) {
        case TypedDate::Problem::NoSuchDay: tip = QStringLiteral("Den %1 gibt es nicht.").arg(text.trimmed()); break;
        case TypedDate::Problem::ShortYear:
            tip = QStringLiteral("„%1“ ist kein vollständiges Datum: Das Jahr hat vier Ziffern, wie in %2.")
                      .arg(text.trimmed(), layout_.text_of(QDate(2026, 12, 24)));
            break;
        case TypedDate::Problem::OutOfRange:
            tip = QStringLiteral("Möglich sind Daten vom %1 bis zum %2.")
                      .arg(layout_.text_of(first_), layout_.text_of(last_));
            break;
        case TypedDate::Problem::NoSuchField:
            tip = QStringLiteral("„%1“ ist kein gültiges Datum.").arg(text.trimmed());
            break;
        case TypedDate::Problem::None:
            tip = QStringLiteral("„%1“ ist kein vollständiges Datum.").arg(text.trimmed());
            break;
        }
    } else if (whole.state != TypedDate::State::Complete || whole.date != date_) {
        look = Look::Pending;
        tip = pending_tip;
    } else if (!paste_refusal_.isEmpty()) {
        tip = paste_refusal_;
    }
    if (look == look_ && edit_->toolTip() == tip) return;
    look_ = look;
    QPalette palette;  // nothing set: the picker's own
    QFont font;
    if (look != Look::Taken) palette.setColor(QPalette::Text, look == Look::Wrong ? wrong_color : pending_color);
    if (look == Look::Pending) font.setItalic(true);
    edit_->setPalette(palette);
    edit_->setFont(font);
    edit_->setToolTip(tip);
    setToolTip(tip);
}

void DatePicker::refuse_paste(const QString& pasted) {
    const QString example = QStringLiteral("einfügen lässt sich ein ganzes Datum wie %1 oder %2.")
                                .arg(layout_.text_of(QDate(2026, 12, 24)), QStringLiteral("2026-12-24"));
    if (pasted.trimmed().isEmpty()) {
        paste_refusal_ = QStringLiteral("Die Zwischenablage enthält keinen Text; %1").arg(example);
    } else if (is_date_outside(layout_, pasted, first_, last_)) {
        paste_refusal_ = QStringLiteral("„%1“ liegt außerhalb: Möglich sind Daten vom %2 bis zum %3.")
                             .arg(excerpt(pasted), layout_.text_of(first_), layout_.text_of(last_));
    } else {
        paste_refusal_ = QStringLiteral("„%1“ ist kein Datum; %2").arg(excerpt(pasted), example);
    }
    QApplication::beep();
    update_look();
    if (isVisible()) QToolTip::showText(mapToGlobal(rect().bottomLeft()), paste_refusal_, this);
}

void DatePicker::clear_paste_refusal() {
    if (paste_refusal_.isEmpty()) return;
    if (QToolTip::isVisible() && QToolTip::text() == paste_refusal_) QToolTip::hideText();
    paste_refusal_.clear();
    update_look();
}

void DatePicker::type(QKeyEvent* event) {
    const QChar key = ascii_digits(event->text()).front();
    const DateEditState state = edit_state();
    if (run_.isEmpty()) run_over_all_ = state.selection_start() == 0 && state.selection_end() == state.text.size();
    const QString keys = run_ + key;
    const auto wrong = [this](const TypedKey& typed) { return read(typed.state).state == TypedDate::State::Wrong; };
    std::optional<TypedKey> typed = type_key(text_layout(), state, key, advanced_, first_, last_);
    // Keys that no longer fit field by field are a whole date typed since
    // the user last placed the cursor ("31.01.2031" after a click into the
    // month), in the picker's format or as ISO 8601.  Over the whole text,
    // the ISO date wins as soon as the picker's format would make its
    // digits no date ("2026" is no "20.26").
    if (!typed) typed = type_whole_date(layout_, keys, first_, last_);
    if (!typed || (run_over_all_ && wrong(*typed))) {
        std::optional<TypedKey> iso = type_whole_date(iso_layout(), keys, first_, last_);
        if (iso && (!typed || !wrong(*iso))) typed = iso;
    }
    if (!typed) return;  // refused: the text stays
    run_ += key;
    advanced_ = typed->advanced;
    apply(landed(typed->state));
    settle();
}

DateEditState DatePicker::landed(DateEditState state) const {
    // An ISO date typed to its end is written in the picker's format, as a
    // pasted one is.
    if (&layout_of_text(layout_, state.text, first_, last_) == &layout_) return state;
    const TypedDate reading = read(state);
    if (reading.state != TypedDate::State::Complete) return state;
    state.text = layout_.text_of(reading.date);
    state.cursor = state.anchor = static_cast<int>(state.text.size());
    return state;
}

bool DatePicker::enter() {
    const TypedDate reading = read(-1);
    if (reading.state == TypedDate::State::Complete) {
        const int field = field_;
        setDate(reading.date);  // also writes the date in the picker's format
        select(field);
        emit editingFinished();
        return true;
    }
    refused_ = edit_->text();
    update_look();
    QApplication::beep();
    return false;
}

void DatePicker::leave() {
    clear_paste_refusal();
    const TypedDate reading = read(-1);
    if (reading.state == TypedDate::State::Complete) take(reading.date);
    refused_.clear();
    run_.clear();
    advanced_ = false;
    if (edit_->text() != layout_.text_of(date_)) {
        write_date(date_);
        select(field_);
    }
    update_look();
}

void DatePicker::keyPressEvent(QKeyEvent* event) {
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    switch (event->key()) {
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        // A month, with Ctrl a year.
        if (modifiers == Qt::NoModifier || modifiers == Qt::ControlModifier)
            step_months((event->key() == Qt::Key_PageDown ? 1 : -1) * (modifiers == Qt::NoModifier ? 1 : 12));
        event->accept();
        return;
    case Qt::Key_F4:
        show_popup();
        return;
    case Qt::Key_Up:
    case Qt::Key_Down:
        if (modifiers == Qt::AltModifier) {
            if (event->key() == Qt::Key_Down) show_popup();
            return;
        }
        if (modifiers == Qt::NoModifier) {
            step_field(event->key() == Qt::Key_Up ? 1 : -1);
            return;
        }
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // A taken Enter goes on to the window too.
        event->setAccepted(!enter());
        return;
    case Qt::Key_Escape:
        if (edit_->text() != layout_.text_of(date_) || !refused_.isEmpty()) {
            setDate(date_);
            return;
        }
        event->ignore();
        return;
    default:
        break;
    }

    const QString text = event->text();
    if (!text.isEmpty() && text.front().isPrint() && !(modifiers & ~Qt::ShiftModifier)) {
        type(event);
        return;
    }
    if (!is_modifier_key(event->key())) {
        run_.clear();
        advanced_ = false;
    }
    if (event->matches(QKeySequence::Paste)) {
        // Each paste answers for itself: an earlier refusal goes, and an
        // empty clipboard is refused like any other paste that is no date,
        // instead of erasing the selection.
        clear_paste_refusal();
        if (QGuiApplication::clipboard()->text().trimmed().isEmpty()) {
            refuse_paste(QString());
            return;
        }
        pasting_ = true;
    }
    edit_->event(event);  // editing and moving keys, Ctrl+A, Ctrl+V, as a line edit has them
    pasting_ = false;
    settle();
}

void DatePicker::keyReleaseEvent(QKeyEvent* event) { edit_->event(event); }

void DatePicker::inputMethodEvent(QInputMethodEvent* event) {
    run_.clear();
    advanced_ = false;
    edit_->event(event);
}

QVariant DatePicker::inputMethodQuery(Qt::InputMethodQuery query) const { return edit_->inputMethodQuery(query); }

bool DatePicker::event(QEvent* event) {
    switch (event->type()) {
    case QEvent::ShortcutOverride:
        // The line edit claims its editing keys before the window's
        // shortcuts (Ctrl+A, Home, digits), not Alt+H, nor a key the
        // window keeps for itself.
        if (declined_.contains(QKeySequence(static_cast<QKeyEvent*>(event)->keyCombination()))) break;
        edit_->event(event);
        if (event->isAccepted()) return true;
        break;
    case QEvent::HoverEnter:
    case QEvent::HoverMove:
    case QEvent::HoverLeave:
        update();
        break;
    default:
        break;
    }
    return QWidget::event(event);
}

void DatePicker::focusInEvent(QFocusEvent* event) {
    edit_->event(event);
    run_.clear();
    advanced_ = false;
    switch (event->reason()) {
    case Qt::MouseFocusReason:
    case Qt::PopupFocusReason:
    case Qt::ActiveWindowFocusReason: break;  // the click chooses; coming back keeps the text as it was
    case Qt::BacktabFocusReason: select(2); break;
    default: select(event->reason() == Qt::TabFocusReason ? 0 : field_); break;
    }
    update();
}

void DatePicker::focusOutEvent(QFocusEvent* event) {
    // Dropping the calendar down or switching windows does not leave the
    // field: the text stays as it is, taken or not.
    if (event->reason() != Qt::PopupFocusReason && event->reason() != Qt::ActiveWindowFocusReason) leave();
    edit_->event(event);
    update();
}

bool DatePicker::focusNextPrevChild(bool next) {
    // Tab and Shift+Tab move between the fields, and out at the ends.
    const TypedDate reading = read(-1);
    const int from =
        reading.field_at(next || !edit_->hasSelectedText() ? edit_->cursorPosition() : edit_->selectionStart());
    const int to = from + (next ? 1 : -1);
    if (to < 0 || to > 2 || reading.start[static_cast<std::size_t>(to)] < 0) {
        leave();
        return QWidget::focusNextPrevChild(next);
    }
    run_.clear();
    advanced_ = false;
    select(to);
    settle();
    return true;
}

void DatePicker::mousePressEvent(QMouseEvent* event) {
    // The picker shows nothing but its frame and the arrow around the edit
    // field: a press there drops the calendar down.
    if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    arrow_down_ = true;
    update();
    show_popup();
    arrow_down_ = false;
    update();
}

void DatePicker::wheelEvent(QWheelEvent* event) {
    if ((event->angleDelta().y() > 0) != (wheel_ > 0)) wheel_ = 0;
    wheel_ += event->angleDelta().y();
    const int steps = wheel_ / notch;
    wheel_ -= steps * notch;
    if (steps != 0) step_field(steps);
    event->accept();
}

void DatePicker::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LocaleChange) {
        update_layout();
        write_date(date_);
        update_look();
    }
    QWidget::changeEvent(event);
}

bool DatePicker::eventFilter(QObject* watched, QEvent* event) {
    if (watched != edit_) return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        run_.clear();
        advanced_ = false;
        break;
    case QEvent::MouseButtonRelease:
        // A click (not a drag, which selects by itself) selects the field
        // under the pointer, so that digits typed replace it.
        if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton && !edit_->hasSelectedText())
            select(std::max(0, read(-1).field_at(edit_->cursorPosition())));
        settle();
        break;
    case QEvent::MouseButtonDblClick: {
        // So does a double-click, which would select a "word", maybe a
        // separator.
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton) break;
        run_.clear();
        advanced_ = false;
        select(std::max(0, read(-1).field_at(edit_->cursorPositionAt(mouse->position().toPoint()))));
        settle();
        return true;
    }
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void DatePicker::show_popup() {
    if (!popup_) {
        popup_ = new CalendarPopup(this);
        popup_->setAttribute(Qt::WA_WindowPropagation);  // the picker's font and palette
        auto* layout = new QVBoxLayout(popup_);
        layout->setContentsMargins(0, 0, 0, 0);
        calendar_ = new SundayCalendar(popup_);
        calendar_->setDateRange(first_, last_);
        layout->addWidget(calendar_);
        const auto pick = [this](QDate date) {
            popup_->hide();
            setDate(date);
        };
        connect(calendar_, &QCalendarWidget::activated, this, pick);
        connect(calendar_, &QCalendarWidget::clicked, this, pick);
    }
    calendar_->setSelectedDate(date_);
    popup_->adjustSize();
    // Below the picker, aligned with its left edge; above it where the
    // screen ends.
    const QRect screen = this->screen()->availableGeometry();
    QPoint at = mapToGlobal(rect().bottomLeft());
    if (at.y() + popup_->height() > screen.bottom()) at.setY(mapToGlobal(QPoint(0, 0)).y() - popup_->height());
    at.setX(std::clamp(at.x(), screen.left(), std::max(screen.left(), screen.right() - popup_->width())));
    popup_->move(at);
    popup_->show();
    calendar_->setFocus(Qt::PopupFocusReason);
}

void DatePicker::init_combo_option(QStyleOptionComboBox* option) const {
    option->initFrom(this);
    option->editable = true;
    option->frame = true;
    option->subControls = QStyle::SC_ComboBoxFrame | QStyle::SC_ComboBoxEditField | QStyle::SC_ComboBoxArrow;
    option->activeSubControls = QStyle::SC_None;
    if (underMouse()) {
        const QPoint pointer = mapFromGlobal(QCursor::pos());
        if (style()->subControlRect(QStyle::CC_ComboBox, option, QStyle::SC_ComboBoxArrow, this).contains(pointer))
            option->activeSubControls = QStyle::SC_ComboBoxArrow;
    }
    if (arrow_down_) {
        option->state |= QStyle::State_Sunken;
    } else {
        option->state &= ~QStyle::State_Sunken;
    }
}

void DatePicker::paintEvent(QPaintEvent*) {
    QStyleOptionComboBox option;
    init_combo_option(&option);
    QStylePainter painter(this);
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
}

void DatePicker::resizeEvent(QResizeEvent* event) {
    QStyleOptionComboBox option;
    init_combo_option(&option);
    edit_->setGeometry(style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this));
    QWidget::resizeEvent(event);
}

QSize DatePicker::sizeHint() const {
    ensurePolished();
    const QFontMetrics metrics = fontMetrics();
    const QSize text(metrics.horizontalAdvance(layout_.text_of(QDate(2000, 12, 28)) + QLatin1Char(' ')),
                     std::max(metrics.height(), 14));
    QStyleOptionComboBox option;
    init_combo_option(&option);
    return style()->sizeFromContents(QStyle::CT_ComboBox, &option, text, this);
}

QSize DatePicker::minimumSizeHint() const { return sizeHint(); }

}  // namespace quendar
