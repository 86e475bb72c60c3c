#include "monthphases.h"

#include <algorithm>
#include <cmath>

#include "civiltime.h"
#include "monthsheet.h"
#include "moon.h"

namespace quendar {

namespace {

// The instants phases may be asked about: TDateTime has no date before the
// year 1 or after the year 9999.
TDateTime first_instant() { return EncodeDate(1, 1, 1); }
TDateTime last_instant() { return std::nextafter(EncodeDate(9999, 12, 31) + 1.0, 0.0); }

TDateTime clamped(TDateTime t) { return std::clamp(t, first_instant(), last_instant()); }

// TT of 00:00 of a date on the zone's clock.
TDateTime tt_of_midnight(QDate date, const QTimeZone& zone) {
    const TDateTime ut = clamped(ut_datetime(QDateTime(date, QTime(0, 0), zone)));
    return static_cast<TDateTime>(ut + delta_t(ut) / 86'400.0L);
}

// "02:28 MEZ".
QString clock_text(const QDateTime& local) {
    return local.toString(QStringLiteral("HH:mm")) + QLatin1Char(' ') + german_zone_name(local);
}

}  // namespace

std::vector<LocalPhase> month_phases(int year, int month, const QTimeZone& zone,
                                     const PhaseFunction& phases) {
    const QDate first(year, month, 1);
    // A day's margin on each side covers the rounding to the minute and the
    // small change of Delta T within the month; the exact choice is made by
    // the local date below.
    const TDateTime from = clamped(tt_of_midnight(first, zone) - 1.0);
    const TDateTime to = clamped(tt_of_midnight(first.addMonths(1), zone) + 1.0);
    std::vector<LocalPhase> shown;
    for (const PhaseEvent& event : phases(from, to)) {
        const QDateTime local = nearest_minute(civil_time(event.instant, zone));
        if (local.date().year() == year && local.date().month() == month)
            shown.push_back(LocalPhase{event.quarter, local});
    }
    return shown;
}

QString quarter_name(Quarter quarter) {
    // The quarters are pictures 0, 7, 14 and 21 of the picture sheet.
    return phase_name(static_cast<int>(quarter) * 7);
}

QString phase_short_text(const LocalPhase& phase) {
    const QString day = QString::number(phase.local.date().day()) + QLatin1Char('.');
    return phase.timed() ? day + QLatin1Char(' ') + phase.local.toString(QStringLiteral("HH:mm")) : day;
}

QString phase_full_text(const LocalPhase& phase) {
    const QString head = quarter_name(phase.quarter) + QStringLiteral(": ") + long_german_date(phase.local.date());
    if (phase.timed()) return head + QStringLiteral(", ") + clock_text(phase.local);
    return head + QStringLiteral("\nOhne Uhrzeit: So weit voraus sind die Erdrotation (ΔT)"
                                 "\nund die Bahn des Mondes nicht auf die Minute bekannt.");
}

QString phase_on_day_text(const LocalPhase& phase) {
    if (!phase.timed()) return quarter_name(phase.quarter) + QStringLiteral(" (ohne Uhrzeit)");
    return quarter_name(phase.quarter) + QStringLiteral(" um ") + clock_text(phase.local);
}

DayFacts day_facts(TDateTime noon, const LocalPhase* phase) {
    SkyPosition moon{};
    moon_position(moon, noon);
    return DayFacts{illuminated_fraction(noon), moon.distance, phase ? phase_on_day_text(*phase) : QString()};
}

const LocalPhase* phase_on(const std::vector<LocalPhase>& phases, QDate date) {
    const auto found = std::find_if(phases.begin(), phases.end(),
                                    [&](const LocalPhase& p) { return p.local.date() == date; });
    return found == phases.end() ? nullptr : &*found;
}

}  // namespace quendar
