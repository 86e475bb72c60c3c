// The default place of the system's time zone without libgeonames: a table
// generated from it (zone_places.inc, by tools/gen_zone_places.cpp), so that
// the start costs a binary search instead of the library's 20 ms unpacking
// and 13 ms walk of its cities.
#pragma once

#include <QByteArray>

#include <optional>

#include "place/place.h"

namespace quendar {

// The city of the time zone zone_id (zonecity.h), as
// GeonamesPlaceSource::default_place finds it, as Origin::Zone on the clock
// of QTimeZone(zone_id), under zone_id as given ("Europe/Kiev" stays
// "Europe/Kiev").  nullopt for ids without a city (UTC, Etc/..., unknown
// ids) and for an id the zone database here does not know.
std::optional<Place> zone_place(const QByteArray& zone_id);

}  // namespace quendar
