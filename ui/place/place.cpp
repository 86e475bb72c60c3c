#include "place/place.h"

#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace quendar {

namespace {

// One coordinate as typed: a number with a decimal point or comma, an
// optional degree sign and an optional hemisphere letter.
struct Coordinate {
    double value = 0;
    bool signed_ = false;  // written with + or -
    QChar hemisphere;      // upper case N, S, E, O, W; null when none
};

std::optional<Coordinate> read_coordinate(const QString& number, const QString& letter) {
    QString text = number;
    text.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double value = text.toDouble(&ok);  // QString::toDouble reads the C locale
    if (!ok || !std::isfinite(value)) return std::nullopt;
    Coordinate c;
    c.value = value;
    c.signed_ = number.startsWith(QLatin1Char('-')) || number.startsWith(QLatin1Char('+'));
    if (!letter.isEmpty()) c.hemisphere = letter.at(0).toUpper();
    return c;
}

bool is_latitude_letter(QChar c) { return c == QLatin1Char('N') || c == QLatin1Char('S'); }

// The signed degrees of a coordinate on its axis; a letter replaces the sign,
// so "-33S" is refused rather than guessed.
std::optional<double> signed_degrees(const Coordinate& c) {
    if (c.hemisphere.isNull()) return c.value;
    if (c.signed_) return std::nullopt;
    const bool negative = c.hemisphere == QLatin1Char('S') || c.hemisphere == QLatin1Char('W');
    return negative ? -c.value : c.value;
}

// Formats |value| with two decimals and a German decimal comma.
QString degrees_text(double value) {
    static const QLocale german(QLocale::German, QLocale::Germany);
    return german.toString(std::abs(value), 'f', 2) + QStringLiteral("°");
}

bool in_zone_database(const QByteArray& id) { return !zone_database_file(id).isEmpty(); }

}  // namespace

QString zone_database_file(const QByteArray& id) {
    if (id.isEmpty() || id.startsWith('/') || id.contains("..")) return {};
    // The zone database's directories, as Qt searches them.
    for (const char* dir : {"/usr/share/zoneinfo/", "/usr/lib/zoneinfo/", "/usr/share/lib/zoneinfo/"}) {
        const QFileInfo file(QString::fromLatin1(dir) + QString::fromLatin1(id));
        if (file.isFile()) return file.canonicalFilePath();
    }
    return {};
}

std::optional<GeoPoint> parse_coordinates(const QString& text) {
    // number [°] [letter], a separator (blanks, or a comma or semicolon with
    // or without blanks), number [°] [letter].  A decimal comma binds to its
    // digits: in "48,21 16,37" the blank separates, in "48, 16" the comma.
    static const QRegularExpression pattern(QStringLiteral(
        R"(^\s*([+-]?\d{1,3}(?:[.,]\d+)?)\s*°?\s*([NSEOWnseow])?)"
        R"((\s*[,;]\s*|\s+))"
        R"(([+-]?\d{1,3}(?:[.,]\d+)?)\s*°?\s*([NSEOWnseow])?\s*$)"));
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch()) return std::nullopt;
    // A bare comma separates only numbers with decimal points
    // ("48.21,16.37"); "48,21" is one German number, not two.
    if (match.captured(3) == QStringLiteral(",") &&
        !(match.captured(1).contains(QLatin1Char('.')) && match.captured(4).contains(QLatin1Char('.'))))
        return std::nullopt;
    std::optional<Coordinate> first = read_coordinate(match.captured(1), match.captured(2));
    std::optional<Coordinate> second = read_coordinate(match.captured(4), match.captured(5));
    if (!first || !second) return std::nullopt;

    // Latitude first, unless the letters say otherwise ("16.37E 48.21N").
    const bool first_lat_letter = !first->hemisphere.isNull() && is_latitude_letter(first->hemisphere);
    const bool first_lon_letter = !first->hemisphere.isNull() && !is_latitude_letter(first->hemisphere);
    const bool second_lat_letter = !second->hemisphere.isNull() && is_latitude_letter(second->hemisphere);
    const bool second_lon_letter = !second->hemisphere.isNull() && !is_latitude_letter(second->hemisphere);
    if ((first_lat_letter && second_lat_letter) || (first_lon_letter && second_lon_letter)) return std::nullopt;
    if (first_lon_letter || second_lat_letter) {
        // Only a complete pair of letters may turn the order round.
        if (!(first_lon_letter && second_lat_letter)) return std::nullopt;
        std::swap(first, second);
    }

    const std::optional<double> latitude = signed_degrees(*first);
    const std::optional<double> longitude = signed_degrees(*second);
    if (!latitude || !longitude) return std::nullopt;
    if (std::abs(*latitude) > 90 || std::abs(*longitude) > 180) return std::nullopt;
    return GeoPoint{*latitude, *longitude};
}

