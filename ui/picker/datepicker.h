// The window's date picker: an edit field for a typed date with a button that
// drops down a month calendar, drawn as the style draws an editable combo
// box.  It is built from public Qt widgets (QLineEdit, QCalendarWidget) and
// reads the typed text itself (datetext.h), so that a date lands as typed:
//
// - A click selects the field under the pointer; digits (or the letters of a
//   month name) typed replace it and, once the field is full, go on to the
//   next one.  A separator typed right after such a move is that move.  When
//   the keys no longer fit field by field (a whole date typed after a click
//   into the month, or after End), the keys typed since the click are read
//   as a whole date.  Separators may be left out ("31012031").  A digit that
//   cannot make a day or month stays in its field (month 13, wrong) rather
//   than shift into the next one.  An ISO 8601 date typed ("2026-03-03")
//   lands as a pasted one does.
// - A pasted date lands as a whole, in the picker's format or as ISO 8601
//   ("2000-01-01"), wherever it is pasted and whatever it has in common with
//   the text it replaces.  A paste that is no date and does not fit where it
//   goes, or an empty clipboard, is refused with a beep, and the tooltip
//   says why until the next paste.
// - A complete date of the range that no further key can extend is taken at
//   once.  Any other text is shown as not taken yet (italic, in blue, with a
//   tooltip); Enter takes a complete date, Tab out of the last field and
//   leaving the picker take it or bring the picker's date back.
// - A text that can no longer become a date of the range (31.02., 00.05.,
//   13.09.1752) is shown in red with a tooltip that says why, and is never
//   taken; Enter refuses it with a beep; Escape restores the picker's date.
// - PageUp and PageDown step a month, with Ctrl a year; Up, Down and the
//   wheel step the field under the cursor; F4 and Alt+Down drop the calendar
//   down.  All steps stop at the ends of the range.
// - The drop-down calendar starts its weeks on Sunday, like the sheet.
//
// The picker itself takes the keyboard focus and hands the keys to its edit
// field, as QAbstractSpinBox does.  Screen readers see it as an editable
// combo box; the drop-down calendar, while open, is its child (a popup
// window is no child of the application in Qt's accessibility tree) and has
// the focus.
//
// Its parts, each with one job: datetext.h reads a text and types a key
// into it, datetyping.h runs the keys typed one after another,
// pastevalidator.h checks the changes the line edit makes (pastes, drops),
// pickertips.h says why a text or a paste is no date, calendardropdown.h is
// the drop-down calendar and pickeraccessible.h what screen readers see.
// The picker ties them to its line edit, its look and its keys.
#pragma once

#include <QDate>
#include <QKeySequence>
#include <QList>
#include <QString>
#include <QWidget>

#include "picker/datetext.h"
#include "picker/datetyping.h"
#include "picker/pickerformats.h"
#include "picker/pickertips.h"

class QLineEdit;
class QStyleOptionComboBox;

namespace quendar {

class CalendarDropDown;
class PasteValidator;

class DatePicker : public QWidget {
    Q_OBJECT
public:
    explicit DatePicker(QWidget* parent = nullptr);

    // The taken date.  setDate takes a date (clamped to the range) and
    // writes it in the picker; an invalid date is ignored.
    QDate date() const { return date_; }
    void setDate(QDate date);

    void setDateRange(QDate first, QDate last);

    // A key that the edit field leaves to the window's shortcuts, though it
    // has a meaning of its own there (Ctrl+E, "end of line" on X11).
    void decline_shortcut(const QKeySequence& key) { declined_.append(key); }
    QDate minimumDate() const { return first_; }
    QDate maximumDate() const { return last_; }

    // A QDateTime display format of a day, a month (number or name) and a
    // four-digit year; one that the picker cannot read gives yyyy-MM-dd.
    void setDisplayFormat(const QString& format);
    QString displayFormat() const { return format_; }

    // Steps the date by months (12 for a year) as months_later does within
    // the picker's range.
    void step_months(int months);
    // Steps the field under the cursor: a day, a month or a year per step.
    void step_field(int steps);
    // Selects a field of the text, as a click into it does.
    void select_field(DateField field);

    // Whether the field shows its text as no date (red), and whether it
    // shows a text that is not taken yet (italic).
    bool shows_wrong_date() const { return look_ == Look::Wrong; }
    bool shows_pending_text() const { return look_ == Look::Pending; }

    // The text field, for tests and accessibility.
    QLineEdit* lineEdit() const { return edit_; }
    // The drop-down calendar's window while it is open; nullptr otherwise.
    QWidget* open_calendar() const;
    // The picker always drops down a calendar.
    bool calendarPopup() const { return true; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;

signals:
    // Once per change of the taken date.
    void dateChanged(QDate date);
    // Enter has taken a date.
    void editingFinished();

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    void mousePressEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    enum class Look { Taken, Pending, Wrong };

    // The layout the text is written in: the picker's, or ISO 8601 while
    // one is typed ("2026-03").
    const DateLayout& text_layout() const;
    TypedDate read(int cursor) const;
    void apply(const DateEditState& state);
    void type(QKeyEvent* event);
    // The keys that step or take the date, drop the calendar down or bring
    // the date back; whether key was one of them.
    bool navigation_key(QKeyEvent* event);
    void paste(QKeyEvent* event);
    // Takes a complete date, or refuses the text visibly; whether it took it.
    bool enter();
    // Leaving the field: takes a complete text, else restores the date.
    void leave();
    void take(QDate date);
    void write_date(QDate date);
    void select(int field);
    void settle();
    void update_look();
    void update_layout();
    void show_popup();
    void init_combo_option(QStyleOptionComboBox* option) const;
    void refuse_paste(const QString& pasted);
    void clear_paste_refusal();

    QList<QKeySequence> declined_;  // decline_shortcut
    QLineEdit* edit_;
    PasteValidator* validator_;
    CalendarDropDown* drop_down_;
    QDate date_{2000, 1, 1};
    QDate first_{1752, 9, 14};
    QDate last_{9999, 12, 31};
    QString format_ = QStringLiteral("dd.MM.yyyy");
    DateLayout layout_;

    int field_ = 0;          // the field the user works in, in the layout's order
    DateTyping typing_;      // the keys typed since the user last placed the cursor
    QString refused_;        // the text Enter last refused
    PasteRefusal paste_refusal_;  // why the last paste was refused, until the text changes
    Look look_ = Look::Taken;
    int wheel_ = 0;          // wheel turn not yet stepped, in eighths of a degree
    bool arrow_down_ = false;
};

}  // namespace quendar
