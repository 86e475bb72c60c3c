#include "picker/datetext.h"

namespace quendar {

namespace {

bool is_ascii_digit(QChar ch) { return ch >= QLatin1Char('0') && ch <= QLatin1Char('9'); }

bool is_ascii_letter(QChar ch) {
    return (ch >= QLatin1Char('a') && ch <= QLatin1Char('z')) || (ch >= QLatin1Char('A') && ch <= QLatin1Char('Z'));
}

// The key that types a literal: its first visible character ("." of ". ").
QChar key_of(const QString& literal) {
    for (QChar ch : literal)
        if (ch.isPrint() && !ch.isSpace()) return ch;
    return literal.isEmpty() ? QChar() : literal.front();
}

// Whether one more digit could still make a field's digits a value that the
// field can take: a day up to 31, a month up to 12, a year of four digits in
// the range.
bool can_grow(DateField field, int value, int length, QDate first, QDate last) {
    if (length >= DateLayout::width(field)) return false;
    switch (field) {
    case DateField::Day: return value * 10 <= 31;
    case DateField::Month: return value * 10 <= 12;
    case DateField::Year: {
        int scale = 1;
        for (int i = length; i < 4; ++i) scale *= 10;
        return value * scale <= last.year() && (value + 1) * scale - 1 >= first.year();
    }
    }
    return false;
}

bool any_name_starts_with(const DateLayout& layout, QStringView typed) {
    for (const QStringList& names : layout.month_names)
        for (const QString& name : names)
            if (name.startsWith(typed, Qt::CaseInsensitive)) return true;
    return false;
}

// What a typed (part of a) month name says: the months it may still become,
// as a bit set (bit 0 = January), and whether no name longer than it begins
// with it.
struct NameReading {
    unsigned months = 0;
    bool finished = true;
};

NameReading read_name(const DateLayout& layout, QStringView typed) {
    NameReading reading;
    for (int m = 0; m < 12; ++m)
        for (const QString& name : layout.month_names[static_cast<std::size_t>(m)])
            if (name.startsWith(typed, Qt::CaseInsensitive)) {
                reading.months |= 1u << m;
                if (name.size() > typed.size()) reading.finished = false;
            }
    if (reading.months == 0 || (reading.months & (reading.months - 1)) != 0) reading.finished = false;
    return reading;
}

}  // namespace

int DateLayout::width(DateField field) { return field == DateField::Year ? 4 : 2; }

std::optional<DateLayout> DateLayout::of(const QString& format) {
    DateLayout layout;
    int fields = 0;
    bool seen[3] = {false, false, false};
    for (qsizetype i = 0; i < format.size();) {
        const QChar ch = format[i];
        if (ch == QLatin1Char('\'')) {
            // Quoted literal; '' is a quote, inside quotes or not.
            ++i;
            if (i < format.size() && format[i] == QLatin1Char('\'')) {
                layout.literals[fields] += ch;
                ++i;
                continue;
            }
            while (i < format.size()) {
                if (format[i] == QLatin1Char('\'')) {
                    if (i + 1 < format.size() && format[i + 1] == QLatin1Char('\'')) {
                        layout.literals[fields] += QLatin1Char('\'');
                        i += 2;
                        continue;
                    }
                    break;
                }
                layout.literals[fields] += format[i++];
            }
            ++i;  // the closing quote
            continue;
        }
        if (!is_ascii_letter(ch)) {
            layout.literals[fields] += ch;
            ++i;
            continue;
        }
        qsizetype run = 0;
        while (i + run < format.size() && format[i + run] == ch) ++run;
        i += run;
        DateField field;
        if (ch == QLatin1Char('d') && run <= 2) {
            field = DateField::Day;
        } else if (ch == QLatin1Char('M') && run <= 4) {
            field = DateField::Month;
        } else if (ch == QLatin1Char('y') && run == 4) {
            field = DateField::Year;
        } else {
            return std::nullopt;
        }
        const int index = static_cast<int>(field);
        if (seen[index] || fields == 3) return std::nullopt;
        seen[index] = true;
        layout.letters[static_cast<std::size_t>(fields)] = static_cast<int>(run);
        layout.fields[static_cast<std::size_t>(fields++)] = field;
    }
    if (fields != 3) return std::nullopt;
    for (int i = 0; i < 3; ++i)
        if (layout.fields[i] == DateField::Month && layout.letters[i] > 2) return std::nullopt;
    return layout;
}

std::optional<DateLayout> DateLayout::of(const QString& format, const QLocale& locale) {
    // Read the format once with the month names counted as numbers, then
    // give the month its names.
    QString numeric;
    bool quoted = false;
    int name_letters = 0;
    for (qsizetype i = 0; i < format.size();) {
        const QChar ch = format[i];
        if (ch == QLatin1Char('\'')) quoted = !quoted;
        qsizetype run = 1;
        if (!quoted && ch == QLatin1Char('M')) {
            while (i + run < format.size() && format[i + run] == ch) ++run;
            if (run == 3 || run == 4) {
                name_letters = static_cast<int>(run);
                numeric += QStringLiteral("MM");
                i += run;
                continue;
            }
        }
        numeric += format.mid(i, run);
        i += run;
    }
    std::optional<DateLayout> layout = of(numeric);
    if (!layout || name_letters == 0) return layout;
    for (int i = 0; i < 3; ++i)
        if (layout->fields[i] == DateField::Month) layout->letters[i] = name_letters;
    for (int m = 1; m <= 12; ++m) {
        const auto index = static_cast<std::size_t>(m - 1);
        layout->shown_month_names[index] =
            locale.monthName(m, name_letters == 3 ? QLocale::ShortFormat : QLocale::LongFormat);
        QStringList& names = layout->month_names[index];
        for (const QString& name :
             {locale.monthName(m, QLocale::LongFormat), locale.monthName(m, QLocale::ShortFormat),
              locale.standaloneMonthName(m, QLocale::LongFormat), locale.standaloneMonthName(m, QLocale::ShortFormat),
              layout->shown_month_names[index]})
            if (!name.isEmpty() && !names.contains(name, Qt::CaseInsensitive) && !is_ascii_digit(name.front()))
                names.append(name);
        if (names.isEmpty()) return std::nullopt;
    }
    return layout;
}

QString DateLayout::text_of(QDate date) const {
    QString text = literals[0];
    for (std::size_t i = 0; i < 3; ++i) {
        switch (fields[i]) {
        case DateField::Day: text += QString::number(date.day()).rightJustified(letters[i], QLatin1Char('0')); break;
        case DateField::Month:
            text += letters[i] > 2 ? shown_month_names[static_cast<std::size_t>(date.month() - 1)]
                                   : QString::number(date.month()).rightJustified(letters[i], QLatin1Char('0'));
            break;
        case DateField::Year: text += QString::number(date.year()).rightJustified(4, QLatin1Char('0')); break;
        }
        text += literals[i + 1];
    }
    return text;
}

int TypedDate::field_at(int position) const {
    int before = -1;
    for (int i = 0; i < 3; ++i) {
        if (start[i] < 0) break;
        if (start[i] <= position && position <= end[i]) return i;
        if (end[i] <= position) before = i;
    }
    return before;
}

namespace {

// Where each field lies in the text, into reading.start and .end; false
// where the text does not fit the layout.  The text may stop anywhere, even
// inside a literal; what it has must match.  year_digits is the most digits
// the year takes.
bool locate_fields(const DateLayout& layout, QStringView text, int year_digits, TypedDate& reading) {
    qsizetype pos = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        const QStringView literal(layout.literals[i]);
        const QStringView rest = text.mid(pos);
        if (rest.size() < literal.size()) return literal.startsWith(rest);
        if (!rest.startsWith(literal)) return false;
        pos += literal.size();
        if (i == 3) return pos == text.size();
        const qsizetype start = pos;
        if (layout.fields[i] == DateField::Month && layout.named_month() && pos < text.size() &&
            !is_ascii_digit(text[pos])) {
            while (pos < text.size() && any_name_starts_with(layout, text.mid(start, pos - start + 1))) ++pos;
        } else {
            const int width = layout.fields[i] == DateField::Year ? year_digits : DateLayout::width(layout.fields[i]);
            while (pos < text.size() && is_ascii_digit(text[pos]) && pos - start < width) ++pos;
        }
        reading.start[i] = static_cast<int>(start);
        reading.end[i] = static_cast<int>(pos);
        if (pos == text.size()) return true;
    }
    return true;
}

// What the text of one field says.
struct FieldReading {
    enum class Verdict { Typing, Fits, NoSuchField, ShortYear, OutOfRange };
    Verdict verdict = Verdict::Typing;
    int value = 0;
    bool finished = false;  // no further key can extend it
};

// Reads a field's text (digits, or a month name); at_cursor says that the
// cursor stands at its end, where a field that can still grow is being
// typed.
FieldReading read_field(const DateLayout& layout, DateField field, QStringView digits, bool at_cursor, QDate first,
                        QDate last) {
    using Verdict = FieldReading::Verdict;
    FieldReading field_reading;
    if (!is_ascii_digit(digits.front())) {  // a month name
        const NameReading name = read_name(layout, digits);
        field_reading.finished = name.finished;
        if (!name.finished && at_cursor) return field_reading;
        for (int m = 0; m < 12; ++m)
            if (name.months == 1u << m) field_reading.value = m + 1;
        field_reading.verdict = field_reading.value != 0 ? Verdict::Fits : Verdict::NoSuchField;
        return field_reading;
    }
    const int value = digits.toInt();
    const auto length = static_cast<int>(digits.size());
    field_reading.value = value;
    field_reading.finished = !can_grow(field, value, length, first, last);
    if (!field_reading.finished && at_cursor) return field_reading;
    switch (field) {
    case DateField::Day: field_reading.verdict = value >= 1 && value <= 31 ? Verdict::Fits : Verdict::NoSuchField; break;
    case DateField::Month:
        field_reading.verdict = value >= 1 && value <= 12 ? Verdict::Fits : Verdict::NoSuchField;
        break;
    case DateField::Year:
        field_reading.verdict = length < 4                                         ? Verdict::ShortYear
                                : value >= first.year() && value <= last.year() ? Verdict::Fits
                                                                                 : Verdict::OutOfRange;
        break;
    }
    return field_reading;
}

// Reads text against layout, its year of up to year_digits digits.
TypedDate read_date(const DateLayout& layout, QStringView text, int cursor, QDate first, QDate last,
                    int year_digits) {
    TypedDate reading;
    if (!locate_fields(layout, text, year_digits, reading)) return reading;

    using Verdict = FieldReading::Verdict;
    bool incomplete = false, no_field = false, short_year = false, out_of_range = false;
    int value_of[3] = {0, 0, 0};  // by DateField; 0 while unknown
    for (std::size_t i = 0; i < 3; ++i) {
        const int length = reading.end[i] - reading.start[i];
        if (reading.start[i] < 0 || length == 0) {
            incomplete = true;
            continue;
        }
        const FieldReading field = read_field(layout, layout.fields[i], text.mid(reading.start[i], length),
                                              cursor == reading.end[i], first, last);
        reading.finished[i] = field.finished;
        switch (field.verdict) {
        case Verdict::Typing: incomplete = true; break;
        case Verdict::Fits: value_of[static_cast<int>(layout.fields[i])] = field.value; break;
        case Verdict::NoSuchField: no_field = true; break;
        case Verdict::ShortYear: short_year = true; break;
        case Verdict::OutOfRange: out_of_range = true; break;
        }
    }
    const int day = value_of[0], month = value_of[1], year = value_of[2];
    // A day that no year gives the month (31 April, 30 February) is wrong
    // before the year is known; 2000 is a leap year.
    const bool no_day = day != 0 && month != 0 && day > QDate(year != 0 ? year : 2000, month, 1).daysInMonth();
    if (!no_field && !no_day && !short_year && !out_of_range && !incomplete) {
        const QDate date(year, month, day);
        if (date >= first && date <= last) {
            reading.date = date;
        } else {
            out_of_range = true;
        }
    }
    using Problem = TypedDate::Problem;
    reading.problem = no_field       ? Problem::NoSuchField
                      : no_day       ? Problem::NoSuchDay
                      : short_year   ? Problem::ShortYear
                      : out_of_range ? Problem::OutOfRange
                                     : Problem::None;
    reading.state = reading.problem != Problem::None ? TypedDate::State::Wrong
                    : incomplete                      ? TypedDate::State::Incomplete
                                                      : TypedDate::State::Complete;
    return reading;
}

}  // namespace

