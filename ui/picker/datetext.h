// Dates as a user types them into the date picker: the fields of a display
// format ("dd.MM.yyyy", "M/d/yyyy", "yyyy-MM-dd", "d MMM yyyy"), how far a
// text typed against it has come, and what a key typed into such a text does.
//
// The reading is lenient where people are: a day or month may have one digit
// or two, whatever the format's padding; a month written as a name may be
// typed as any of the locale's names or abbreviations, in any case, or as a
// number; a text may stop anywhere.  It is strict about what can never become
// a date, so that the picker can show it.
#pragma once

#include <QDate>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <algorithm>
#include <array>
#include <optional>

namespace quendar {

enum class DateField { Day, Month, Year };

// The layout of a date format: its three fields in the format's order and
// the literal text before, between and after them.
struct DateLayout {
    std::array<DateField, 3> fields;
    std::array<QString, 4> literals;  // literals[i] comes before fields[i]; [3] after the last
    // The number of pattern letters of each field, in the layout's order:
    // 1 or 2 for d and M, 3 or 4 for a month name (MMM, MMMM), 4 for yyyy.
    std::array<int, 3> letters{};
    // When the month is written as a name: the names written (January to
    // December) and, for each month, every name the reader takes for it.
    std::array<QString, 12> shown_month_names;
    std::array<QStringList, 12> month_names;

    bool named_month() const { return !shown_month_names[0].isEmpty(); }

    // The most digits a field takes: 2 for the day and the month, 4 for the
    // year.
    static int width(DateField field);

    // The layout of a QDateTime display format made of one day (d or dd),
    // one month (M or MM) and one four-digit year (yyyy), with literal text
    // (quoted, or characters that are no format letters) around them;
    // nullopt for any other format (month names, weekdays, two-digit years,
    // times).
    static std::optional<DateLayout> of(const QString& format);
    // The same, and also formats with the month as a name (MMM, MMMM), in
    // the names of locale.
    static std::optional<DateLayout> of(const QString& format, const QLocale& locale);

    // The date written in this layout, with ASCII digits.
    QString text_of(QDate date) const;
};

// A text read against a layout.
struct TypedDate {
    enum class State {
        Invalid,     // does not fit the layout: a character out of place, too many digits
        Incomplete,  // may still become a date: a field missing, or still being typed
        Wrong,       // can no longer become a date of the range: 31.02., day 0, year 0815
        Complete,    // a date of the range
    };
    // Why a text is Wrong.
    enum class Problem {
        None,
        NoSuchField,  // a day or month that no date has (00, 13), a month name that is not one
        NoSuchDay,    // a day that the month lacks: 31.04., 29.02.2023
        ShortYear,    // a year of fewer than four digits: 1.1.26
        OutOfRange,   // a four-digit year or a date outside the range
    };
    State state = State::Invalid;
    Problem problem = Problem::None;
    QDate date;  // when Complete

    // Where each field lies in the text, in the layout's order: [start, end),
    // or -1, -1 for a field the text does not reach.
    std::array<int, 3> start{-1, -1, -1};
    std::array<int, 3> end{-1, -1, -1};
    // Whether a field holds what no further key can extend (all its digits,
    // "4" as a day, a whole month name no longer name begins with).
    std::array<bool, 3> finished{};

    // Index of the field at a text position: the field that contains it or
    // ends there, else the field before it; -1 before the first field.
    int field_at(int position) const;
};

// Reads text against layout for dates from first to last.  cursor is the
// position of the text cursor: a field that ends there and could still take
// another key ("1" as a month, "3" as a day) counts as still being typed,
// so neither as wrong nor as complete; -1 reads every field as finished.
// Only ASCII digits count as digits.
TypedDate read_typed_date(const DateLayout& layout, QStringView text, int cursor, QDate first, QDate last);

// The layout of ISO 8601 dates (2000-01-01), which are read beside a
// picker's own.
const DateLayout& iso_layout();

// The layout that text is written in: layout, or the ISO 8601 one where the
// text fits only that ("2026-03").
const DateLayout& layout_of_text(const DateLayout& layout, QStringView text, QDate first, QDate last);

// A date that text, trimmed, gives as a whole: in the layout, or in ISO 8601
// (2000-01-01); nullopt for anything else or a date outside first..last.
std::optional<QDate> read_whole_date(const DateLayout& layout, QStringView text, QDate first, QDate last);

// Whether text, trimmed, is a whole date in the layout or in ISO 8601 that
// lies outside first..last, even with a year of more than four digits
// ("13.09.1752", "10000-01-01").
bool is_date_outside(const DateLayout& layout, QStringView text, QDate first, QDate last);

// The picker's text with its cursor and selection.
struct DateEditState {
    QString text;
    int cursor = 0;
    int anchor = 0;  // the other end of the selection; equal to cursor for none

    bool has_selection() const { return anchor != cursor; }
    int selection_start() const { return std::min(anchor, cursor); }
    int selection_end() const { return std::max(anchor, cursor); }
};

// What one typed character does to the text, field by field:
// - a digit or letter replaces the selection, or goes into the field at the
//   cursor; typed at the end of a field that is finished it goes on in the
//   next field (written with its separator if the text stops there), and
//   into a full field it replaces that field; a digit that the field cannot
//   take as a day or month stays there ("13" as a month, which is wrong);
// - a field that the key finishes selects the next one (`advanced`);
// - a separator moves to the next field, or writes the separator where the
//   text stops; right after an advance it is that move, not another one.
// nullopt when the key does not fit there: a separator or digit after the
// last field, or a text that would no longer fit the layout.
struct TypedKey {
    DateEditState state;
    bool advanced = false;
};
std::optional<TypedKey> type_key(const DateLayout& layout, const DateEditState& state, QChar key,
                                 bool after_advance, QDate first, QDate last);

// What keys typed one after another into an empty picker make, as a whole
// date; nullopt if one of them does not fit.
std::optional<TypedKey> type_whole_date(const DateLayout& layout, QStringView keys, QDate first, QDate last);

// Reads a picker's text against the layout it is written in (layout_of_text);
// a selected field is replaced by the next key, so no field is being typed
// then.
TypedDate read_edit_state(const DateLayout& layout, const DateEditState& state, QDate first, QDate last);

// The text with every decimal digit (Arabic-Indic, Devanagari, full-width)
// written as an ASCII digit.
QString with_ascii_digits(QString text);

// The state with field (in the layout's order) selected, or the cursor at
// the end when the text does not reach it.
DateEditState select_field(const DateLayout& layout, const QString& text, int field, QDate first, QDate last);

}  // namespace quendar
