#include "place/zonetables.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cmath>

namespace quendar {

namespace {

// The lines of a table: tab-separated fields, no comments, no blank lines.
QList<QList<QByteArray>> table_lines(const QString& path) {
    QList<QList<QByteArray>> lines;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return lines;
    for (const QByteArray& raw : file.readAll().split('\n')) {
        const QByteArray line = raw.trimmed();
        if (line.isEmpty() || line.startsWith('#')) continue;
        lines.append(line.split('\t'));
    }
    return lines;
}

// "+5230" (degrees in degree_digits digits, then minutes, maybe seconds).
std::optional<double> angle(const QByteArray& text, int degree_digits) {
    const qsizetype digits = text.size() - 1;
    if (digits != degree_digits + 2 && digits != degree_digits + 4) return std::nullopt;
    if (text[0] != '+' && text[0] != '-') return std::nullopt;
    for (qsizetype i = 1; i < text.size(); ++i)
        if (text[i] < '0' || text[i] > '9') return std::nullopt;
    const double degrees = text.mid(1, degree_digits).toInt();
    const double minutes = text.mid(1 + degree_digits, 2).toInt();
    const double seconds = digits == degree_digits + 4 ? text.mid(3 + degree_digits, 2).toInt() : 0;
    if (minutes >= 60 || seconds >= 60) return std::nullopt;
    const double value = degrees + minutes / 60 + seconds / 3600;
    return text[0] == '-' ? -value : value;
}

}  // namespace

const ZoneTabEntry* ZoneTables::entry(const QByteArray& zone) const {
    for (const ZoneTabEntry& e : zones)
        if (e.zone == zone) return &e;
    return nullptr;
}

std::optional<GeoPoint> parse_iso6709(const QByteArray& text) {
    // The longitude starts at the second sign.
    qsizetype split = -1;
    for (qsizetype i = 1; i < text.size(); ++i)
        if (text[i] == '+' || text[i] == '-') {
            split = i;
            break;
        }
    if (split < 0) return std::nullopt;
    const std::optional<double> latitude = angle(text.left(split), 2);
    const std::optional<double> longitude = angle(text.mid(split), 3);
    if (!latitude || !longitude || std::abs(*latitude) > 90 || std::abs(*longitude) > 180) return std::nullopt;
    return GeoPoint{*latitude, *longitude};
}

double distance_km(GeoPoint a, GeoPoint b) {
    constexpr double rad = 3.14159265358979323846 / 180;
    const double sin_lat = std::sin((b.latitude - a.latitude) * rad / 2);
    const double sin_lon = std::sin((b.longitude - a.longitude) * rad / 2);
    const double h = sin_lat * sin_lat + std::cos(a.latitude * rad) * std::cos(b.latitude * rad) * sin_lon * sin_lon;
    return 2 * 6371.0 * std::asin(std::min(1.0, std::sqrt(h)));
}

ZoneTables read_zone_tables(const QString& dir) {
    ZoneTables tables;
    for (const QList<QByteArray>& fields : table_lines(dir + QStringLiteral("/zone.tab"))) {
        if (fields.size() < 3) continue;
        const std::optional<GeoPoint> position = parse_iso6709(fields[1]);
        if (!position || fields[0].size() != 2 || fields[2].isEmpty()) continue;
        tables.zones.push_back({fields[2], fields[0], *position});
    }
    for (const QList<QByteArray>& fields : table_lines(dir + QStringLiteral("/zone1970.tab"))) {
        if (fields.size() < 3 || fields[2].isEmpty()) continue;
        tables.countries_of.insert(fields[2], fields[0].split(','));
    }
    for (const QList<QByteArray>& fields : table_lines(dir + QStringLiteral("/iso3166.tab"))) {
        if (fields.size() < 2 || fields[0].size() != 2) continue;
        tables.country_names.insert(fields[0], QString::fromUtf8(fields[1]));
    }
    return tables;
}

QByteArray zone_file_id(const QByteArray& id) {
    const QString file = zone_database_file(id);
    const qsizetype at = file.lastIndexOf(QStringLiteral("/zoneinfo/"));
    if (at < 0) return {};
    return file.mid(at + 10).toUtf8();
}

const ZoneTables& zone_tables() {
    static const ZoneTables tables = [] {
        // The zone database's directories, as Qt searches them.
        for (const char* dir : {"/usr/share/zoneinfo", "/usr/lib/zoneinfo", "/usr/share/lib/zoneinfo"}) {
            const QString path = QString::fromLatin1(dir);
            if (QFileInfo(path + QStringLiteral("/zone.tab")).isFile()) return read_zone_tables(path);
        }
        return ZoneTables{};
    }();
    return tables;
}

}  // namespace quendar
