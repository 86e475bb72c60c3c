// Dates as a user types them into the date picker: the fields of a numeric
// display format ("dd.MM.yyyy", "M/d/yyyy", "yyyy-MM-dd", "d.MM.yyyy 'г'.")
// and how far a text typed against it has come.
//
// The reading is lenient where people are: a day or month may have one digit
// or two, whatever the format's padding, and a text may stop anywhere.  It is
// strict about what can never become a date, so that the picker can show it.
#pragma once

#include <QDate>
#include <QString>
#include <QStringView>

#include <array>
#include <optional>

namespace quendar {

enum class DateField { Day, Month, Year };

// The layout of a numeric date format: its three fields in the format's
// order and the literal text before, between and after them.
struct DateLayout {
    std::array<DateField, 3> fields;
    std::array<QString, 4> literals;  // literals[i] comes before fields[i]; [3] after the last

    // The most digits a field takes: 2 for the day and the month, 4 for the
    // year.
    static int width(DateField field);

    // The layout of a QDateTime display format made of one day (d or dd),
    // one month (M or MM) and one four-digit year (yyyy), with literal text
    // (quoted, or characters that are no format letters) around them;
    // nullopt for any other format (month names, weekdays, two-digit years,
    // times).
    static std::optional<DateLayout> of(const QString& format);
};

// A text read against a layout.
struct TypedDate {
    enum class State {
        Invalid,     // does not fit the layout: a character out of place, too many digits
        Incomplete,  // may still become a date: a field missing, or still being typed
        Wrong,       // can no longer become a date of the range: 31.02., day 0, year 0815
        Complete,    // a date of the range
    };
    State state = State::Invalid;
    QDate date;  // when Complete

    // Where each field lies in the text, in the layout's order: [start, end),
    // or -1, -1 for a field the text does not reach.
    std::array<int, 3> start{-1, -1, -1};
    std::array<int, 3> end{-1, -1, -1};
    // Whether a field holds digits that no further digit can extend (all its
    // digits, or "4" as a day).
    std::array<bool, 3> finished{};

    // Index of the field at a text position: the field that contains it or
    // ends there, else the field before it; -1 before the first field.
    int field_at(int position) const;
};

// Reads text against layout for dates from first to last.  cursor is the
// position of the text cursor: a field that ends there and could still take
// another digit ("1" as a month, "3" as a day) counts as still being typed,
// so neither as wrong nor as complete; -1 reads every field as finished.
// Only ASCII digits count as digits.
TypedDate read_typed_date(const DateLayout& layout, QStringView text, int cursor, QDate first, QDate last);

}  // namespace quendar
