#include "civiltime.h"

#include <QLocale>

#include <cmath>

#include "phases.h"

namespace quendar {

namespace {

// 1899-12-30 00:00, TDateTime 0, in milliseconds since 1970-01-01 00:00 UTC.
constexpr qint64 epoch_msecs = -static_cast<qint64>(datetime_epoch_offset) * 86'400'000;
constexpr long double msecs_per_day = 86'400'000.0L;

}  // namespace

QDateTime utc_instant(TDateTime ut) {
    const auto msecs = static_cast<qint64>(std::llround(static_cast<long double>(ut) * msecs_per_day));
    return QDateTime::fromMSecsSinceEpoch(epoch_msecs + msecs, QTimeZone::utc());
}

TDateTime ut_datetime(const QDateTime& instant) {
    return static_cast<TDateTime>(static_cast<long double>(instant.toMSecsSinceEpoch() - epoch_msecs) /
                                  msecs_per_day);
}

QDateTime civil_time(TDateTime tt, const QTimeZone& zone) {
    // Delta T is tabulated against TT, but it changes by well under a second
    // between TT and UT, so its value at TT serves for the conversion.
    const long double ut = static_cast<long double>(tt) - delta_t(tt) / 86'400.0L;
    return utc_instant(static_cast<TDateTime>(ut)).toTimeZone(zone);
}

QDateTime nearest_minute(const QDateTime& local) {
    // Offsets of local mean time carry seconds (Berlin before 1893:
    // +00:53:28), so round on the zone's clock, not on UTC.
    const QTime clock = local.time();
    const qint64 into_minute = clock.second() * 1000 + clock.msec();
    return local.addMSecs(into_minute >= 30'000 ? 60'000 - into_minute : -into_minute);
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
    static const QLocale german(QLocale::German, QLocale::Germany);
    return german.toString(date, QStringLiteral("dddd, d. MMMM yyyy"));
}

}  // namespace quendar
