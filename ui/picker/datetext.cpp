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

TypedDate read_typed_date(const DateLayout& layout, QStringView text, int cursor, QDate first, QDate last) {
    TypedDate reading;

    // Where the fields lie.  The text may stop anywhere, even inside a
    // literal; what it has must match.
    qsizetype pos = 0;
    for (int i = 0; i < 4; ++i) {
        const QStringView literal(layout.literals[i]);
        const QStringView rest = text.mid(pos);
        if (rest.size() < literal.size()) {
            if (!literal.startsWith(rest)) return reading;
            pos = text.size();
            break;
        }
        if (!rest.startsWith(literal)) return reading;
        pos += literal.size();
        if (i == 3) {
            if (pos != text.size()) return reading;
            break;
        }
        const qsizetype start = pos;
        if (layout.fields[i] == DateField::Month && layout.named_month() && pos < text.size() &&
            !is_ascii_digit(text[pos])) {
            while (pos < text.size() && any_name_starts_with(layout, text.mid(start, pos - start + 1))) ++pos;
        } else {
            const int width = DateLayout::width(layout.fields[i]);
            while (pos < text.size() && is_ascii_digit(text[pos]) && pos - start < width) ++pos;
        }
        reading.start[i] = static_cast<int>(start);
        reading.end[i] = static_cast<int>(pos);
        if (pos == text.size()) break;
    }

    // What the fields say.
    bool incomplete = false, no_field = false, out_of_range = false, no_day = false;
    int value_of[3] = {0, 0, 0};  // by DateField; 0 while unknown
    for (int i = 0; i < 3; ++i) {
        const DateField field = layout.fields[i];
        const int length = reading.end[i] - reading.start[i];
        if (reading.start[i] < 0 || length == 0) {
            incomplete = true;
            continue;
        }
        const QStringView digits = text.mid(reading.start[i], length);
        int value = 0;
        bool fits = false;
        if (!is_ascii_digit(digits.front())) {  // a month name
            const NameReading name = read_name(layout, digits);
            reading.finished[i] = name.finished;
            if (!name.finished && cursor == reading.end[i]) {
                incomplete = true;
                continue;
            }
            for (int m = 0; m < 12; ++m)
                if (name.months == 1u << m) value = m + 1;
            fits = value != 0;
            if (!fits) no_field = true;
        } else {
            value = digits.toInt();
            reading.finished[i] = !can_grow(field, value, length, first, last);
            if (!reading.finished[i] && cursor == reading.end[i]) {
                incomplete = true;  // still being typed
                continue;
            }
            switch (field) {
            case DateField::Day: fits = value >= 1 && value <= 31; break;
            case DateField::Month: fits = value >= 1 && value <= 12; break;
            case DateField::Year: fits = length == 4 && value >= first.year() && value <= last.year(); break;
            }
            if (!fits) (field == DateField::Year ? out_of_range : no_field) = true;
        }
        if (fits) value_of[static_cast<int>(field)] = value;
    }
    const int day = value_of[0], month = value_of[1], year = value_of[2];
    // A day that no year gives the month (31 April, 30 February) is wrong
    // before the year is known; 2000 is a leap year.
    if (day != 0 && month != 0 && day > QDate(year != 0 ? year : 2000, month, 1).daysInMonth()) no_day = true;
    if (!no_field && !no_day && !out_of_range && !incomplete) {
        const QDate date(year, month, day);
        if (date >= first && date <= last) {
            reading.date = date;
        } else {
            out_of_range = true;
        }
    }
    using Problem = TypedDate::Problem;
    reading.problem = no_field ? Problem::NoSuchField
                      : no_day ? Problem::NoSuchDay
                      : out_of_range ? Problem::OutOfRange
                                     : Problem::None;
    reading.state = reading.problem != Problem::None ? TypedDate::State::Wrong
                    : incomplete                      ? TypedDate::State::Incomplete
                                                      : TypedDate::State::Complete;
    return reading;
}

std::optional<QDate> read_whole_date(const DateLayout& layout, QStringView text, QDate first, QDate last) {
    const QStringView trimmed = text.trimmed();
    const TypedDate reading = read_typed_date(layout, trimmed, -1, first, last);
    if (reading.state == TypedDate::State::Complete) return reading.date;
    const QDate iso = QDate::fromString(trimmed.toString(), QStringLiteral("yyyy-MM-dd"));
    if (iso.isValid() && iso >= first && iso <= last) return iso;
    return std::nullopt;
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

std::optional<TypedKey> type_key(const DateLayout& layout, const DateEditState& state, QChar key,
                                 bool after_advance, QDate first, QDate last) {
    DateEditState s = state;
    const TypedDate before = read_typed_date(layout, s.text, -1, first, last);
    const int f = before.field_at(s.cursor);
    const auto fi = static_cast<std::size_t>(f);

    if (!is_ascii_digit(key) && !key.isLetter()) {
        // A separator: the one after the field at the cursor.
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

    if (!s.has_selection() && f >= 0) {
        // A day or month that the digit would take past 31 or 12 is
        // finished too: "1" "3" as a month is January, then the 3rd.
        bool full = before.finished[fi];
        if (!full && is_ascii_digit(key) && before.end[fi] > before.start[fi] && layout.fields[fi] != DateField::Year &&
            is_ascii_digit(s.text[before.end[fi] - 1])) {
            const int value = s.text.mid(before.start[fi], before.end[fi] - before.start[fi]).toInt() * 10 +
                              key.digitValue();
            full = value > (layout.fields[fi] == DateField::Day ? 31 : 12);
        }
        if (full && s.cursor == before.end[fi]) {
            // Typing on after a finished field goes on in the next one, with
            // its separator if the text stops here ("31" "0").  The last
            // field takes digits while it has room, even where they can no
            // longer make a year of the range (1700), so that they show.
            if (f == 2) {
                const bool digits = before.end[fi] > before.start[fi] && is_ascii_digit(s.text[before.start[fi]]);
                if (!digits || before.end[fi] - before.start[fi] >= DateLayout::width(layout.fields[fi]))
                    return std::nullopt;
            } else if (before.start[fi + 1] >= 0) {
                s = select_field(layout, s.text, f + 1, first, last);
            } else if (s.cursor == s.text.size()) {
                s.text += layout.literals[fi + 1];
                s.cursor = s.anchor = static_cast<int>(s.text.size());
            } else {
                return std::nullopt;
            }
        } else if (before.start[fi] >= 0) {
            const int length = before.end[fi] - before.start[fi];
            const bool name = length > 0 && !is_ascii_digit(s.text[before.start[fi]]);
            // A full field, or a name typed into, takes the key in place of
            // what it holds.
            if (name ? s.cursor != before.end[fi] : length == DateLayout::width(layout.fields[fi]))
                s = select_field(layout, s.text, f, first, last);
        }
    }
    const int from = s.selection_start();
    s.text = s.text.left(from) + key + s.text.mid(s.selection_end());
    s.cursor = s.anchor = from + 1;
    const TypedDate after = read_typed_date(layout, s.text, s.cursor, first, last);
    if (after.state == TypedDate::State::Invalid) return std::nullopt;

    // A field the key has finished hands over to the next one.
    const int g = after.field_at(s.cursor);
    if (g >= 0 && g < 2) {
        const auto gi = static_cast<std::size_t>(g);
        if (after.finished[gi] && s.cursor == after.end[gi] && after.start[gi + 1] >= 0)
            return TypedKey{select_field(layout, s.text, g + 1, first, last), true};
    }
    return TypedKey{s, false};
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
