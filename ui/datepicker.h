// The window's date picker: a QDateEdit that takes typing the way date
// fields elsewhere do, and steps by months.
//
// - A click selects the field under the pointer; digits typed replace it and,
//   once the field is full, go on to the next one.  A whole date typed over
//   the whole text lands as typed; the separators may be left out.
// - A text that is no date yet stays as typed.  One that can no longer become
//   a date of the range (31.02., 00.05., 31.04.) is shown in red and is never
//   taken; the picker keeps its last date, and no day is clamped behind the
//   user's back.  Enter takes a complete date and refuses anything else (red,
//   and a beep); Escape or leaving the field restores the picker's date.
// - PageUp and PageDown step a month, with Ctrl a year; Up and Down step the
//   field under the cursor.  All steps stop at the ends of the range.
// - The drop-down calendar starts its weeks on Sunday, like the sheet.
//
// This works for numeric display formats (day, month and four-digit year)
// with ASCII digits, which are the short formats of nearly all locales; with
// any other format the picker behaves as a plain QDateEdit.
#pragma once

#include <QDate>
#include <QDateEdit>
#include <QString>

#include <optional>

#include "datetext.h"

namespace quendar {

// The date `months` months after date (before it, if negative) with the same
// day, or the month's last day where the month is shorter (31 January + 1 is
// 28 or 29 February).  Stays at date when that month lies wholly outside
// first..last; a date of the month outside the range gives the range's end.
QDate months_later(QDate date, int months, QDate first, QDate last);

class DatePicker : public QDateEdit {
    Q_OBJECT
public:
    explicit DatePicker(QWidget* parent = nullptr);

    // Steps the date by months (12 for a year) as months_later does within
    // the picker's range.
    void step_months(int months);

    // Whether the field shows its text as no date (red).
    bool shows_wrong_date() const { return wrong_; }

    // Steps the field under the cursor: a day, a month or a year per step.
    void stepBy(int steps) override;

protected:
    QValidator::State validate(QString& input, int& pos) const override;
    void fixup(QString& input) const override;
    QDateTime dateTimeFromText(const QString& text) const override;
    StepEnabled stepEnabled() const override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    void mousePressEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::optional<DateLayout> layout() const;
    TypedDate read(int cursor) const;
    void type_digit(QKeyEvent* event, const DateLayout& layout);
    void type_separator(QKeyEvent* event, const DateLayout& layout);
    // Takes a complete date, or refuses the text visibly; whether it took it.
    bool enter();
    void select_field(int field);
    void set_date_keeping_field(QDate date);
    void settle();
    void show_wrong(bool wrong) const;

    int field_ = 0;           // the field the user works in, in the layout's order
    bool typing_ = false;     // inside a key press that edits the text
    QString refused_;         // the text Enter last refused
    mutable bool wrong_ = false;
    bool sunday_calendar_ = false;
};

}  // namespace quendar
