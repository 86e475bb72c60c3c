#include "picker/pickerformats.h"

#include <algorithm>

#include "picker/datetext.h"

namespace quendar {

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

}  // namespace quendar
