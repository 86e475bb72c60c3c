#include "model/civiltime.h"

#include <cmath>

#include "phases.h"

namespace quendar {

namespace {

// 1899-12-30 00:00, TDateTime 0, in milliseconds since 1970-01-01 00:00 UTC.
constexpr qint64 epoch_msecs = -static_cast<qint64>(datetime_epoch_offset) * 86'400'000;
constexpr long double msecs_per_day = 86'400'000.0L;
constexpr long double seconds_per_day = 86'400.0L;

// TDateTime 0, 1899-12-30, counted back from std::chrono's epoch.
const QDate datetime_epoch = QDate(1970, 1, 1).addDays(-datetime_epoch_offset);

}  // namespace

UtInstant to_ut(TtInstant tt) {
    return UtInstant{static_cast<TDateTime>(static_cast<long double>(tt.days) - delta_t(tt.days) / seconds_per_day)};
}

TtInstant to_tt(UtInstant ut) {
    return TtInstant{static_cast<TDateTime>(static_cast<long double>(ut.days) + delta_t(ut.days) / seconds_per_day)};
}

QDateTime utc_instant(UtInstant ut) {
    const auto msecs = static_cast<qint64>(std::llround(static_cast<long double>(ut.days) * msecs_per_day));
    return QDateTime::fromMSecsSinceEpoch(epoch_msecs + msecs, QTimeZone::utc());
}

UtInstant ut_instant(const QDateTime& instant) {
    return UtInstant{static_cast<TDateTime>(static_cast<long double>(instant.toMSecsSinceEpoch() - epoch_msecs) /
                                            msecs_per_day)};
}

QDateTime civil_time(TtInstant tt, const QTimeZone& zone) {
    return utc_instant(to_ut(tt)).toTimeZone(zone);
}

QDateTime nearest_minute(const QDateTime& local) {
    // Offsets of local mean time carry seconds (Berlin before 1893:
    // +00:53:28), so round on the zone's clock, not on UTC.
    const QTime clock = local.time();
    const qint64 into_minute = clock.second() * 1000 + clock.msec();
    return local.addMSecs(into_minute >= 30'000 ? 60'000 - into_minute : -into_minute);
}

TDateTime to_datetime(QDate date) {
    return static_cast<TDateTime>(date.toJulianDay() - datetime_epoch.toJulianDay());
}

QDate to_qdate(TDateTime t) {
    return datetime_epoch.addDays(static_cast<qint64>(std::floor(t)));
}

}  // namespace quendar
