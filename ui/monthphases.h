// The principal phases of the Moon that fall in a calendar month on the
// clock of a time zone, and their German texts for the panel, its tooltips
// and the day tooltips.
#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTimeZone>

#include <functional>
#include <vector>

#include "monthsheet.h"
#include "phases.h"

namespace quendar {

// principal_phases or a stand-in (for tests): the events with
// from <= instant < to, in TT, in time order.
using PhaseFunction = std::function<std::vector<PhaseEvent>(TDateTime from, TDateTime to)>;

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

// The principal phases whose local date (after rounding to the minute) lies
// in the given month, in time order.  Asks phases once, for the month's
// span in TT widened by a day on each side; an instant past the end of the
// year 9999 is never asked for.  Throws what phases and delta_t throw.
std::vector<LocalPhase> month_phases(int year, int month, const QTimeZone& zone,
                                     const PhaseFunction& phases);

// "Neumond", "Erstes Viertel", "Vollmond", "Letztes Viertel".
QString quarter_name(Quarter quarter);

// The panel's entry: "24. 02:28", or "24." from first_untimed_year on.
QString phase_short_text(const LocalPhase& phase);

// The entry's full text: "Vollmond: Donnerstag, 24. Dezember 2026, 02:28 MEZ";
// from first_untimed_year on the date and, on two more lines, why the time
// is missing.
QString phase_full_text(const LocalPhase& phase);

// The phase in a day's tooltip: "Vollmond um 02:28 MEZ", or "Vollmond (ohne
// Uhrzeit)" from first_untimed_year on.
QString phase_on_day_text(const LocalPhase& phase);

// The phase whose local date is date, or nullptr.  (Principal phases are
// six days apart or more, so a day holds one at most.)
const LocalPhase* phase_on(const std::vector<LocalPhase>& phases, QDate date);

// What the tooltip of a day tells beyond its picture, at the picture's
// instant noon (12:00 of the day, read as TT like moon_age's argument): the
// lit fraction and the Moon's distance, and phase's text when one falls on
// the day.  A full Sun and Moon position each: asked for when a tooltip or
// a screen reader needs it, not for every day of every month shown.
DayFacts day_facts(TDateTime noon, const LocalPhase* phase);

}  // namespace quendar
