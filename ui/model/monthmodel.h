// The shown month: the one model behind every view of the window.
//
// The model holds the picked date (as the date picker, the window's one
// state, hands it over), the clock's time zone and the place, and computes
// once per month what the views show: the Moon's age and picture of every
// day, the month's principal phases on the clock, and the facts of the day
// tooltips, which are also the days' names for screen readers.  The sheet,
// the phase line, the tooltips and the accessibility tree read it and redraw
// when it says that the month changed; none of them computes astronomy.
//
// The work is done when it is first asked for, so that a window not yet
// shown computes nothing for a month it never shows, and at most once per
// month and inputs.  Failures of the astronomy are caught here and
// reported once per month through failed(); what failed stays empty (a
// blank sheet, an empty phase line), never half-filled.
#pragma once

#include <QDate>
#include <QObject>
#include <QString>
#include <QTimeZone>
#include <QTimer>

#include <optional>
#include <vector>

#include "model/dayphases.h"
#include "model/germantexts.h"
#include "model/monthevents.h"
#include "model/monthgrid.h"
#include "model/monthsky.h"
#include "model/skytexts.h"
#include "place/place.h"
#include "riseset.h"

namespace quendar {

// What the tooltip of a day tells beyond its picture, at the picture's
// instant noon (12:00 of the day, read as TT like moon_age's argument): the
// lit fraction, the Moon's distance and Delta T, and phase's text when one
// falls on the day.  A full Sun and Moon position.
DayFacts day_facts(TDateTime noon, const LocalPhase* phase);

class MonthModel : public QObject {
    Q_OBJECT
public:
    explicit MonthModel(QObject* parent = nullptr);

    // The picked date.  A date of another month makes the model compute that
    // month when it is next asked; the same month only moves the day.
    void set_date(QDate date);
    QDate date() const { return date_; }

    // The next change of month (a wheel step in a burst) is computed once
    // the events queued behind it have been handled, not at once: a burst
    // of steps computes only the month it ends on.
    void defer_next_month() { defer_next_ = true; }

    // The source of the Moon's ages (library_ages unless replaced by tests);
    // the views take it up at their next month or repaint.
    void set_age_function(AgeFunction age);
    // The source of the principal phases (principal_phases unless replaced
    // by tests).
    void set_phase_function(PhaseFunction phases);
    // The sources of the eclipses, apsides, the Moon's rises and sets and
    // what the place sees of them (the library's unless replaced by tests).
    void set_sky_functions(SkyFunctions sky);
    // The sources in use, for the export to compute from the same ones.
    const PhaseFunction& phase_function() const { return phase_function_; }
    const SkyFunctions& sky_functions() const { return sky_functions_; }
    // The clock's zone while there is no place: the system's unless set.
    void set_time_zone(const QTimeZone& zone);
    // The place the Moon is seen from, with the zone of its clock; none by
    // default.  Without a place there are no moonrise and moonset, and the
    // Moon is seen as from the north.
    void set_place(std::optional<Place> place);
    // Both at once, with one change of month: the place (or none) and the
    // clock's zone while there is no place.
    void set_clock(std::optional<Place> place, const QTimeZone& zone);
    const std::optional<Place>& place() const { return place_; }

    // The zone of every clock time shown: the place's, else the one set,
    // else the system's.
    QTimeZone zone() const;
    // Whether the pictures are turned for a southern place.
    bool southern() const { return place_ && place_->southern(); }

    // The month's title, "Dezember 2026".
    QString title() const;
    // Where the month's days lie on the sheet.
    MonthGrid grid() const;
    // Days of the month.
    int day_count() const { return date_.daysInMonth(); }
    // Days on the sheet: those of the month, or none once their ages have
    // failed.  Computes nothing (an assistive technology asks for it while
    // the window is being built).
    int shown_day_count() const {
        return (days_ && days_->empty()) || (pictures_ && pictures_->empty()) ? 0 : day_count();
    }

    // The Moon's age and picture at 12:00 TT of every day of the month, in
    // order; empty when their computation failed.  Computes them at the
    // first call for a month.
    const std::vector<DayPhase>& days() const;
    // The picture of every day of the month, as days() has them, in order;
    // empty when they could not be computed.  Computed at the first call for
    // a month, from the ages' estimate where it decides (month_day_pictures),
    // so that the sheet of a new month waits for no more than it shows.
    const std::vector<int>& pictures() const;
    // The month's principal phases on the clock of zone(); empty when their
    // search failed.
    const std::vector<LocalPhase>& phases() const;
    // The month's moonrises and moonsets at the place, on its clock, from
    // the first local day's start to the last one's end, in time order, each
    // with the Moon's azimuth then (from the sky functions' moon_horizontal;
    // NaN without it); empty without a place and from first_untimed_year on.
    const std::vector<LocalHorizonEvent>& horizon_events() const;
    // The month's eclipses and apsides on the clock of zone(), seen from the
    // place; empty when their search failed.
    const MonthSky& sky() const;
    // For each of phases(), what the phase line shows of an eclipse at it.
    std::vector<PhaseNote> phase_notes() const;
    // Tooltip and accessible name of a day of the month; empty for a day
    // outside it and for every day while days() is empty.
    QString day_text(int day) const;

    // Changes whenever what the model computes changes (another month,
    // another input): views keep what they drew with it.
    quint64 generation() const { return generation_; }

signals:
    // The month, or how it is computed, changed: every view reads anew.
    void month_changed();
    // The picked day moved within the shown month.
    void day_changed(QDate date);
    // A month's ages, phases or day facts could not be computed: once per
    // month and inputs, with the error's message.
    void failed(const QString& message) const;

private:
    void invalidate();
    void computed_failure(const QString& message) const;
    const std::vector<DayFacts>& facts() const;
    QString horizon_text(QDate date) const;

    QDate date_;
    AgeFunction age_;
    PhaseFunction phase_function_;
    SkyFunctions sky_functions_;
    std::optional<QTimeZone> zone_;
    std::optional<Place> place_;
    bool defer_next_ = false;
    quint64 generation_ = 0;
    QTimer pending_;

    // Computed when first asked for; reset by invalidate().
    mutable std::optional<std::vector<DayPhase>> days_;
    mutable std::optional<std::vector<int>> pictures_;
    mutable std::optional<std::vector<LocalPhase>> phases_;
    mutable std::optional<std::vector<DayFacts>> facts_;
    mutable std::optional<std::vector<LocalHorizonEvent>> horizon_;
    mutable std::optional<MonthSky> sky_;
    mutable bool reported_ = false;  // a failure of this month was reported
};

}  // namespace quendar
