#include "model/germantexts.h"

#include "model/compass.h"

#include <QLocale>
#include <QRegularExpression>
#include <QStringList>

#include <cmath>

namespace quendar {

namespace {

const QLocale& german() {
    // One for each thread (the export's workers format too): a QLocale
    // shared between threads is not promised to be safe.
    static thread_local const QLocale locale(QLocale::German, QLocale::Germany);
    return locale;
}

constexpr long double seconds_per_hour = 3600.0L;

// When the picture is for: " (12 Uhr)" where 12:00 TT is noon on the shown
// clock within the hour; elsewhere the instant on that clock,
// " (12 Uhr TT, hier 13:59 MESZ)", " (12 Uhr TT, hier 10. Dezember 01:00
// +13)"; and where the clock lies more than an hour from TT (Delta T, far
// from the present), how far: " (12 Uhr TT, auf der Uhr 2,5 Tage früher)".
// TT runs ahead of UT by Delta T, so 12:00 TT comes earlier on the clock.
QString picture_instant(const DayFacts& facts, QDate day) {
    const long double delta_t_seconds = facts.delta_t_seconds;
    const long double hours = std::fabs(delta_t_seconds) / seconds_per_hour;
    if (hours <= 1.0L) {
        const QDateTime& local = facts.picture_local;
        if (!local.isValid() || std::abs(QDateTime(day, QTime(12, 0), local.timeZone()).secsTo(local)) <= 3600)
            return QStringLiteral(" (12 Uhr)");
        const QString clock = local.toString(QStringLiteral("HH:mm")) + QLatin1Char(' ') + german_zone_name(local);
        if (local.date() == day) return QStringLiteral(" (12 Uhr TT, hier %1)").arg(clock);
        return QStringLiteral(" (12 Uhr TT, hier %1 %2)")
            .arg(german().toString(local.date(), QStringLiteral("d. MMMM")), clock);
    }
    const QString way = delta_t_seconds > 0 ? QStringLiteral("früher") : QStringLiteral("später");
    const QString span = hours < 36.0L
        ? german().toString(static_cast<double>(hours), 'f', 1) + QStringLiteral(" Stunden")
        : german().toString(static_cast<double>(hours / 24.0L), 'f', 1) + QStringLiteral(" Tage");
    return QStringLiteral(" (12 Uhr TT, auf der Uhr %1 %2)").arg(span, way);
}

}  // namespace

const std::array<std::string_view, 13> month_names = {
    "", "Januar", "Februar", "März", "April", "Mai", "Juni",
    "Juli", "August", "September", "Oktober", "November", "Dezember"};

const std::array<std::string_view, 7> weekday_names = {"So", "Mo", "Di", "Mi", "Do", "Fr", "Sa"};

QString sheet_title(int year, int month) {
    const std::string_view name = month_names.at(static_cast<std::size_t>(month));
    return QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())) + QLatin1Char(' ') +
           QString::number(year);
}

QString phase_name(int picture) {
    if (picture == 0) return QStringLiteral("Neumond");
    if (picture <= 6) return QStringLiteral("Zunehmende Sichel");
    if (picture == 7) return QStringLiteral("Erstes Viertel");
    if (picture <= 13) return QStringLiteral("Zunehmender Mond");
    if (picture == 14) return QStringLiteral("Vollmond");
    if (picture <= 20) return QStringLiteral("Abnehmender Mond");
    if (picture == 21) return QStringLiteral("Letztes Viertel");
    return QStringLiteral("Abnehmende Sichel");
}

QString quarter_name(Quarter quarter) {
    // The quarters are pictures 0, 7, 14 and 21 of the picture sheet.
    return phase_name(static_cast<int>(quarter) * 7);
}

