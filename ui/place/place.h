// The place from which the user sees the Moon: a named city or typed
// coordinates, with the time zone whose clock shows every time, and the
// system's time zone from which the default place comes.
#pragma once

#include <QByteArray>
#include <QString>
#include <QTimeZone>

#include <optional>

namespace quendar {

// A point on the Earth in degrees: latitude north positive, longitude east
// positive.
struct GeoPoint {
    double latitude = 0;
    double longitude = 0;

    bool operator==(const GeoPoint&) const = default;
};

struct Place {
    // Where a place comes from: the system's time zone (its most populous
    // city) or the user's pick (a city or typed coordinates).
    enum class Origin { Zone, Picked };

    QString name;   // "Wien"; for coordinates "48,21° N, 16,37° O"
    QString label;  // "Frankfurt am Main, Hessen, Deutschland"
    GeoPoint position;
    QTimeZone zone;  // its clock shows every time of the place
    Origin origin = Origin::Picked;

    bool southern() const { return position.latitude < 0; }

    bool operator==(const Place& other) const {
        return name == other.name && label == other.label && position == other.position &&
               zone.id() == other.zone.id() && origin == other.origin;
    }
};

// Coordinates as typed: "48,21 16,37", "48.21N 16.37E", "48.21 N, 16.37 E",
// "-33.87 151.21", "33.87S 151.21E", "48,21° N, 16,37° O" (as
// coordinates_text writes them), and in degrees and minutes (and seconds):
// "33°52′S 151°12′E", "33 52 S 151 12 E", "33°52'10\"S 151°12'20\"E",
// "-33 52 151 12".  Decimal point or comma; N/S and E/O/W after a number
// instead of its sign, in either order when both carry one.
// nullopt for anything else, and for a latitude beyond ±90° or a longitude
// beyond ±180°.
std::optional<GeoPoint> parse_coordinates(const QString& text);

// "48,21° N, 16,37° O"; "33,87° S, 151,21° O"; west is W.
QString coordinates_text(GeoPoint point);

// A picked place at typed coordinates, named by them, on the clock of zone.
Place place_at(GeoPoint point, const QTimeZone& zone);

// The system's time zone as the program uses it.  TZ names the zone (an IANA
// id, optionally after ':', or a path into the zone database); without TZ
// it is /etc/localtime's.  A TZ that names no known zone falls back to UTC,
// and notice() says so, once, for the phase line's tooltip.
struct SystemZone {
    QTimeZone zone;
    QByteArray unknown_id;  // the TZ that was not understood, when fell_back()

    bool fell_back() const { return !unknown_id.isEmpty(); }
    // "Die Zeitzone „Foo/Bar“ ist unbekannt; die Zeiten sind in UTC." or
    // empty.
    QString notice() const;
};

// The zone for the process's TZ and /etc/localtime.
SystemZone system_zone();
// The same for a given value of TZ (nullopt: TZ not set); for tests.
SystemZone system_zone_for(const std::optional<QByteArray>& tz);

// The file of the zone database that zone id names, with its links followed
// ("Europe/Kiev" and "Europe/Kyiv" give the same file); empty when there is
// none.
QString zone_database_file(const QByteArray& id);

// The zone named by id, when the zone database knows it; rejects ids that
// are paths out of the database ("../", "/etc/...") rather than trying them.
std::optional<QTimeZone> known_zone(const QByteArray& id);

}  // namespace quendar
