#include "place/zoneplaces.h"

#include <QString>
#include <QTimeZone>

#include <algorithm>
#include <iterator>
#include <string_view>

namespace quendar {

namespace {

struct ZonePlace {
    std::string_view zone;
    std::string_view name;   // UTF-8
    std::string_view label;  // UTF-8
    double latitude;
    double longitude;
};

constexpr ZonePlace zone_places[] = {
#include "zone_places.inc"
};

// The binary search needs the ids in strictly ascending byte order.
constexpr bool sorted_and_unique() {
    for (std::size_t i = 1; i < std::size(zone_places); ++i) {
        if (!(zone_places[i - 1].zone < zone_places[i].zone)) return false;
    }
    return true;
}
static_assert(sorted_and_unique(), "zone_places.inc must be sorted by zone id, each id once");

constexpr bool on_the_earth() {
    for (const ZonePlace& p : zone_places) {
        if (!(p.latitude >= -90 && p.latitude <= 90 && p.longitude >= -180 && p.longitude <= 180)) return false;
    }
    return true;
}
static_assert(on_the_earth(), "zone_places.inc has coordinates beyond ±90° or ±180°");

QString from_utf8(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

}  // namespace

std::optional<Place> zone_place(const QByteArray& zone_id) {
    const std::string_view id(zone_id.constData(), static_cast<std::size_t>(zone_id.size()));
    const ZonePlace* found = std::lower_bound(std::begin(zone_places), std::end(zone_places), id,
                                              [](const ZonePlace& p, std::string_view wanted) { return p.zone < wanted; });
    if (found == std::end(zone_places) || found->zone != id) return std::nullopt;
    QTimeZone zone(zone_id);
    if (!zone.isValid()) return std::nullopt;
    Place place;
    place.name = from_utf8(found->name);
    place.label = from_utf8(found->label);
    place.position = {found->latitude, found->longitude};
    place.zone = std::move(zone);
    place.origin = Place::Origin::Zone;
    return place;
}

}  // namespace quendar
