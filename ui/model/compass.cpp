#include "model/compass.h"

#include <array>
#include <cmath>

namespace quendar {

namespace {

long double reduced(long double azimuth) {
    long double a = std::fmod(azimuth, 360.0L);
    if (a < 0) a += 360;
    return a;
}

}  // namespace

QString compass_point(long double azimuth_degrees) {
    static constexpr std::array<const char*, 16> points = {"N", "NNO", "NO", "ONO", "O", "OSO", "SO", "SSO",
                                                           "S", "SSW", "SW", "WSW", "W", "WNW", "NW", "NNW"};
    if (!std::isfinite(azimuth_degrees)) return {};
    const auto index = static_cast<int>(std::floor(reduced(azimuth_degrees) / 22.5L + 0.5L)) % 16;
    return QString::fromLatin1(points[static_cast<std::size_t>(index)]);
}

QString compass_direction(long double azimuth_degrees) {
    if (!std::isfinite(azimuth_degrees)) return {};
    const auto degrees = static_cast<int>(std::lround(reduced(azimuth_degrees))) % 360;
    return QStringLiteral("%1, %2°").arg(compass_point(azimuth_degrees)).arg(degrees);
}

}  // namespace quendar
