// The city of a time zone, the default place: the city the zone is named
// for, where the zone database puts it.
//
// - A zone of zone.tab ("Asia/Kolkata"): the city of the directory in the
//   zone's country whose name is the zone's ("Kolkata"; also "Kuwait City"
//   for "Asia/Kuwait", "Tirana" for "Europe/Tirane") within 50 km of the
//   coordinates zone.tab gives; where the directory has no such city, the
//   most populous city of that country within 300 km of them; else none
//   (Antarctica, Kiritimati, St. Barthélemy).  Never a city of another
//   country, never one far from the zone's place: "Africa/Johannesburg" is
//   Johannesburg, not Cape Town.
// - Another id, a link of the database ("Asia/Calcutta", "US/Eastern",
//   "Africa/Asmera"): the countries of the zone it links to (zone1970.tab)
//   say whose it is.  One country: that country's zone, and its city (US/Eastern
//   gives New York City), or the city a region's link is named for where the
//   directory has it with that clock ("Asia/Chongqing" gives Chongqing).
//   Several countries ("Africa/Asmera" links to Nairobi's zone, which Kenya,
//   Eritrea and eight more countries share): the link's own name chooses
//   among them, as a zone ("Asmera" is Asmara), a city or a country
//   ("Atlantic/Jan_Mayen" is Svalbard and Jan Mayen's); otherwise none.
// - No country (UTC, Etc/..., EST5EDT): none.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <functional>
#include <optional>
#include <vector>

#include "place/place.h"
#include "place/zonetables.h"

namespace quendar {

// A name as compared: lower case, without accents, in words of letters and
// digits ("San Miguel de Tucumán" is san miguel de tucuman).
struct NameKey {
    QStringList words;
    QString compact;  // the words joined
};
NameKey name_key(const QString& name);

// A city of the directory as the rule sees it.
struct CityRecord {
    NameKey english;  // the directory's own name, "Kolkata"
    NameKey german;   // its German name, "Kalkutta"
    QByteArray country;
    QByteArray zone;
    GeoPoint position;
    unsigned population = 0;
};

// How far the city of a zone may lie from the coordinates zone.tab gives, by
// name and, where the directory lacks it, as the country's most populous
// city.
inline constexpr double zone_city_named_km = 50;
inline constexpr double zone_city_fallback_km = 300;

// The index in cities of the city of zone_id, by the rule above; nullopt for
// none.  file_id gives the zone whose file the database has for an id
// (zone_file_id).
std::optional<std::size_t> zone_city(const QByteArray& zone_id, const ZoneTables& tables,
                                     const std::vector<CityRecord>& cities,
                                     const std::function<QByteArray(const QByteArray&)>& file_id);

// The countries whose clock zone_id is: its own in zone.tab, or those of the
// zone it links to; empty for none (UTC).
QList<QByteArray> zone_countries(const QByteArray& zone_id, const ZoneTables& tables,
                                 const std::function<QByteArray(const QByteArray&)>& file_id);

}  // namespace quendar
