#include "picker/datepicker.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPalette>
#include <QStyleOptionComboBox>
#include <QStylePainter>
#include <QWheelEvent>

#include <algorithm>

#include "picker/calendardropdown.h"
#include "picker/pastevalidator.h"
#include "picker/pickeraccessible.h"

namespace quendar {

namespace {

const QColor wrong_color(204, 0, 0);
const QColor pending_color(0, 64, 160);
constexpr int notch = 120;  // QWheelEvent::angleDelta of one wheel notch

bool is_modifier_key(int key) {
    return key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Alt || key == Qt::Key_Meta ||
           key == Qt::Key_AltGr || key == Qt::Key_CapsLock;
}

}  // namespace

DatePicker::DatePicker(QWidget* parent)
    : QWidget(parent), edit_(new QLineEdit(this)), validator_(new PasteValidator(edit_)),
      drop_down_(new CalendarDropDown(this)) {
    install_picker_accessibility();

    setFocusPolicy(Qt::WheelFocus);
    setAttribute(Qt::WA_InputMethodEnabled);
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);

    // The edit field gets its keys from the picker, which has the focus.
    edit_->setObjectName(QStringLiteral("picker_text"));
    edit_->setFrame(false);
    edit_->setFocusProxy(this);
    edit_->setValidator(validator_);
    edit_->installEventFilter(this);
    connect(validator_, &PasteValidator::refused, this, &DatePicker::refuse_paste);
    connect(edit_, &QLineEdit::textChanged, this, [this](const QString& text) {
        clear_paste_refusal();
        if (QAccessible::isActive()) {
            QAccessibleValueChangeEvent change(this, text);
            QAccessible::updateAccessibility(&change);
        }
        settle();
    });
    connect(edit_, &QLineEdit::cursorPositionChanged, this, [this] { settle(); });
    connect(drop_down_, &CalendarDropDown::picked, this, &DatePicker::setDate);

    update_layout();
    write_date(date_);
}

void DatePicker::setDate(QDate date) {
    if (!date.isValid()) return;
    date = std::clamp(date, first_, last_);
    typing_.restart();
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
    validator_->set_dates(layout_, first_, last_);
    drop_down_->set_range(first, last);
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
    validator_->set_dates(layout_, first_, last_);
}

QWidget* DatePicker::open_calendar() const { return drop_down_->open_window(); }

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

void DatePicker::apply(const DateEditState& state) {
    const PasteValidator::OwnChange own(validator_);
    if (edit_->text() != state.text) edit_->setText(state.text);
    if (state.has_selection()) {
        edit_->setSelection(state.anchor, state.cursor - state.anchor);
    } else {
        edit_->setCursorPosition(state.cursor);
    }
}

void DatePicker::write_date(QDate date) {
    const PasteValidator::OwnChange own(validator_);
    edit_->setText(layout_.text_of(date));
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
    if (validator_->in_own_change()) return;
    const TypedDate reading = read_edit_state(layout_, edit_state_of(*edit_), first_, last_);
    if (const int field = reading.field_at(edit_->cursorPosition()); field >= 0) field_ = field;
    if (edit_->text() != refused_) refused_.clear();
    if (reading.state == TypedDate::State::Complete) take(reading.date);
    update_look();
}

void DatePicker::update_look() {
    const QString text = edit_->text();
    const TypedDate now = read_edit_state(layout_, edit_state_of(*edit_), first_, last_);
    const TypedDate whole = read(-1);
    Look look = Look::Taken;
    QString tip;
    if (now.state == TypedDate::State::Wrong || (!refused_.isEmpty() && text == refused_)) {
        look = Look::Wrong;
        const TypedDate& why = now.state == TypedDate::State::Wrong ? now : whole;
        tip = wrong_date_tip(layout_, why.problem, text, first_, last_);
    } else if (whole.state != TypedDate::State::Complete || whole.date != date_) {
        look = Look::Pending;
        tip = pending_tip();
    } else {
        tip = paste_refusal_.text();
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
    paste_refusal_.show(this, paste_refusal(layout_, pasted, first_, last_));
    update_look();
}

void DatePicker::clear_paste_refusal() {
    if (paste_refusal_.clear()) update_look();
}

void DatePicker::type(QKeyEvent* event) {
    const QChar key = with_ascii_digits(event->text()).front();
    const std::optional<DateEditState> typed = typing_.type(layout_, edit_state_of(*edit_), key, first_, last_);
    if (!typed) return;  // refused: the text stays
    apply(*typed);
    settle();
}

void DatePicker::paste(QKeyEvent* event) {
    // Each paste answers for itself: an earlier refusal goes, and an empty
    // clipboard is refused like any other paste that is no date, instead of
    // erasing the selection.
    clear_paste_refusal();
    if (QGuiApplication::clipboard()->text().trimmed().isEmpty()) {
        refuse_paste(QString());
        return;
    }
    validator_->set_pasting(true);
    edit_->event(event);
    validator_->set_pasting(false);
    settle();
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
    typing_.restart();
    if (edit_->text() != layout_.text_of(date_)) {
        write_date(date_);
        select(field_);
    }
    update_look();
}

bool DatePicker::navigation_key(QKeyEvent* event) {
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    switch (event->key()) {
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        // A month, with Ctrl a year.
        if (modifiers == Qt::NoModifier || modifiers == Qt::ControlModifier)
            step_months((event->key() == Qt::Key_PageDown ? 1 : -1) * (modifiers == Qt::NoModifier ? 1 : 12));
        event->accept();
        return true;
    case Qt::Key_F4:
        show_popup();
        return true;
    case Qt::Key_Up:
    case Qt::Key_Down:
        if (modifiers == Qt::AltModifier) {
            if (event->key() == Qt::Key_Down) show_popup();
            return true;
        }
        if (modifiers == Qt::NoModifier) {
            step_field(event->key() == Qt::Key_Up ? 1 : -1);
            return true;
        }
        return false;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // A taken Enter goes on to the window too.
        event->setAccepted(!enter());
        return true;
    case Qt::Key_Escape:
        if (edit_->text() != layout_.text_of(date_) || !refused_.isEmpty()) {
            setDate(date_);
            return true;
        }
        event->ignore();
        return true;
    default:
        return false;
    }
}

void DatePicker::keyPressEvent(QKeyEvent* event) {
    if (navigation_key(event)) return;
    const QString text = event->text();
    if (!text.isEmpty() && text.front().isPrint() &&
        !(event->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier))) {
        type(event);
        return;
    }
    if (!is_modifier_key(event->key())) typing_.restart();
    if (event->matches(QKeySequence::Paste)) {
        paste(event);
        return;
    }
    edit_->event(event);  // editing and moving keys, Ctrl+A, as a line edit has them
    settle();
}

void DatePicker::keyReleaseEvent(QKeyEvent* event) { edit_->event(event); }

void DatePicker::inputMethodEvent(QInputMethodEvent* event) {
    typing_.restart();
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
    typing_.restart();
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
    typing_.restart();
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
        typing_.restart();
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
        typing_.restart();
        select(std::max(0, read(-1).field_at(edit_->cursorPositionAt(mouse->position().toPoint()))));
        settle();
        return true;
    }
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void DatePicker::show_popup() { drop_down_->show(date_); }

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