TypedDate read_typed_date(const DateLayout& layout, QStringView text, int cursor, QDate first, QDate last) {
    return read_date(layout, text, cursor, first, last, DateLayout::width(DateField::Year));
}

const DateLayout& iso_layout() {
    static const DateLayout layout = *DateLayout::of(QStringLiteral("yyyy-MM-dd"));
    return layout;
}

const DateLayout& layout_of_text(const DateLayout& layout, QStringView text, QDate first, QDate last) {
    if (read_typed_date(layout, text, -1, first, last).state != TypedDate::State::Invalid) return layout;
    if (read_typed_date(iso_layout(), text, -1, first, last).state != TypedDate::State::Invalid) return iso_layout();
    return layout;
}

std::optional<QDate> read_whole_date(const DateLayout& layout, QStringView text, QDate first, QDate last) {
    const QStringView trimmed = text.trimmed();
    for (const DateLayout* in : {&layout, &iso_layout()}) {
        const TypedDate reading = read_typed_date(*in, trimmed, -1, first, last);
        if (reading.state == TypedDate::State::Complete) return reading.date;
    }
    return std::nullopt;
}

bool is_date_outside(const DateLayout& layout, QStringView text, QDate first, QDate last) {
    // Read as a date of any year from 1 on, of up to eight digits (QDate
    // goes far beyond), then compared with the range.
    const QDate earliest(1, 1, 1), latest(99999999, 12, 31);
    const QStringView trimmed = text.trimmed();
    for (const DateLayout* in : {&layout, &iso_layout()}) {
        const TypedDate reading = read_date(*in, trimmed, -1, earliest, latest, 8);
        if (reading.state == TypedDate::State::Complete) return reading.date < first || reading.date > last;
    }
    return false;
}

