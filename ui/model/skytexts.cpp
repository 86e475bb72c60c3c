#include "model/skytexts.h"

#include <QLocale>

#include <cmath>

#include "constants.h"
#include "model/germantexts.h"

namespace quendar {

namespace {

const QLocale& german() {
    // One for each thread (the export's workers format too): a QLocale
    // shared between threads is not promised to be safe.
    static thread_local const QLocale locale(QLocale::German, QLocale::Germany);
    return locale;
}

bool timed(QDate day) { return day.year() < first_untimed_year; }

// "HH:mm", with the zone's name where it is not that of reference.
QString clock_beside(const QDateTime& local, const QDateTime& reference) {
    const QString time = local.toString(QStringLiteral("HH:mm"));
    const QString zone = german_zone_name(local);
    return zone == german_zone_name(reference) ? time : time + QLatin1Char(' ') + zone;
}

QString span_text(const QString& label, TDateTime from, TDateTime to, const QTimeZone& zone,
                  const QDateTime& reference) {
    return QStringLiteral("%1 %2 bis %3")
        .arg(label, clock_beside(clock_minute(from, zone), reference), clock_beside(clock_minute(to, zone), reference));
}

QString magnitude_text(long double magnitude) {
    return german().toString(static_cast<double>(magnitude), 'f', 2);
}

// What the place sees of a lunar eclipse: the Moon's rises and sets between
// the first and the last contact cut the eclipse into what is seen.
QString lunar_sight_line(const LunarEclipseSight& sight, const QString& place_name, const QDateTime& reference) {
    if (sight.whole()) return QStringLiteral("in %1 ganz zu sehen").arg(place_name);
    if (sight.none()) return QStringLiteral("in %1 nicht zu sehen").arg(place_name);
    QStringList parts;
    QString open;  // the rise that opened the part now seen, if one did
    for (const LocalHorizonEvent& event : sight.crossings) {
        const QString time = clock_beside(event.local, reference);
        if (event.crossing == HorizonCrossing::Rise) {
            open = QStringLiteral("ab Mondaufgang ") + time;
        } else {
            parts << (open.isEmpty() ? QString() : open + QLatin1Char(' ')) + QStringLiteral("bis Monduntergang ") + time;
            open.clear();
        }
    }
    // A rise not followed by a set: seen to the end.
    if (!open.isEmpty()) parts << open;
    return QStringLiteral("in %1 zu sehen ").arg(place_name) + parts.join(QStringLiteral(" und "));
}

}  // namespace

QString lunar_eclipse_name(LunarEclipseKind kind) {
    switch (kind) {
    case LunarEclipseKind::Total: return QStringLiteral("Totale Mondfinsternis");
    case LunarEclipseKind::Partial: return QStringLiteral("Partielle Mondfinsternis");
    case LunarEclipseKind::Penumbral: break;
    }
    return QStringLiteral("Halbschattenfinsternis");
}

QString solar_eclipse_name(SolarEclipseKind kind) {
    switch (kind) {
    case SolarEclipseKind::Total: return QStringLiteral("Totale Sonnenfinsternis");
    case SolarEclipseKind::Annular: return QStringLiteral("Ringförmige Sonnenfinsternis");
    case SolarEclipseKind::Hybrid: return QStringLiteral("Hybride Sonnenfinsternis");
    case SolarEclipseKind::Partial: break;
    }
    return QStringLiteral("Partielle Sonnenfinsternis");
}

QStringList lunar_eclipse_lines(const LocalLunarEclipse& local, const QTimeZone& zone,
                                const std::optional<QString>& place_name) {
    const LunarEclipse& e = local.eclipse;
    const QString name = lunar_eclipse_name(e.kind);
    if (!timed(local.day)) return {name + QStringLiteral(" (ohne Uhrzeit)")};
    const QDateTime greatest = clock_minute(e.greatest, zone);
    // Catalogues give the umbral magnitude, and the penumbral one where the
    // Moon stays outside the umbra.
    const bool penumbral = e.kind == LunarEclipseKind::Penumbral;
    const QString magnitude = penumbral ? magnitude_text(e.penumbral_magnitude) + QStringLiteral(" im Halbschatten")
                                        : magnitude_text(e.umbral_magnitude);
    QStringList lines;
    lines << QStringLiteral("%1, Maximum um %2 (Größe %3)").arg(name, clock_text(greatest), magnitude);
    QStringList phases;
    phases << span_text(QStringLiteral("Halbschatten"), e.penumbral_begin, e.penumbral_end, zone, greatest);
    if (e.partial_begin && e.partial_end)
        phases << span_text(QStringLiteral("Kernschatten"), *e.partial_begin, *e.partial_end, zone, greatest);
    if (e.total_begin && e.total_end)
        phases << span_text(QStringLiteral("total"), *e.total_begin, *e.total_end, zone, greatest);
    lines << phases.join(QStringLiteral(" · "));
    if (place_name && local.sight) lines << lunar_sight_line(*local.sight, *place_name, greatest);
    return lines;
}

QStringList solar_eclipse_here_lines(const LocalSolarEclipseAt& local, const QTimeZone& zone,
                                     const QString& place_name) {
    const LocalSolarEclipse& e = local.eclipse;
    const QString name = solar_eclipse_name(e.kind) + QStringLiteral(" in ") + place_name;
    if (!timed(local.day)) return {name + QStringLiteral(" (ohne Uhrzeit)")};
    const QDateTime greatest = clock_minute(e.greatest, zone);
    const auto percent = std::lround(e.magnitude * 100);
    QStringList lines;
    lines << QStringLiteral("%1, Maximum um %2 (%3 % des Durchmessers bedeckt)")
                 .arg(name, clock_text(greatest), QString::number(std::min(percent, 100L)));
    QStringList parts;
    parts << QStringLiteral("Beginn ") + clock_beside(clock_minute(e.begin, zone), greatest)
          << QStringLiteral("Ende ") + clock_beside(clock_minute(e.end, zone), greatest);
    if (e.central_begin && e.central_end) {
        const QString label = e.kind == SolarEclipseKind::Annular ? QStringLiteral("ringförmig") : QStringLiteral("total");
        parts << span_text(label, *e.central_begin, *e.central_end, zone, greatest);
    }
    // Sunrise and sunset as the almanacs take them, the limit by which
    // solar_eclipses_at counts an eclipse as seen (the altitudes are
    // geometric).
    const bool up_at_begin = e.sun_altitude_begin > sun_daylight_altitude,
               up_at_end = e.sun_altitude_end > sun_daylight_altitude;
    // With the time of the sunrise or sunset where it is known.
    const auto at = [&](const std::optional<TDateTime>& instant) {
        return instant ? QStringLiteral("um ") + clock_beside(clock_minute(*instant, zone), greatest) + QLatin1Char(' ')
                       : QString();
    };
    if (!up_at_begin && up_at_end) parts << QStringLiteral("die Sonne geht dabei %1auf").arg(at(local.sunrise));
    if (up_at_begin && !up_at_end) parts << QStringLiteral("die Sonne geht dabei %1unter").arg(at(local.sunset));
    if (!up_at_begin && !up_at_end)
        parts << QStringLiteral("die Sonne geht dabei %1auf und %2wieder unter").arg(at(local.sunrise), at(local.sunset));
    lines << parts.join(QStringLiteral(" · "));
    return lines;
}

QString solar_eclipse_elsewhere_line(const ElsewhereSolarEclipse& eclipse, const std::optional<QString>& place_name) {
    const QString name = solar_eclipse_name(eclipse.eclipse.kind);
    if (!place_name) return name + QStringLiteral(" (nur in einem Teil der Erde zu sehen)");
    return QStringLiteral("%1, in %2 nicht zu sehen").arg(name, *place_name);
}

QString apsis_line(const LocalApsis& apsis) {
    const QString name = apsis.kind == Apsis::Perigee ? QStringLiteral("Perigäum") : QStringLiteral("Apogäum");
    if (!timed(apsis.local.date())) return name + QStringLiteral(" (ohne Uhrzeit)");
    return QStringLiteral("%1 %2 · %3 km")
        .arg(name, clock_text(apsis.local), german().toString(static_cast<qlonglong>(std::llround(apsis.distance_km))));
}

QString full_moon_size_suffix(long double distance_km) {
    if (distance_km < supermoon_km) return QStringLiteral(" · Supermond");
    if (distance_km > micromoon_km) return QStringLiteral(" · Minimond");
    return {};
}

PhaseNote phase_note(const MonthSky& sky, const LocalPhase& phase, const std::optional<QString>& place_name) {
    PhaseNote note;
    note.text = phase_eclipse_suffix(sky, phase, place_name);
    if (!note.text.isEmpty())
        note.eclipse = phase.quarter == Quarter::FullMoon ? PhaseNote::Eclipse::Lunar : PhaseNote::Eclipse::Solar;
    return note;
}

QString phase_eclipse_suffix(const MonthSky& sky, const LocalPhase& phase, const std::optional<QString>& place_name) {
    const QDate day = phase.local.date();
    // An eclipse's greatest phase lies within hours of its syzygy, so on the
    // phase's day or the next or previous one.
    const auto near = [&](QDate other) { return std::abs(other.daysTo(day)) <= 1; };
    if (phase.quarter == Quarter::FullMoon) {
        for (const LocalLunarEclipse& e : sky.lunar)
            if (near(e.day)) return QStringLiteral(" · ") + lunar_eclipse_name(e.eclipse.kind);
    }
    if (phase.quarter == Quarter::NewMoon) {
        for (const LocalSolarEclipseAt& e : sky.solar_here)
            if (near(e.day))
                return QStringLiteral(" · ") + solar_eclipse_name(e.eclipse.kind) +
                       (place_name ? QStringLiteral(" in ") + *place_name : QString());
        for (const ElsewhereSolarEclipse& e : sky.solar_elsewhere)
            if (near(e.day)) return QStringLiteral(" · ") + solar_eclipse_name(e.eclipse.kind);
    }
    return {};
}

QStringList sky_lines(const MonthSky& sky, QDate day, const QTimeZone& zone, const std::optional<QString>& place_name) {
    QStringList lines;
    for (const LocalLunarEclipse& e : sky.lunar)
        if (e.day == day) lines << lunar_eclipse_lines(e, zone, place_name);
    for (const LocalSolarEclipseAt& e : sky.solar_here)
        if (e.day == day && place_name) lines << solar_eclipse_here_lines(e, zone, *place_name);
    for (const ElsewhereSolarEclipse& e : sky.solar_elsewhere)
        if (e.day == day) lines << solar_eclipse_elsewhere_line(e, place_name);
    for (const LocalApsis& a : sky.apsides)
        if (a.local.date() == day) lines << apsis_line(a);
    return lines;
}

}  // namespace quendar