QString german_zone_name(const QDateTime& local) {
    const QString abbreviation = local.timeZoneAbbreviation();
    // CET and CEST are the database's names for Berlin, Vienna, Zurich and
    // their neighbours; MET and MEST those of its zone "MET".
    if (abbreviation == QLatin1String("CET") || abbreviation == QLatin1String("MET"))
        return QStringLiteral("MEZ");
    if (abbreviation == QLatin1String("CEST") || abbreviation == QLatin1String("MEST"))
        return QStringLiteral("MESZ");
    if (abbreviation == QLatin1String("CEMT"))
        return QStringLiteral("MEHSZ");
    return abbreviation;
}

QString long_german_date(QDate date) {
    return german().toString(date, QStringLiteral("dddd, d. MMMM yyyy"));
}

QString clock_text(const QDateTime& local) {
    return local.toString(QStringLiteral("HH:mm")) + QLatin1Char(' ') + german_zone_name(local);
}

QString phase_short_text(const LocalPhase& phase) {
    const QString day = QString::number(phase.local.date().day()) + QLatin1Char('.');
    return phase.timed() ? day + QLatin1Char(' ') + phase.local.toString(QStringLiteral("HH:mm")) : day;
}

namespace {

// Why a phase from first_untimed_year on has no time: one sentence, shown
// on two lines.
const std::array<QString, 2> untimed_reason = {
    QStringLiteral("Ohne Uhrzeit: So weit voraus sind die Erdrotation (ΔT)"),
    QStringLiteral("und die Bahn des Mondes nicht auf die Minute bekannt.")};

QString phase_head(const LocalPhase& phase) {
    const QString head = quarter_name(phase.quarter) + QStringLiteral(": ") + long_german_date(phase.local.date());
    return phase.timed() ? head + QStringLiteral(", ") + clock_text(phase.local) : head;
}

}  // namespace

QString phase_full_text(const LocalPhase& phase, const QString& note) {
    const QString head = phase_head(phase) + note;
    if (phase.timed()) return head;
    return head + QLatin1Char('\n') + untimed_reason[0] + QLatin1Char('\n') + untimed_reason[1];
}

QString phase_spoken_text(const LocalPhase& phase, const QString& note) {
    const QString head = spoken_text(phase_head(phase) + note);
    if (phase.timed()) return head;
    return head + QLatin1Char(' ') + spoken_text(untimed_reason[0] + QLatin1Char(' ') + untimed_reason[1]);
}

QString phase_on_day_text(const LocalPhase& phase) {
    if (!phase.timed()) return quarter_name(phase.quarter) + QStringLiteral(" (ohne Uhrzeit)");
    return quarter_name(phase.quarter) + QStringLiteral(" um ") + clock_text(phase.local);
}

QString horizon_line(const DayHorizon& day, const QString& place_name, const QString& zone_name) {
    if (day.events.empty()) {
        return (day.above ? QStringLiteral("Mond den ganzen Tag über dem Horizont")
                          : QStringLiteral("Mond den ganzen Tag unter dem Horizont")) +
               QStringLiteral(" (%1, %2)").arg(place_name, zone_name);
    }
    // The zone's name of each time: on the day the clock changes, the
    // times before and after the change are in different ones, and each is
    // named then.
    QStringList names;
    for (const LocalHorizonEvent& event : day.events) names << german_zone_name(event.local);
    const bool one_name = names.count(names.front()) == names.size();
    QStringList parts;
    bool rises = false, sets = false;
    for (qsizetype i = 0; i < names.size(); ++i) {
        const LocalHorizonEvent& event = day.events[static_cast<std::size_t>(i)];
        const bool rise = event.crossing == HorizonCrossing::Rise;
        (rise ? rises : sets) = true;
        parts << (rise ? QStringLiteral("Mondaufgang ") : QStringLiteral("Monduntergang ")) +
                     event.local.toString(QStringLiteral("HH:mm")) + (one_name ? QString() : QLatin1Char(' ') + names[i]) +
                     (std::isfinite(event.azimuth) ? QStringLiteral(" (%1)").arg(compass_point(event.azimuth)) : QString());
    }
    if (!rises) parts << QStringLiteral("kein Mondaufgang");
    if (!sets) parts << QStringLiteral("kein Monduntergang");
    const QString where = one_name ? QStringLiteral(" (%1, %2)").arg(place_name, names.front())
                                   : QStringLiteral(" (%1)").arg(place_name);
    return parts.join(QStringLiteral(" · ")) + where;
}

