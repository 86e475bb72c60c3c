#include "datetext.h"

namespace quendar {

namespace {

bool is_ascii_digit(QChar ch) { return ch >= QLatin1Char('0') && ch <= QLatin1Char('9'); }

bool is_ascii_letter(QChar ch) {
    return (ch >= QLatin1Char('a') && ch <= QLatin1Char('z')) || (ch >= QLatin1Char('A') && ch <= QLatin1Char('Z'));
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
        } else if (ch == QLatin1Char('M') && run <= 2) {
            field = DateField::Month;
        } else if (ch == QLatin1Char('y') && run == 4) {
            field = DateField::Year;
        } else {
            return std::nullopt;
        }
        const int index = static_cast<int>(field);
        if (seen[index] || fields == 3) return std::nullopt;
        seen[index] = true;
        layout.fields[fields++] = field;
    }
    if (fields != 3) return std::nullopt;
    return layout;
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
        const int width = DateLayout::width(layout.fields[i]);
        while (pos < text.size() && is_ascii_digit(text[pos]) && pos - start < width) ++pos;
        reading.start[i] = static_cast<int>(start);
        reading.end[i] = static_cast<int>(pos);
        if (pos == text.size()) break;
    }

    // What the fields say.
    bool incomplete = false, wrong = false;
    int value_of[3] = {0, 0, 0};  // by DateField; 0 while unknown
    for (int i = 0; i < 3; ++i) {
        const DateField field = layout.fields[i];
        const int length = reading.end[i] - reading.start[i];
        if (reading.start[i] < 0 || length == 0) {
            incomplete = true;
            continue;
        }
        const int value = text.mid(reading.start[i], length).toInt();
        reading.finished[i] = !can_grow(field, value, length, first, last);
        if (!reading.finished[i] && cursor == reading.end[i]) {
            incomplete = true;  // still being typed
            continue;
        }
        bool fits = false;
        switch (field) {
        case DateField::Day: fits = value >= 1 && value <= 31; break;
        case DateField::Month: fits = value >= 1 && value <= 12; break;
        case DateField::Year: fits = length == 4 && value >= first.year() && value <= last.year(); break;
        }
        if (fits) {
            value_of[static_cast<int>(field)] = value;
        } else {
            wrong = true;
        }
    }
    const int day = value_of[0], month = value_of[1], year = value_of[2];
    // A day that no year gives the month (31 April, 30 February) is wrong
    // before the year is known; 2000 is a leap year.
    if (day != 0 && month != 0 && day > QDate(2000, month, 1).daysInMonth()) wrong = true;
    if (!wrong && !incomplete) {
        const QDate date(year, month, day);
        if (date.isValid() && date >= first && date <= last) {
            reading.date = date;
        } else {
            wrong = true;
        }
    }
    reading.state = wrong        ? TypedDate::State::Wrong
                    : incomplete ? TypedDate::State::Incomplete
                                 : TypedDate::State::Complete;
    return reading;
}

}  // namespace quendar