QString coordinates_text(GeoPoint point) {
    const QString ns = point.latitude < 0 ? QStringLiteral("S") : QStringLiteral("N");
    const QString eo = point.longitude < 0 ? QStringLiteral("W") : QStringLiteral("O");
    return degrees_text(point.latitude) + QLatin1Char(' ') + ns + QStringLiteral(", ") +
           degrees_text(point.longitude) + QLatin1Char(' ') + eo;
}

Place place_at(GeoPoint point, const QTimeZone& zone) {
    Place place;
    place.name = coordinates_text(point);
    place.label = place.name;
    place.position = point;
    place.zone = zone;
    place.origin = Place::Origin::Picked;
    return place;
}

std::optional<QTimeZone> known_zone(const QByteArray& id) {
    if (id.isEmpty() || id.size() > 200 || id.startsWith('/') || id.contains("..")) return std::nullopt;
    for (const char c : id) {
        if (static_cast<unsigned char>(c) <= ' ' || static_cast<unsigned char>(c) >= 0x7f) return std::nullopt;
    }
    QTimeZone zone(id);
    if (!zone.isValid()) return std::nullopt;
    // Qt takes any word for a rule of the POSIX TZ form and makes it UTC
    // ("Foo" is "UTC under the name Foo"), as the C library does.  A zone is
    // known when the database has it, or when it is a rule with an offset
    // ("EST5EDT", "CET-1CEST,M3.5.0,M10.5.0/3").
    const bool rule_with_offset = std::any_of(id.begin(), id.end(), [](char c) { return c >= '0' && c <= '9'; });
    if (!rule_with_offset && !in_zone_database(id)) return std::nullopt;
    return zone;
}

QString SystemZone::notice() const {
    if (!fell_back()) return {};
    return QStringLiteral("Die Zeitzone „%1“ ist unbekannt; die Zeiten sind in UTC.")
        .arg(QString::fromLocal8Bit(unknown_id));
}

SystemZone system_zone_for(const std::optional<QByteArray>& tz) {
    SystemZone result;
    if (!tz) {
        const QTimeZone zone = QTimeZone::systemTimeZone();
        if (zone.isValid()) {
            result.zone = zone;
        } else {
            result.zone = QTimeZone::utc();
            const QByteArray id = QTimeZone::systemTimeZoneId();
            result.unknown_id = id.isEmpty() ? QByteArrayLiteral("/etc/localtime") : id;
        }
        return result;
    }
    // An empty TZ is UTC for the C library, and so here.
    if (tz->isEmpty()) {
        result.zone = QTimeZone::utc();
        return result;
    }
    // ":Europe/Berlin" and "/usr/share/zoneinfo/Europe/Berlin" name the
    // database's zone as the C library reads them.
    QByteArray id = tz->startsWith(':') ? tz->mid(1) : *tz;
    if (id.startsWith('/')) {
        const qsizetype at = id.lastIndexOf("/zoneinfo/");
        id = at >= 0 ? id.mid(at + qsizetype(sizeof "/zoneinfo/") - 1) : QByteArray();
    }
    if (const std::optional<QTimeZone> zone = known_zone(id)) {
        result.zone = *zone;
    } else {
        result.zone = QTimeZone::utc();
        result.unknown_id = *tz;
    }
    return result;
}

SystemZone system_zone() {
    if (!qEnvironmentVariableIsSet("TZ")) return system_zone_for(std::nullopt);
    return system_zone_for(qgetenv("TZ"));
}

}  // namespace quendar
