#include "model/monthevents.h"

#include <algorithm>
#include <cmath>

namespace quendar {

namespace {

// The instants the astronomy may be asked about: TDateTime has no date
// before the year 1 or after the year 9999.
TDateTime first_instant() { return EncodeDate(1, 1, 1); }
TDateTime last_instant() { return std::nextafter(EncodeDate(9999, 12, 31) + 1.0, 0.0); }

TDateTime clamped(TDateTime t) { return std::clamp(t, first_instant(), last_instant()); }

}  // namespace

TDateTime clamped_to_range(TDateTime tt) { return clamped(tt); }

TtInstant tt_of_midnight(QDate date, const QTimeZone& zone) {
    const UtInstant ut{clamped(ut_instant(QDateTime(date, QTime(0, 0), zone)).days)};
    return TtInstant{clamped(to_tt(ut).days)};
}

TtSpan month_span(int year, int month, const QTimeZone& zone) {
    const QDate first(year, month, 1);
    return TtSpan{tt_of_midnight(first, zone), tt_of_midnight(first.addMonths(1), zone)};
}

std::vector<LocalPhase> month_phases(int year, int month, const QTimeZone& zone,
                                     const PhaseFunction& phases) {
    // A day's margin on each side covers the rounding to the minute and the
    // small change of Delta T within the month; the exact choice is made by
    // the local date below.
    const TtSpan span = month_span(year, month, zone);
    const TDateTime from = clamped(span.from.days - 1.0);
    const TDateTime to = clamped(span.to.days + 1.0);
    std::vector<LocalPhase> shown;
    for (const PhaseEvent& event : phases(from, to)) {
        const QDateTime local = nearest_minute(civil_time(TtInstant{event.instant}, zone));
        if (local.date().year() == year && local.date().month() == month)
            shown.push_back(LocalPhase{event.quarter, local});
    }
    return shown;
}

std::vector<LocalHorizonEvent> month_horizon_events(int year, int month, const QTimeZone& zone,
                                                    const GeoPlace& place, const HorizonFunction& horizon,
                                                    const DirectionFunction& direction) {
    constexpr TDateTime minute = 1.0 / 1440;
    const TtSpan span = month_span(year, month, zone);
    std::vector<LocalHorizonEvent> shown;
    for (const HorizonEvent& event : horizon(place, clamped(span.from.days - minute), clamped(span.to.days + minute))) {
        const QDateTime local = nearest_minute(civil_time(TtInstant{event.instant}, zone));
        if (local.date().year() != year || local.date().month() != month) continue;
        shown.push_back(LocalHorizonEvent{event.crossing, local});
        if (direction) shown.back().azimuth = direction(place, event.instant).azimuth;
    }
    return shown;
}

const LocalPhase* phase_on(const std::vector<LocalPhase>& phases, QDate date) {
    const auto found = std::find_if(phases.begin(), phases.end(),
                                    [&](const LocalPhase& p) { return p.local.date() == date; });
    return found == phases.end() ? nullptr : &*found;
}

}  // namespace quendar
