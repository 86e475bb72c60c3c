#include "model/monthmodel.h"

#include "model/skytexts.h"

#include "horizon.h"
#include "model/civiltime.h"
#include "moon.h"
#include "phases.h"

namespace quendar {

DayFacts day_facts(TDateTime noon, const LocalPhase* phase) {
    SkyPosition moon{};
    moon_position(moon, noon);
    return DayFacts{illuminated_fraction(noon), moon.distance, phase ? phase_on_day_text(*phase) : QString(),
                    QString(), delta_t(noon)};
}

MonthModel::MonthModel(QObject* parent)
    : QObject(parent),
      date_(2000, 1, 1),
      age_(library_ages()),
      phase_function_([](TDateTime from, TDateTime to) { return principal_phases(from, to); }),
      sky_functions_(library_sky_functions()) {
    pending_.setSingleShot(true);
    // A zero timer fires once the window system's queued events have all
    // been handled: the end of a burst.
    pending_.setInterval(0);
    connect(&pending_, &QTimer::timeout, this, &MonthModel::month_changed);
}

void MonthModel::set_date(QDate date) {
    if (!date.isValid() || date == date_) return;
    const bool same_month = date.year() == date_.year() && date.month() == date_.month();
    const bool defer = std::exchange(defer_next_, false);
    date_ = date;
    if (same_month) {
        // A deferred month is not shown yet; it is shown with this day.
        if (!pending_.isActive()) emit day_changed(date);
        return;
    }
    invalidate();
    if (defer) {
        pending_.start();
        return;
    }
    pending_.stop();
    emit month_changed();
}

void MonthModel::set_age_function(AgeFunction age) {
    // No signal: the views ask again at their next month or repaint.
    age_ = std::move(age);
    invalidate();
}

void MonthModel::set_phase_function(PhaseFunction phases) {
    phase_function_ = std::move(phases);
    invalidate();
    emit month_changed();
}

void MonthModel::set_sky_functions(SkyFunctions sky) {
    sky_functions_ = std::move(sky);
    invalidate();
    emit month_changed();
}

void MonthModel::set_time_zone(const QTimeZone& zone) {
    zone_ = zone;
    invalidate();
    emit month_changed();
}

void MonthModel::set_place(std::optional<Place> place) {
    place_ = std::move(place);
    invalidate();
    emit month_changed();
}

void MonthModel::set_clock(std::optional<Place> place, const QTimeZone& zone) {
    place_ = std::move(place);
    zone_ = zone;
    invalidate();
    emit month_changed();
}

QTimeZone MonthModel::zone() const {
    if (place_) return place_->zone;
    return zone_ ? *zone_ : QTimeZone::systemTimeZone();
}

QString MonthModel::title() const {
    return sheet_title(date_.year(), date_.month());
}

MonthGrid MonthModel::grid() const {
    return MonthGrid(date_);
}

void MonthModel::invalidate() {
    ++generation_;
    days_.reset();
    pictures_.reset();
    phases_.reset();
    facts_.reset();
    horizon_.reset();
    sky_.reset();
    reported_ = false;
}

void MonthModel::computed_failure(const QString& message) const {
    // A month fails as a whole and is reported once: its ages, phases and
    // facts share one report.
    if (std::exchange(reported_, true)) return;
    emit failed(message);
}

const std::vector<DayPhase>& MonthModel::days() const {
    if (days_) return *days_;
    std::vector<DayPhase> days;
    try {
        days = month_day_phases(date_.year(), date_.month(), age_);
    } catch (...) {
        days.clear();
        days_.emplace();
        computed_failure(message_of(std::current_exception()));
        return *days_;
    }
    days_ = std::move(days);
    return *days_;
}

const std::vector<int>& MonthModel::pictures() const {
    if (pictures_) return *pictures_;
    // Without an estimate the ages themselves make the pictures: computed
    // once, for the tooltips too.
    if (days_ || !age_.estimate()) {
        pictures_.emplace();
        for (const DayPhase& day : days()) pictures_->push_back(day.picture);
        return *pictures_;
    }
    try {
        pictures_ = month_day_pictures(date_.year(), date_.month(), age_);
    } catch (...) {
        pictures_.emplace();
        computed_failure(message_of(std::current_exception()));
    }
    return *pictures_;
}

const std::vector<LocalPhase>& MonthModel::phases() const {
    if (phases_) return *phases_;
    try {
        phases_ = month_phases(date_.year(), date_.month(), zone(), phase_function_);
    } catch (...) {
        phases_.emplace();
        computed_failure(message_of(std::current_exception()));
    }
    return *phases_;
}

const std::vector<LocalHorizonEvent>& MonthModel::horizon_events() const {
    if (horizon_) return *horizon_;
    horizon_.emplace();
    if (!place_ || date_.year() >= first_untimed_year || !sky_functions_.horizon) return *horizon_;
    try {
        const GeoPlace geo{place_->position.latitude, place_->position.longitude};
        horizon_ = month_horizon_events(date_.year(), date_.month(), zone(), geo, sky_functions_.horizon,
                                        sky_functions_.moon_horizontal);
    } catch (...) {
        horizon_->clear();
        computed_failure(message_of(std::current_exception()));
    }
    return *horizon_;
}

const MonthSky& MonthModel::sky() const {
    if (sky_) return *sky_;
    try {
        std::optional<GeoPlace> geo;
        if (place_) geo = GeoPlace{place_->position.latitude, place_->position.longitude};
        sky_ = month_sky(date_.year(), date_.month(), zone(), geo, phases(), sky_functions_);
    } catch (...) {
        sky_.emplace();
        computed_failure(message_of(std::current_exception()));
    }
    return *sky_;
}

std::vector<PhaseNote> MonthModel::phase_notes() const {
    std::optional<QString> place_name;
    if (place_) place_name = place_->name;
    std::vector<PhaseNote> notes;
    for (const LocalPhase& phase : phases()) notes.push_back(phase_note(sky(), phase, place_name));
    return notes;
}

QString MonthModel::horizon_text(QDate date) const {
    if (!place_) return no_place_horizon_line();
    if (date.year() >= first_untimed_year) return untimed_horizon_line(place_->name);
    DayHorizon day;
    for (const LocalHorizonEvent& event : horizon_events())
        if (event.local.date() == date) day.events.push_back(event);
    const QDateTime noon(date, QTime(12, 0), zone());
    if (day.events.empty() && sky_functions_.moon_altitude) {
        // Up or down all day: where the Moon stands at noon tells which.
        const GeoPlace geo{place_->position.latitude, place_->position.longitude};
        day.above = sky_functions_.moon_altitude(geo, to_tt(ut_instant(noon)).days) > 0;
    }
    const QDateTime& named = day.events.empty() ? noon : day.events.front().local;
    return horizon_line(day, place_->name, german_zone_name(named));
}

const std::vector<DayFacts>& MonthModel::facts() const {
    if (facts_) return *facts_;
    std::vector<DayFacts> facts;
    try {
        const std::vector<LocalPhase>& events = phases();
        const MonthSky& month_sky = sky();
        std::optional<QString> place_name;
        if (place_) place_name = place_->name;
        for (int d = 1, n = day_count(); d <= n; ++d) {
            const QDate date(date_.year(), date_.month(), d);
            // The picture's instant: 12:00 of the day read as TT.
            facts.push_back(day_facts(to_datetime(date) + 0.5, phase_on(events, date)));
            DayFacts& day = facts.back();
            for (const FullMoonDistance& full : month_sky.full_moons)
                if (full.day == date) day.phase_event += full_moon_size_suffix(full.distance_km);
            day.horizon = horizon_text(date);
            day.picture_local = nearest_minute(civil_time(TtInstant{to_datetime(date) + 0.5}, zone()));
            day.sky = sky_lines(month_sky, date, zone(), place_name);
        }
    } catch (...) {
        facts.clear();
        computed_failure(message_of(std::current_exception()));
    }
    facts_ = std::move(facts);
    return *facts_;
}

QString MonthModel::day_text(int day) const {
    const std::vector<DayPhase>& shown = days();
    if (day < 1 || day > static_cast<int>(shown.size())) return {};
    const std::vector<DayFacts>& known = facts();
    if (known.empty()) return {};
    const auto i = static_cast<std::size_t>(day - 1);
    return day_tooltip(date_.year(), date_.month(), day, shown[i], known[i]);
}

}  // namespace quendar
