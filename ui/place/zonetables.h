// The zone database's own tables (tzfile(5)'s companions in
// /usr/share/zoneinfo): zone.tab, one line per zone and country with the
// coordinates of the zone's principal place; zone1970.tab, the countries whose
// clocks have agreed with a zone since 1970; iso3166.tab, the countries'
// English names.  They say which country a zone belongs to and where its
// city lies, which the default place and the nearest zone need.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

#include <optional>
#include <vector>

#include "place/place.h"

namespace quendar {

struct ZoneTabEntry {
    QByteArray zone;     // "Europe/Berlin"
    QByteArray country;  // ISO 3166 code, "DE"
    GeoPoint position;   // of the zone's principal place
};

struct ZoneTables {
    std::vector<ZoneTabEntry> zones;                       // zone.tab, in its order
    QHash<QByteArray, QList<QByteArray>> countries_of;     // zone1970.tab: zone id -> countries
    QHash<QByteArray, QString> country_names;              // iso3166.tab: code -> English name

    const ZoneTabEntry* entry(const QByteArray& zone) const;
};

// The tables of the directory dir; empty parts for files that are missing or
// unreadable.  Lines that do not parse are skipped.
ZoneTables read_zone_tables(const QString& dir);

// The system's tables, read once (thread-safe), from the zone database's
// directory.
const ZoneTables& zone_tables();

// The id of the zone whose file the database gives for id, its links
// followed: "Africa/Nairobi" for "Africa/Asmera", "Europe/Berlin" for
// itself; empty for an id the database does not have.
QByteArray zone_file_id(const QByteArray& id);

// ISO 6709 coordinates as zone.tab writes them: ±DDMM±DDDMM or
// ±DDMMSS±DDDMMSS.  nullopt for anything else.
std::optional<GeoPoint> parse_iso6709(const QByteArray& text);

// The great-circle distance of two points in kilometres (haversine, mean
// Earth radius 6371.0 km).
double distance_km(GeoPoint a, GeoPoint b);

}  // namespace quendar
