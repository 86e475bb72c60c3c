#include "model/daysky.h"

#include <QLocale>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <stdexcept>

#include "model/civiltime.h"
#include "model/compass.h"
#include "model/germantexts.h"
#include "model/monthevents.h"
#include "model/monthmodel.h"

namespace quendar {

namespace {

constexpr long double pi = 3.141592653589793238462643383279502884L;
constexpr long double degree = pi / 180;
// The almanac's sunrise and sunset: the centre 50' below the horizon.
constexpr long double sunrise_altitude = -50.0L / 60;
constexpr long double minutes_per_day = 1440;

const QLocale& german_locale() {
    static thread_local const QLocale locale(QLocale::German, QLocale::Germany);
    return locale;
}

// Whole degrees with a true minus sign: "62°", "−5°".
QString degrees_text(long double value) {
    const long long whole = std::llround(value);
    return (whole < 0 ? QStringLiteral("−") : QString()) + QString::number(std::llabs(whole)) + QStringLiteral("°");
}

QString hhmm(const QDateTime& local) { return local.toString(QStringLiteral("HH:mm")); }

QString day_month(QDate day) { return german_locale().toString(day, QStringLiteral("d. MMMM")); }

const QString untimed_reason = QStringLiteral(
    "Ohne Uhrzeit: So weit voraus sind die Erdrotation (ΔT) und die Bahn des Mondes nicht auf die Minute bekannt.");

// The apparent altitude a curve shows: refraction's standard formula stops
// at -2 degrees with a step of 44.5' to nothing; the curve tapers it off
// down to -4 degrees instead, so that it does not jump below the horizon.
long double shown_altitude(long double true_altitude) {
    if (true_altitude >= -2) return true_altitude + refraction(true_altitude);
    if (true_altitude <= -4) return true_altitude;
    return true_altitude + refraction(-2) * (true_altitude + 4) / 2;
}

// The spans of [from, to] in which a state holds, as the window shows them:
// it holds at from when at_start; events (in time order) that open it start
// a span while it does not hold, events that close it end one while it does;
// a span still open at to ends there.
template <class Event, class Opens, class Closes>
std::vector<SkySpan> spans_of_state(bool at_start, TDateTime from, TDateTime to, const std::vector<Event>& events,
                                    Opens opens, Closes closes) {
    std::vector<SkySpan> spans;
    bool holds = at_start;
    TDateTime since = from;
    for (const Event& event : events) {
        if (!holds && opens(event)) {
            holds = true;
            since = event.instant;
        } else if (holds && closes(event)) {
            holds = false;
            spans.push_back({since, event.instant});
        }
    }
    if (holds) spans.push_back({since, to});
    return spans;
}

}  // namespace

SkyBand sky_band(long double sun_true_altitude) {
    if (sun_true_altitude > sunrise_altitude) return SkyBand::Day;
    if (sun_true_altitude > -6) return SkyBand::Civil;
    if (sun_true_altitude > -12) return SkyBand::Nautical;
    if (sun_true_altitude > -18) return SkyBand::Astronomical;
    return SkyBand::Night;
}

const SkySample& DaySky::sample_at(TDateTime tt) const {
    const long double minutes = (tt - from_tt) * minutes_per_day;
    const long long i = std::llround(std::clamp<long double>(minutes, 0, static_cast<long double>(samples.size() - 1)));
    return samples[static_cast<std::size_t>(i)];
}

long double lit_fraction(const HorizontalPosition& moon, const HorizontalPosition& sun) {
    // The elongation psi from the two directions, the phase angle i from
    // psi and the two distances (Meeus 48.2, 48.3).
    const long double a1 = moon.altitude * degree, a2 = sun.altitude * degree;
    const long double cos_psi = std::clamp(
        std::sin(a1) * std::sin(a2) + std::cos(a1) * std::cos(a2) * std::cos((moon.azimuth - sun.azimuth) * degree),
        -1.0L, 1.0L);
    const long double psi = std::acos(cos_psi);
    const long double i = std::atan2(sun.distance_km * std::sin(psi), moon.distance_km - sun.distance_km * cos_psi);
    return (1 + std::cos(i)) / 2;
}

QString sign_name(int sign) {
    static const std::array<QString, 12> names = {
        QStringLiteral("Widder"), QStringLiteral("Stier"),      QStringLiteral("Zwillinge"), QStringLiteral("Krebs"),
        QStringLiteral("Löwe"),   QStringLiteral("Jungfrau"),   QStringLiteral("Waage"),     QStringLiteral("Skorpion"),
        QStringLiteral("Schütze"), QStringLiteral("Steinbock"), QStringLiteral("Wassermann"), QStringLiteral("Fische")};
    return sign >= 0 && sign < 12 ? names[static_cast<std::size_t>(sign)] : QString();
}

QString constellation_name(const std::string& abbreviation) {
    // The German names of the 88 IAU constellations.
    static const std::map<std::string, QString> names = {
        {"And", QStringLiteral("Andromeda")},        {"Ant", QStringLiteral("Luftpumpe")},
        {"Aps", QStringLiteral("Paradiesvogel")},    {"Aql", QStringLiteral("Adler")},
        {"Aqr", QStringLiteral("Wassermann")},       {"Ara", QStringLiteral("Altar")},
        {"Ari", QStringLiteral("Widder")},           {"Aur", QStringLiteral("Fuhrmann")},
        {"Boo", QStringLiteral("Bärenhüter")},       {"Cae", QStringLiteral("Grabstichel")},
        {"Cam", QStringLiteral("Giraffe")},          {"Cap", QStringLiteral("Steinbock")},
        {"Car", QStringLiteral("Kiel des Schiffs")}, {"Cas", QStringLiteral("Kassiopeia")},
        {"Cen", QStringLiteral("Zentaur")},          {"Cep", QStringLiteral("Kepheus")},
        {"Cet", QStringLiteral("Walfisch")},         {"Cha", QStringLiteral("Chamäleon")},
        {"Cir", QStringLiteral("Zirkel")},           {"CMa", QStringLiteral("Großer Hund")},
        {"CMi", QStringLiteral("Kleiner Hund")},     {"Cnc", QStringLiteral("Krebs")},
        {"Col", QStringLiteral("Taube")},            {"Com", QStringLiteral("Haar der Berenike")},
        {"CrA", QStringLiteral("Südliche Krone")},   {"CrB", QStringLiteral("Nördliche Krone")},
        {"Crt", QStringLiteral("Becher")},           {"Cru", QStringLiteral("Kreuz des Südens")},
        {"Crv", QStringLiteral("Rabe")},             {"CVn", QStringLiteral("Jagdhunde")},
        {"Cyg", QStringLiteral("Schwan")},           {"Del", QStringLiteral("Delfin")},
        {"Dor", QStringLiteral("Schwertfisch")},     {"Dra", QStringLiteral("Drache")},
        {"Equ", QStringLiteral("Füllen")},           {"Eri", QStringLiteral("Eridanus")},
        {"For", QStringLiteral("Chemischer Ofen")},  {"Gem", QStringLiteral("Zwillinge")},
        {"Gru", QStringLiteral("Kranich")},          {"Her", QStringLiteral("Herkules")},
        {"Hor", QStringLiteral("Pendeluhr")},        {"Hya", QStringLiteral("Wasserschlange")},
        {"Hyi", QStringLiteral("Kleine Wasserschlange")}, {"Ind", QStringLiteral("Indianer")},
        {"Lac", QStringLiteral("Eidechse")},         {"Leo", QStringLiteral("Löwe")},
        {"Lep", QStringLiteral("Hase")},             {"Lib", QStringLiteral("Waage")},
        {"LMi", QStringLiteral("Kleiner Löwe")},     {"Lup", QStringLiteral("Wolf")},
        {"Lyn", QStringLiteral("Luchs")},            {"Lyr", QStringLiteral("Leier")},
        {"Men", QStringLiteral("Tafelberg")},        {"Mic", QStringLiteral("Mikroskop")},
        {"Mon", QStringLiteral("Einhorn")},          {"Mus", QStringLiteral("Fliege")},
        {"Nor", QStringLiteral("Winkelmaß")},        {"Oct", QStringLiteral("Oktant")},
        {"Oph", QStringLiteral("Schlangenträger")},  {"Ori", QStringLiteral("Orion")},
        {"Pav", QStringLiteral("Pfau")},             {"Peg", QStringLiteral("Pegasus")},
        {"Per", QStringLiteral("Perseus")},          {"Phe", QStringLiteral("Phönix")},
        {"Pic", QStringLiteral("Maler")},            {"PsA", QStringLiteral("Südlicher Fisch")},
        {"Psc", QStringLiteral("Fische")},           {"Pup", QStringLiteral("Achterdeck des Schiffs")},
        {"Pyx", QStringLiteral("Schiffskompass")},   {"Ret", QStringLiteral("Netz")},
        {"Scl", QStringLiteral("Bildhauer")},        {"Sco", QStringLiteral("Skorpion")},
        {"Sct", QStringLiteral("Schild")},           {"Ser", QStringLiteral("Schlange")},
        {"Sex", QStringLiteral("Sextant")},          {"Sge", QStringLiteral("Pfeil")},
        {"Sgr", QStringLiteral("Schütze")},          {"Tau", QStringLiteral("Stier")},
        {"Tel", QStringLiteral("Teleskop")},         {"TrA", QStringLiteral("Südliches Dreieck")},
        {"Tri", QStringLiteral("Dreieck")},          {"Tuc", QStringLiteral("Tukan")},
        {"UMa", QStringLiteral("Großer Bär")},       {"UMi", QStringLiteral("Kleiner Bär")},
        {"Vel", QStringLiteral("Segel des Schiffs")}, {"Vir", QStringLiteral("Jungfrau")},
        {"Vol", QStringLiteral("Fliegender Fisch")}, {"Vul", QStringLiteral("Fuchs")}};
    const auto found = names.find(abbreviation);
    return found != names.end() ? found->second : QString::fromStdString(abbreviation);
}

DaySky compute_day_sky(QDate date, const Place& place, const SkyFunctions& sky, int picture, long double age) {
    DaySky day;
    day.date = date;
    day.place_name = place.name;
    day.zone = place.zone;
    day.place = GeoPlace{place.position.latitude, place.position.longitude};
    day.start = QDateTime(date, QTime(12, 0), place.zone);
    day.end = QDateTime(date.addDays(1), QTime(12, 0), place.zone);
    day.from_tt = clamped_to_range(to_tt(ut_instant(day.start)).days);
    day.to_tt = clamped_to_range(to_tt(ut_instant(day.end)).days);
    day.timed = date.year() < first_untimed_year;
    day.picture = picture;
    day.waxing = age < 29.530589L / 2;
    const GeoPlace& geo = day.place;

    // The curves, a point a minute: 1441 on most days, 1381 or 1501 on the
    // days the clock changes.
    const int minutes = std::max(1, static_cast<int>(std::lround(day.start.secsTo(day.end) / 60.0)));
    const std::vector<SkyTrackPoint> track = sky.track(geo, day.from_tt, day.to_tt, minutes + 1);
    day.samples.reserve(track.size());
    for (const SkyTrackPoint& point : track) {
        day.samples.push_back(SkySample{point.instant, shown_altitude(point.moon.altitude), point.moon.azimuth,
                                        shown_altitude(point.sun.altitude), point.sun.altitude});
    }
    if (day.samples.empty()) throw std::runtime_error("Der Verlauf des Tages am Himmel fehlt.");

    // The Moon's rises and sets (its upper limb with refraction, as the
    // sheet's) and upper culminations, each with its direction.
    const std::vector<HorizonEvent> crossings = sky.horizon(geo, day.from_tt, day.to_tt);
    for (const HorizonEvent& event : crossings) {
        const HorizontalPosition at = sky.moon_horizontal(geo, event.instant);
        day.moon.push_back(MoonMark{event.crossing == HorizonCrossing::Rise ? MoonMark::Kind::Rise : MoonMark::Kind::Set,
                                    event.instant, at.altitude + refraction(at.altitude), at.azimuth});
    }
    std::optional<TDateTime> culmination;
    for (const MoonTransit& transit : sky.transits(geo, day.from_tt, day.to_tt)) {
        if (transit.kind != Culmination::Upper) continue;
        const HorizontalPosition at = sky.moon_horizontal(geo, transit.instant);
        day.moon.push_back(MoonMark{MoonMark::Kind::Culmination, transit.instant,
                                    transit.altitude + refraction(transit.altitude), at.azimuth});
        if (!culmination) culmination = transit.instant;
    }
    std::stable_sort(day.moon.begin(), day.moon.end(), [](const MoonMark& a, const MoonMark& b) { return a.tt < b.tt; });
    day.moon_up_at_start = sky.moon_altitude(geo, day.from_tt) > 0;

    // The dark hours without the Moon: the Sun below -18 degrees (between
    // the astronomical dusk and dawn) and the Moon below the horizon
    // (between its set and rise), both as spans of the window.
    day.sun = sky.sun(geo, day.from_tt, day.to_tt);
    const std::vector<SkySpan> night = spans_of_state(
        day.samples.front().sun_true_altitude < -18, day.from_tt, day.to_tt, day.sun,
        [](const SunEvent& e) { return e.crossing == SunCrossing::AstronomicalDusk; },
        [](const SunEvent& e) { return e.crossing == SunCrossing::AstronomicalDawn; });
    day.night = !night.empty();
    const std::vector<SkySpan> moonless = spans_of_state(
        !day.moon_up_at_start, day.from_tt, day.to_tt, crossings,
        [](const HorizonEvent& e) { return e.crossing == HorizonCrossing::Set; },
        [](const HorizonEvent& e) { return e.crossing == HorizonCrossing::Rise; });
    for (const SkySpan& a : night)
        for (const SkySpan& b : moonless) {
            const TDateTime from = std::max(a.from, b.from), to = std::min(a.to, b.to);
            if (from < to) day.dark.push_back({from, to});
        }

    // Lit fraction and diameter at the culmination, else in the middle of
    // the window; the Moon as the place sees it.
    const TDateTime middle = day.from_tt + (day.to_tt - day.from_tt) / 2;
    day.fact_tt = culmination.value_or(middle);
    const HorizontalPosition moon = sky.moon_horizontal(geo, day.fact_tt);
    const HorizontalPosition sun = sky.sun_horizontal(geo, day.fact_tt);
    day.lit_fraction = lit_fraction(moon, sun);
    day.diameter_arcmin = 2 * std::asin(moon_radius_km / moon.distance_km) / degree * 60;

    // Sign, constellation and course in declination at the window's middle
    // (midnight): the sign since its entry, the course until the next turn.
    const std::vector<SignEntry> before = sky.sign_entries(clamped_to_range(middle - 4), middle);
    if (!before.empty()) {
        day.sign = before.back().sign;
        day.sign_since = before.back().instant;
    }
    day.later_signs = sky.sign_entries(middle, day.to_tt);
    day.constellation = constellation_name(sky.constellation(middle));
    const std::vector<DeclinationTurn> turns =
        sky.declination_turns(clamped_to_range(middle - 16), clamped_to_range(middle + 16));
    const DeclinationTurn* previous = nullptr;
    const DeclinationTurn* next = nullptr;
    for (const DeclinationTurn& turn : turns) {
        if (turn.instant <= middle) previous = &turn;
        else if (!next) next = &turn;
    }
    if (previous) day.rising = !previous->northern;
    else if (next) day.rising = next->northern;
    if (next) day.turn = next->instant;
    return day;
}

namespace {

QString moon_horizon_text(const DaySky& sky) {
    QStringList parts;
    bool rises = false, sets = false;
    for (const MoonMark& mark : sky.moon) {
        if (mark.kind == MoonMark::Kind::Culmination) continue;
        const bool rise = mark.kind == MoonMark::Kind::Rise;
        (rise ? rises : sets) = true;
        const QString name = rise ? QStringLiteral("Mondaufgang") : QStringLiteral("Monduntergang");
        parts << (sky.timed ? name + QLatin1Char(' ') + hhmm(sky.local(mark.tt)) : name) +
                     QStringLiteral(" (%1)").arg(compass_direction(mark.azimuth));
    }
    if (parts.isEmpty()) {
        return sky.moon_up_at_start ? QStringLiteral("Der Mond bleibt die ganze Zeit über dem Horizont.")
                                    : QStringLiteral("Der Mond bleibt die ganze Zeit unter dem Horizont.");
    }
    if (!rises) parts << QStringLiteral("kein Mondaufgang");
    if (!sets) parts << QStringLiteral("kein Monduntergang");
    return parts.join(QStringLiteral(" · "));
}

QString culmination_text(const DaySky& sky) {
    QStringList parts;
    for (const MoonMark& mark : sky.moon) {
        if (mark.kind != MoonMark::Kind::Culmination) continue;
        const QString height = mark.altitude >= 0 ? QStringLiteral("%1 hoch").arg(degrees_text(mark.altitude))
                                                  : QStringLiteral("%1 unter dem Horizont").arg(degrees_text(-mark.altitude));
        parts << (sky.timed ? QStringLiteral("Höchster Stand %1, %2").arg(hhmm(sky.local(mark.tt)), height)
                            : QStringLiteral("Höchster Stand %1").arg(height)) +
                     QStringLiteral(" (%1)").arg(compass_direction(mark.azimuth));
    }
    if (parts.isEmpty()) return QStringLiteral("Kein höchster Stand in diesen 24 Stunden.");
    return parts.join(QStringLiteral(" · "));
}

QString size_text(const DaySky& sky) {
    const QString percent = QString::number(std::llround(sky.lit_fraction * 100));
    const QString diameter = german_locale().toString(static_cast<double>(sky.diameter_arcmin), 'f', 1);
    return QStringLiteral("zu %1 % beleuchtet · scheinbarer Durchmesser %2′").arg(percent, diameter);
}

QString sun_crossing_text(SunCrossing crossing) {
    switch (crossing) {
    case SunCrossing::Set: return QStringLiteral("Sonnenuntergang %1");
    case SunCrossing::CivilDusk: return QStringLiteral("bürgerliche Dämmerung bis %1");
    case SunCrossing::NauticalDusk: return QStringLiteral("nautische Dämmerung bis %1");
    case SunCrossing::AstronomicalDusk: return QStringLiteral("astronomische Dämmerung bis %1");
    case SunCrossing::AstronomicalDawn: return QStringLiteral("astronomische Dämmerung ab %1");
    case SunCrossing::NauticalDawn: return QStringLiteral("nautische Dämmerung ab %1");
    case SunCrossing::CivilDawn: return QStringLiteral("bürgerliche Dämmerung ab %1");
    case SunCrossing::Rise: return QStringLiteral("Sonnenaufgang %1");
    }
    return QStringLiteral("%1");
}

QString sun_text(const DaySky& sky) {
    if (sky.sun.empty()) {
        switch (sky_band(sky.samples.front().sun_true_altitude)) {
        case SkyBand::Day: return QStringLiteral("Die Sonne bleibt die ganze Zeit über dem Horizont (Mitternachtssonne).");
        case SkyBand::Night: return QStringLiteral("Die Sonne bleibt die ganze Zeit unter −18° (Polarnacht).");
        default: return QStringLiteral("Die Sonne bleibt die ganze Zeit in der Dämmerung.");
        }
    }
    if (!sky.timed) return QStringLiteral("Sonnenuntergang, Dämmerung und Sonnenaufgang ohne Uhrzeit");
    QStringList parts;
    bool rises_or_sets = false;
    for (const SunEvent& event : sky.sun) {
        parts << sun_crossing_text(event.crossing).arg(hhmm(sky.local(event.instant)));
        rises_or_sets = rises_or_sets || event.crossing == SunCrossing::Rise || event.crossing == SunCrossing::Set;
    }
    // Twilights without sunrise or sunset: near the poles, the Sun stays
    // down (or up) all the time.
    if (!rises_or_sets)
        parts << (sky_band(sky.samples.front().sun_true_altitude) == SkyBand::Day ? QStringLiteral("kein Sonnenuntergang")
                                                                                   : QStringLiteral("kein Sonnenaufgang"));
    return parts.join(QStringLiteral(" · "));
}

}  // namespace

QString dark_line(const DaySky& sky) {
    if (!sky.night) return QStringLiteral("keine astronomische Nacht");
    if (sky.dark.empty()) return QStringLiteral("kein Dunkel ohne Mond");
    if (!sky.timed) {
        long double hours = 0;
        for (const SkySpan& span : sky.dark) hours += (span.to - span.from) * 24;
        return QStringLiteral("Dunkel ohne Mond etwa %1 Stunden (ohne Uhrzeit)").arg(std::llround(hours));
    }
    QStringList spans;
    for (const SkySpan& span : sky.dark)
        spans << QStringLiteral("%1 bis %2").arg(hhmm(sky.local(span.from)), hhmm(sky.local(span.to)));
    return QStringLiteral("Dunkel ohne Mond ") + spans.join(QStringLiteral(" und "));
}

QString sign_line(const DaySky& sky) {
    QStringList parts;
    if (sky.sign >= 0) {
        QString since;
        if (sky.sign_since) {
            const QDateTime entry = sky.local(*sky.sign_since);
            since = entry.date() == sky.date && sky.timed ? hhmm(entry) : day_month(entry.date());
        }
        parts << QStringLiteral("Mond im Zeichen %1").arg(sign_name(sky.sign)) +
                     (since.isEmpty() ? QString() : QStringLiteral(" (seit %1)").arg(since));
    }
    for (const SignEntry& entry : sky.later_signs) {
        parts << (sky.timed ? QStringLiteral("ab %1 im Zeichen %2").arg(hhmm(sky.local(entry.instant)), sign_name(entry.sign))
                            : QStringLiteral("danach im Zeichen %1").arg(sign_name(entry.sign)));
    }
    if (!sky.constellation.isEmpty()) parts << QStringLiteral("im Sternbild %1").arg(sky.constellation);
    if (sky.rising) {
        QString course = *sky.rising ? QStringLiteral("aufsteigend") : QStringLiteral("absteigend");
        if (sky.turn) course += QStringLiteral(" bis ") + day_month(sky.local(*sky.turn).date());
        parts << course;
    }
    return parts.join(QStringLiteral(" · "));
}

QStringList day_sky_lines(const DaySky& sky) {
    QStringList lines{moon_horizon_text(sky), culmination_text(sky), size_text(sky), sun_text(sky), dark_line(sky),
                      sign_line(sky)};
    if (!sky.timed) lines << untimed_reason;
    return lines;
}

QString cursor_line(const DaySky& sky, const SkySample& sample) {
    const QDateTime at = sky.local(sample.tt);
    const QString when = sky.timed ? hhmm(at) + QLatin1Char(' ') + german_zone_name(at)
                                   : QStringLiteral("gegen %1 Uhr").arg(at.time().hour());
    // A Moon below the horizon is said to be so, not "−27° hoch".
    const QString height = std::llround(sample.moon_altitude) < 0
                               ? degrees_text(-sample.moon_altitude) + QStringLiteral(" unter dem Horizont")
                               : degrees_text(sample.moon_altitude) + QStringLiteral(" hoch");
    return QStringLiteral("%1 · Mond %2, %3 · Sonne %4")
        .arg(when, height, compass_direction(sample.moon_azimuth), degrees_text(sample.sun_altitude));
}

int hourly_row_count(const DaySky& sky) {
    return sky.samples.empty() ? 0 : static_cast<int>((sky.samples.size() - 1) / 60 + 1);
}

QStringList hourly_headings() {
    return {QStringLiteral("Uhrzeit"), QStringLiteral("Höhe des Mondes"), QStringLiteral("Richtung des Mondes"),
            QStringLiteral("Höhe der Sonne")};
}

QStringList hourly_row(const DaySky& sky, int row) {
    const std::size_t i = static_cast<std::size_t>(row) * 60;
    if (row < 0 || i >= sky.samples.size()) return {};
    const SkySample& sample = sky.samples[i];
    const QDateTime at = sky.local(sample.tt);
    return {sky.timed ? hhmm(at) : QStringLiteral("gegen %1 Uhr").arg(at.time().hour()),
            degrees_text(sample.moon_altitude), compass_direction(sample.moon_azimuth), degrees_text(sample.sun_altitude)};
}

long double picture_turn(bool waxing, long double zenith_angle) {
    const long double own = waxing ? 270 : 90;
    const long double turn = std::fmod(own - zenith_angle, 360.0L);
    return turn < 0 ? turn + 360 : turn;
}

std::optional<long double> DaySkyModel::bright_limb_at(TDateTime tt) const {
    if (!sky_ || !month_->sky_functions().bright_limb) return std::nullopt;
    return month_->sky_functions().bright_limb(sky_->place, tt);
}

DaySkyModel::DaySkyModel(MonthModel* month, QObject* parent) : QObject(parent), month_(month) {
    connect(month_, &MonthModel::month_changed, this, &DaySkyModel::recompute);
    connect(month_, &MonthModel::day_changed, this, &DaySkyModel::recompute);
}

void DaySkyModel::set_active(bool active) {
    if (active == active_) return;
    active_ = active;
    recompute();
}

bool DaySkyModel::has_place() const { return month_->place().has_value(); }

void DaySkyModel::recompute() {
    sky_.reset();
    error_.clear();
    if (active_ && month_->place()) {
        try {
            const QDate date = month_->date();
            const std::vector<DayPhase>& days = month_->days();
            const std::size_t i = static_cast<std::size_t>(date.day() - 1);
            const int picture = i < days.size() ? days[i].picture : 0;
            const long double age = i < days.size() ? days[i].age : 0;
            sky_ = compute_day_sky(date, *month_->place(), month_->sky_functions(), picture, age);
        } catch (...) {
            sky_.reset();
            error_ = message_of(std::current_exception());
        }
    }
    emit changed();
}

}  // namespace quendar
