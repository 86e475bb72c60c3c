#include "export/skyexport.h"

#include <QLocale>

#include <cmath>

#include "export/icalexport.h"
#include "model/germantexts.h"
#include "model/skytexts.h"

namespace quendar {

namespace {

QByteArray event_lines(const QString& uid, const QString& stamp, const QString& summary, const QStringList& description,
                       QDate day, TDateTime begin, std::optional<TDateTime> end) {
    return ical_event_lines(IcalEvent{uid, summary, description, day, begin, end}, stamp);
}

// The UTC day of an instant, for a UID that stays when the theory moves the
// instant by minutes.
QString utc_day(TDateTime tt) {
    return utc_instant(to_ut(TtInstant{tt})).date().toString(QStringLiteral("yyyyMMdd"));
}

}  // namespace

QByteArray sky_year_events(int year, const QTimeZone& zone, const std::optional<ExportPlace>& place,
                           SkyExportChoice choice, const QString& stamp, const SkyFunctions& sky) {
    if (!choice.any()) return {};
    std::optional<GeoPlace> position;
    std::optional<QString> name;
    if (place) position = place->position, name = place->name;
    // Only the searches the choice needs; the Earth's solar eclipses that
    // the place does not see are not exported.
    SkyFunctions asked = sky;
    asked.solar = nullptr;
    if (!choice.eclipses) asked.lunar = nullptr, asked.solar_at = nullptr;
    if (!choice.apsides) asked.apsides = nullptr;
    QByteArray events;
    for (int month = 1; month <= 12; ++month) {
        const MonthSky found = month_sky(year, month, zone, position, {}, asked);
        if (choice.eclipses) {
            for (const LocalLunarEclipse& e : found.lunar) {
                if (e.sight && e.sight->none()) continue;
                const QStringList lines = lunar_eclipse_lines(e, zone, name);
                events += event_lines(QStringLiteral("mondfinsternis-") + utc_day(e.eclipse.greatest), stamp,
                                      lunar_eclipse_name(e.eclipse.kind), lines, e.day,
                                      e.eclipse.penumbral_begin, e.eclipse.penumbral_end);
            }
            for (const LocalSolarEclipseAt& e : found.solar_here) {
                QStringList lines = solar_eclipse_here_lines(e, zone, *name);
                // The event spans what the place can see: from sunrise where
                // the Sun rises during the eclipse, to sunset where it sets.
                TDateTime begin = e.eclipse.begin, end = e.eclipse.end;
                if (e.sunrise && *e.sunrise > begin) {
                    lines << QStringLiteral("Der Termin beginnt mit dem Sonnenaufgang um %1; die Finsternis beginnt "
                                            "schon um %2, mit der Sonne unter dem Horizont.")
                                 .arg(clock_text(clock_minute(*e.sunrise, zone)),
                                      clock_text(clock_minute(e.eclipse.begin, zone)));
                    begin = *e.sunrise;
                }
                if (e.sunset && *e.sunset < end) {
                    lines << QStringLiteral("Der Termin endet mit dem Sonnenuntergang um %1; die Finsternis dauert "
                                            "bis %2, mit der Sonne unter dem Horizont.")
                                 .arg(clock_text(clock_minute(*e.sunset, zone)),
                                      clock_text(clock_minute(e.eclipse.end, zone)));
                    end = *e.sunset;
                }
                events += event_lines(QStringLiteral("sonnenfinsternis-") + utc_day(e.eclipse.greatest), stamp,
                                      solar_eclipse_name(e.eclipse.kind) + QStringLiteral(" in ") + *name,
                                      lines, e.day, begin, end);
            }
        }
        if (choice.apsides) {
            for (const LocalApsis& a : found.apsides) {
                const bool perigee = a.kind == Apsis::Perigee;
                const QString summary = QStringLiteral("%1, %2 km").arg(
                    perigee ? QStringLiteral("Perigäum") : QStringLiteral("Apogäum"),
                    QLocale(QLocale::German, QLocale::Germany).toString(static_cast<qlonglong>(std::llround(a.distance_km))));
                events += event_lines((perigee ? QStringLiteral("perigaeum-") : QStringLiteral("apogaeum-")) +
                                          utc_day(a.instant),
                                      stamp, summary, {}, a.local.date(), a.instant, std::nullopt);
            }
        }
    }
    return events;
}

}  // namespace quendar
