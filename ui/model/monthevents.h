// The principal phases of the Moon, and its rises and sets at a place, that
// fall in a calendar month on the clock of a time zone.
#pragma once

#include <QDate>
#include <QDateTime>
#include <QTimeZone>

#include <functional>
#include <limits>
#include <vector>

#include "model/civiltime.h"
#include "phases.h"
#include "riseset.h"
#include "sky.h"

namespace quendar {

// principal_phases or a stand-in (for tests): the events with
// from <= instant < to, in TT, in time order.
using PhaseFunction = std::function<std::vector<PhaseEvent>(TDateTime from_tt, TDateTime to_tt)>;

// From this year on a phase is shown with its day only: neither Delta T (an
// extrapolation of the Earth's slowing rotation) nor the truncated lunar
// theory is good to the minute there.
inline constexpr int first_untimed_year = 2200;

// A principal phase on a zone's clock.
struct LocalPhase {
    Quarter quarter;
    QDateTime local;  // rounded to the nearest minute; its date is the phase's day

    bool timed() const { return local.date().year() < first_untimed_year; }
};

// TT of 00:00 of a date on the zone's clock, clamped to the instants the
// astronomy accepts (the years 1 to 9999).
TtInstant tt_of_midnight(QDate date, const QTimeZone& zone);
// An instant in TT clamped to those instants.
TDateTime clamped_to_range(TDateTime tt);

// The TT span of a month of local days in zone: from 00:00 of the first day
// to 00:00 of the next month's first day, on the zone's clock, clamped to the
// instants the astronomy accepts (the years 1 to 9999).
struct TtSpan {
    TtInstant from, to;
};
TtSpan month_span(int year, int month, const QTimeZone& zone);

// The principal phases whose local date (after rounding to the minute) lies
// in the given month, in time order.  Asks phases once, for the month's
// span in TT widened by a day on each side; an instant past the end of the
// year 9999 is never asked for.  Throws what phases and delta_t throw.
std::vector<LocalPhase> month_phases(int year, int month, const QTimeZone& zone,
                                     const PhaseFunction& phases);

// moon_rises_and_sets or a stand-in (for tests).
using HorizonFunction =
    std::function<std::vector<HorizonEvent>(const GeoPlace& place, TDateTime from_tt, TDateTime to_tt)>;

// moon_horizontal or a stand-in (for tests): where the Moon stands at the
// place at an instant in TT.
using DirectionFunction = std::function<HorizontalPosition(const GeoPlace& place, TDateTime tt)>;

// A moonrise or moonset on a zone's clock.
struct LocalHorizonEvent {
    HorizonCrossing crossing;
    QDateTime local;  // rounded to the nearest minute; its date is the event's day
    // The Moon's azimuth at the event's instant, degrees from north through
    // east; NaN where it was not asked for.
    long double azimuth = std::numeric_limits<long double>::quiet_NaN();
};

// The moonrises and moonsets at place whose local date (after rounding to
// the minute) lies in the given month, in time order: one query for the
// month's span in TT, widened by a minute on each side for the rounding.
// With a direction, each carries the Moon's azimuth at its exact instant
// (not at the rounded minute).  Throws what horizon, direction and delta_t
// throw.
std::vector<LocalHorizonEvent> month_horizon_events(int year, int month, const QTimeZone& zone,
                                                    const GeoPlace& place, const HorizonFunction& horizon,
                                                    const DirectionFunction& direction = {});

// The phase whose local date is date, or nullptr.  (Principal phases are
// six days apart or more, so a day holds one at most.)
const LocalPhase* phase_on(const std::vector<LocalPhase>& phases, QDate date);

}  // namespace quendar