QString untimed_horizon_line(const QString& place_name) {
    return QStringLiteral("Mondaufgang und -untergang ohne Uhrzeit (%1)").arg(place_name);
}

QString no_place_horizon_line() {
    return QStringLiteral("Mondaufgang und -untergang: einen Ort wählen mit Alt+O");
}

QString month_announcement(const QString& month_title, const std::vector<LocalPhase>& phases) {
    QStringList said;
    for (const LocalPhase& phase : phases) {
        const QString day = german().toString(phase.local.date(), QStringLiteral("d. MMMM"));
        said << quarter_name(phase.quarter) + QLatin1Char(' ') + day +
                    (phase.timed() ? QLatin1Char(' ') + phase.local.toString(QStringLiteral("HH:mm")) : QString());
    }
    if (said.isEmpty()) return month_title + QLatin1Char('.');
    return month_title + QStringLiteral(". ") + said.join(QStringLiteral(", ")) + QLatin1Char('.');
}

QString day_tooltip(int year, int month, int day, const DayPhase& phase, const DayFacts& facts) {
    QString date = long_german_date(QDate(year, month, day));
    if (!facts.phase_event.isEmpty()) date += QStringLiteral(" · ") + facts.phase_event;
    const auto percent = std::lround(facts.lit_fraction * 100);
    const auto kilometres = std::llround(facts.distance_km);
    QString text = QStringLiteral("%1\n%2 · Mondalter %3 Tage%4\nzu %5 % beleuchtet · %6 km entfernt")
                       .arg(date, phase_name(phase.picture),
                            german().toString(static_cast<double>(phase.age), 'f', 1),
                            picture_instant(facts, QDate(year, month, day)), QString::number(percent),
                            german().toString(static_cast<qlonglong>(kilometres)));
    if (!facts.horizon.isEmpty()) text += QLatin1Char('\n') + facts.horizon;
    for (const QString& line : facts.sky) text += QLatin1Char('\n') + line;
    return text;
}

QString spoken_text(const QString& shown) {
    // A parenthesis within a line is set off by commas on both sides, one
    // at its end by one before it.
    static const QRegularExpression inner_parenthesis(QStringLiteral("\\s*\\(([^()]*)\\)(?=\\s+\\w)"));
    static const QRegularExpression parenthesis(QStringLiteral("\\s*\\(([^()]*)\\)"));
    QStringList sentences;
    for (QString line : shown.split(QLatin1Char('\n'))) {
        line.replace(QStringLiteral(" · "), QStringLiteral(", "));
        line.replace(QStringLiteral("Mondaufgang und -untergang"), QStringLiteral("Mondaufgang und Monduntergang"));
        line.replace(QStringLiteral("ΔT"), QStringLiteral("Delta T"));
        line.replace(inner_parenthesis, QStringLiteral(", \\1,"));
        line.replace(parenthesis, QStringLiteral(", \\1"));
        line = line.trimmed();
        if (line.isEmpty()) continue;
        line[0] = line[0].toUpper();
        if (!line.endsWith(QLatin1Char('.')) && !line.endsWith(QLatin1Char(':'))) line += QLatin1Char('.');
        sentences << line;
    }
    return sentences.join(QLatin1Char(' '));
}

QString message_of(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        const QString message = QString::fromUtf8(e.what());
        return message.isEmpty() ? QStringLiteral("Unbekannter Fehler.") : message;
    } catch (...) {
        return QStringLiteral("Unbekannter Fehler.");
    }
}

}  // namespace quendar