TypedDate read_edit_state(const DateLayout& layout, const DateEditState& state, QDate first, QDate last) {
    return read_typed_date(layout_of_text(layout, state.text, first, last), state.text,
                           state.has_selection() ? -1 : state.cursor, first, last);
}

QString with_ascii_digits(QString text) {
    for (QChar& ch : text)
        if (ch.isDigit() && ch.unicode() > 0x7f && ch.digitValue() >= 0) ch = QChar(u'0' + ch.digitValue());
    return text;
}

DateEditState select_field(const DateLayout& layout, const QString& text, int field, QDate first, QDate last) {
    const TypedDate reading = read_typed_date(layout, text, -1, first, last);
    const auto f = static_cast<std::size_t>(std::clamp(field, 0, 2));
    DateEditState state{text, static_cast<int>(text.size()), static_cast<int>(text.size())};
    if (reading.start[f] >= 0) {
        state.anchor = reading.start[f];
        state.cursor = reading.end[f];
    }
    return state;
}

namespace {

// A typed separator: the one after field f, the field at the cursor.
std::optional<TypedKey> type_separator(const DateLayout& layout, const TypedDate& before, DateEditState s, int f,
                                       QChar key, bool after_advance, QDate first, QDate last) {
    const auto fi = static_cast<std::size_t>(f);
    if (f < 0 || f > 1 || key != key_of(layout.literals[fi + 1]) || before.end[fi] == before.start[fi])
        return std::nullopt;
    if (after_advance) return TypedKey{s, false};  // the move the field made by itself
    if (before.start[fi + 1] >= 0) return TypedKey{select_field(layout, s.text, f + 1, first, last), false};
    if (s.has_selection() || s.cursor != s.text.size()) return std::nullopt;
    // The text stops after this field, maybe inside the separator.
    s.text += layout.literals[fi + 1].mid(s.cursor - before.end[fi]);
    s.cursor = s.anchor = static_cast<int>(s.text.size());
    return TypedKey{s, false};
}

// Where a digit or letter typed without a selection goes: the state whose
// selection (or cursor) it replaces, or nullopt where it has no place.  At
// the end of a finished field it goes on in the next one, with its
// separator if the text stops there ("31" "0"); the last field takes digits
// while it has room, even where they can no longer make a year of the range
// (1700), so that they show.  A field that is not finished keeps the key,
// even one that it cannot take (a 3 after the month's 1 makes month 13,
// which is wrong), rather than shifting it and all after it into the next
// field.  A full field, or a month name typed into, takes the key in place
// of what it holds.
std::optional<DateEditState> place_for_key(const DateLayout& layout, const TypedDate& before, DateEditState s,
                                           int f, QDate first, QDate last) {
    const auto fi = static_cast<std::size_t>(f);
    const int length = before.end[fi] - before.start[fi];
    if (before.finished[fi] && s.cursor == before.end[fi]) {
        if (f == 2) {
            const bool digits = length > 0 && is_ascii_digit(s.text[before.start[fi]]);
            if (!digits || length >= DateLayout::width(layout.fields[fi])) return std::nullopt;
            return s;
        }
        if (before.start[fi + 1] >= 0) return select_field(layout, s.text, f + 1, first, last);
        if (s.cursor != s.text.size()) return std::nullopt;
        s.text += layout.literals[fi + 1];
        s.cursor = s.anchor = static_cast<int>(s.text.size());
        return s;
    }
    if (before.start[fi] >= 0) {
        const bool name = length > 0 && !is_ascii_digit(s.text[before.start[fi]]);
        if (name ? s.cursor != before.end[fi] : length == DateLayout::width(layout.fields[fi]))
            return select_field(layout, s.text, f, first, last);
    }
    return s;
}

// The key written in place of the selection (or at the cursor); a field
// the key has finished hands over to the next one.
std::optional<TypedKey> write_key(const DateLayout& layout, DateEditState s, QChar key, QDate first, QDate last) {
    const int from = s.selection_start();
    s.text = s.text.left(from) + key + s.text.mid(s.selection_end());
    s.cursor = s.anchor = from + 1;
    const TypedDate after = read_typed_date(layout, s.text, s.cursor, first, last);
    if (after.state == TypedDate::State::Invalid) return std::nullopt;
    const int g = after.field_at(s.cursor);
    if (g >= 0 && g < 2) {
        const auto gi = static_cast<std::size_t>(g);
        if (after.finished[gi] && s.cursor == after.end[gi] && after.start[gi + 1] >= 0)
            return TypedKey{select_field(layout, s.text, g + 1, first, last), true};
    }
    return TypedKey{s, false};
}

}  // namespace

std::optional<TypedKey> type_key(const DateLayout& layout, const DateEditState& state, QChar key,
                                 bool after_advance, QDate first, QDate last) {
    const TypedDate before = read_typed_date(layout, state.text, -1, first, last);
    const int f = before.field_at(state.cursor);
    if (!is_ascii_digit(key) && !key.isLetter())
        return type_separator(layout, before, state, f, key, after_advance, first, last);
    std::optional<DateEditState> place = state;
    if (!state.has_selection() && f >= 0) place = place_for_key(layout, before, state, f, first, last);
    if (!place) return std::nullopt;
    return write_key(layout, *place, key, first, last);
}

std::optional<TypedKey> type_whole_date(const DateLayout& layout, QStringView keys, QDate first, QDate last) {
    TypedKey typed;
    for (QChar key : keys) {
        const auto next = type_key(layout, typed.state, key, typed.advanced, first, last);
        if (!next) return std::nullopt;
        typed = *next;
    }
    return typed;
}

}  // namespace quendar
