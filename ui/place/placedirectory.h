// Where places come from: a directory of cities with their coordinates,
// population and time zone.  The program uses Debian's libgeonames (24,361
// cities of geonames.org, offline, German names through its translations);
// the tests give their own list.
#pragma once

#include <QByteArray>
#include <QString>
#include <QTimeZone>

#include <memory>
#include <optional>
#include <vector>

#include "place/place.h"

namespace quendar {

class PlaceSource {
public:
    virtual ~PlaceSource() = default;

    // Every function may throw std::runtime_error with a German message that
    // says why the directory cannot be used ("Das Ortsverzeichnis
    // (libgeonames) ist nicht installiert.").

    // The cities whose names match text as the user types it ("Wi", "Wien",
    // "frankfurt"), best first, at most limit of them; German names, labels
    // with state and country, Origin::Picked.  Empty for a blank text.
    virtual std::vector<Place> search(const QString& text, int limit) const = 0;

    // The same with the cities of home_country (ISO 3166, "ES") first, then
    // the others, each by population; as search where the source cannot tell.
    virtual std::vector<Place> search_from(const QString& text, int limit, const QByteArray& home_country) const {
        (void)home_country;
        return search(text, limit);
    }

    // The city of the time zone zone_id (zonecity.h), as Origin::Zone, on the
    // clock of zone_id; nullopt when the zone has none (UTC, Etc/..., unknown
    // ids).
    virtual std::optional<Place> default_place(const QByteArray& zone_id) const = 0;

    // The time-zone id of the city nearest to point, for a place at typed
    // coordinates; nullopt when the directory has no city.
    virtual std::optional<QByteArray> nearest_zone(GeoPoint point) const = 0;
};

// Makes the names libgeonames gives German for the whole process, whatever
// the user's language: LANGUAGE, through which gettext chooses the
// library's translations, becomes "de" unless it already starts so.  Call it
// first in main, before any thread runs (setenv is not thread-safe); the
// directory itself changes no state of the process.
void use_german_place_names();

// libgeonames.  Every call may come from any thread; the calls are taken one
// at a time, by one lock for the whole process (the library's state is the
// process's).  The library translates its names through gettext: each call
// reads them, in its own thread only (uselocale), under a messages locale
// that takes LANGUAGE, so German after use_german_place_names.
//
// Cost (2-core EPYC, CPU time, bench_place): the first call of any kind
// unpacks the library's compressed city table, about 20 ms; the first
// nearest_zone reads where every city lies (a walk of about 13 ms), the
// first default_place every city in both its names (about 0.3 s; only the
// generator and the tests ask for it).  After that a search takes 55 to 120
// ms per query, because the library's query walks all cities and translates
// every name, so the dialog searches off the main thread; nearest_zone takes
// about 1 ms, default_place 0.4 to 6 ms.  The program never walks the
// library at start: it takes the zone's place from the table generated from
// default_place (zoneplaces.h).
class GeonamesPlaceSource final : public PlaceSource {
public:
    std::vector<Place> search(const QString& text, int limit) const override;
    std::vector<Place> search_from(const QString& text, int limit, const QByteArray& home_country) const override;
    std::optional<Place> default_place(const QByteArray& zone_id) const override;
    std::optional<QByteArray> nearest_zone(GeoPoint point) const override;

    // The country code (ISO 3166) of the city that default_place gives for
    // zone_id; empty for none.  For the generator's check of the table.
    QByteArray default_place_country(const QByteArray& zone_id) const;
};

// What the place dialog offers for text: when it reads as coordinates, the
// one place there, on the clock of its nearest city's zone (or of
// fallback_zone when the directory has none, cannot be used, or gives a zone
// the system does not know); otherwise the cities whose names match, those
// of fallback_zone's country first (a Spanish user's "Leon" is León in
// Spain), also by the German names the directory lacks ("Peking", "Kiew"),
// also
// as German users type them without umlauts ("Koeln", "Muenchen",
// "Zuerich", "Giessen") or with them for names the directory writes plainly,
// and by a label as the program writes it ("Berlin, Deutschland",
// "Frankfurt am Main, Hessen, Deutschland").  When the directory cannot be
// used, *problem (if given) says why in German and only coordinates are
// found.
std::vector<Place> find_places(const PlaceSource& source, const QString& text, const QTimeZone& fallback_zone,
                               int limit, QString* problem = nullptr);

// "Frankfurt am Main, Hessen, Deutschland"; the state is left out where it
// repeats the name ("Wien, Österreich") and empty parts are skipped.
QString place_label(const QString& name, const QString& state, const QString& country);

// A region's name as German writes it, where the directory has only its
// English one: "Cordoba Province" of Córdoba is "Provinz Córdoba", "Cairo
// Governorate" "Gouvernement Cairo"; any other name as it is.
QString german_region(const QString& region, const QString& city_name);

// The country (ISO 3166) of a zone by the zone database's tables; empty for
// none (UTC).
QByteArray zone_country(const QTimeZone& zone);

}  // namespace quendar
