// Where places come from: a directory of cities with their coordinates,
// population and time zone.  The program uses Debian's libgeonames (24,361
// cities of geonames.org, offline, German names through its translations);
// the tests give their own list.
#pragma once

#include <QByteArray>
#include <QString>
#include <QTimeZone>

#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "place/place.h"

namespace quendar {

class PlaceSource {
public:
    virtual ~PlaceSource() = default;

    // The cities whose names match text as the user types it ("Wi", "Wien",
    // "frankfurt"), best first, at most limit of them; German names, labels
    // with state and country, Origin::Picked.  Empty for a blank text.
    virtual std::vector<Place> search(const QString& text, int limit) const = 0;

    // The most populous city whose time zone is zone_id, as Origin::Zone, on
    // the clock of zone_id; nullopt when no city has that zone (UTC,
    // Etc/..., unknown ids).  libgeonames also finds the cities of another
    // name of the same zone ("Europe/Kiev" for "Europe/Kyiv").
    virtual std::optional<Place> default_place(const QByteArray& zone_id) const = 0;

    // The time-zone id of the city nearest to point, for a place at typed
    // coordinates; nullopt when the directory has no city.
    virtual std::optional<QByteArray> nearest_zone(GeoPoint point) const = 0;
};

// libgeonames.  Every call may come from any thread; the calls are taken one
// at a time.
//
// Cost (2-core EPYC, CPU time): the first call of any kind unpacks the
// library's compressed city table, about 20 ms.  After that a search takes
// 55 to 120 ms, because the library's query walks all cities and translates
// every name, so the dialog searches off the main thread; default_place and
// nearest_zone walk the cities without names, about 13 ms.  A lookup of the
// zone's city by its name ("Europe/Berlin" -> "Berlin") through the query
// would cost the query's 55 to 120 ms, so default_place walks the zones
// instead: it is cheaper and it finds exactly the most populous city of the
// zone.  The program never walks the library at start: it takes the zone's
// place from the table generated from default_place (zoneplaces.h).
//
// Constructing the first GeonamesPlaceSource makes the library's names German
// for the whole process: it asks for UTF-8 from the library's message
// catalogue, sets LANGUAGE to "de" and, under the C locale (where gettext
// translates nothing), LC_MESSAGES to C.UTF-8.  Construct it after the
// QApplication, whose constructor sets the locale from the environment.
class GeonamesPlaceSource final : public PlaceSource {
public:
    GeonamesPlaceSource();

    std::vector<Place> search(const QString& text, int limit) const override;
    std::optional<Place> default_place(const QByteArray& zone_id) const override;
    std::optional<QByteArray> nearest_zone(GeoPoint point) const override;

    // Whether libgeonames is installed (it is opened when first used);
    // without it there are no cities to find.
    static bool available();

private:
    mutable std::mutex library_;
};

// What the place dialog offers for text: when it reads as coordinates, the
// one place there, on the clock of its nearest city's zone (or of
// fallback_zone when the directory has none, or a zone the system does not
// know); otherwise the cities whose names match.
std::vector<Place> find_places(const PlaceSource& source, const QString& text, const QTimeZone& fallback_zone,
                               int limit);

// "Frankfurt am Main, Hessen, Deutschland"; the state is left out where it
// repeats the name ("Wien, Österreich") and empty parts are skipped.
QString place_label(const QString& name, const QString& state, const QString& country);

}  // namespace quendar
