// GLib's headers name struct members "signals", which Qt defines as a
// keyword macro: take them in before any Qt header.
#include <dlfcn.h>
#include <geonames.h>
#include <libintl.h>

#include "place/placedirectory.h"

#include <QHash>
#include <QtGlobal>

#include <clocale>
#include <cmath>
#include <cstring>
#include <limits>
#include <stdexcept>

namespace quendar {

namespace {

// The library translates names through gettext in its own domain.
constexpr const char* geonames_domain = "geonames";

void use_german_names() {
    static std::once_flag once;
    std::call_once(once, [] {
        bind_textdomain_codeset(geonames_domain, "UTF-8");
        // gettext ignores LANGUAGE under the C locale; C.UTF-8 is always
        // there on Debian and changes nothing else of the messages' locale.
        const char* messages = std::setlocale(LC_MESSAGES, nullptr);
        if (messages == nullptr || std::strcmp(messages, "C") == 0 || std::strcmp(messages, "POSIX") == 0)
            std::setlocale(LC_MESSAGES, "C.UTF-8");
        if (!qgetenv("LANGUAGE").startsWith("de")) qputenv("LANGUAGE", "de");
    });
}

// libgeonames, opened when first used rather than linked: linked, it would
// load GIO and six more libraries at every start (a few milliseconds), for a
// directory that only the dialog "Ort" and the tools need.  Its declarations
// come from its own header; only the addresses are looked up.
struct Geonames {
    decltype(&geonames_query_cities_sync) query_cities_sync;
    decltype(&geonames_get_n_cities) get_n_cities;
    decltype(&geonames_get_city) get_city;
    decltype(&geonames_city_free) city_free;
    decltype(&geonames_city_get_name) city_get_name;
    decltype(&geonames_city_get_state) city_get_state;
    decltype(&geonames_city_get_country) city_get_country;
    decltype(&geonames_city_get_timezone) city_get_timezone;
    decltype(&geonames_city_get_latitude) city_get_latitude;
    decltype(&geonames_city_get_longitude) city_get_longitude;
    decltype(&geonames_city_get_population) city_get_population;
};

template <typename F>
void look_up(void* library, F& function, const char* name) {
    function = reinterpret_cast<F>(dlsym(library, name));
    if (function == nullptr) throw std::runtime_error(std::string("libgeonames ohne ") + name);
}

// The library, opened once; std::runtime_error, with a German message, when
// it is not installed.
const Geonames& geonames() {
    static const Geonames library = [] {
        void* handle = dlopen("libgeonames.so.0", RTLD_NOW | RTLD_LOCAL);
        if (handle == nullptr)
            throw std::runtime_error("Das Ortsverzeichnis (libgeonames) ist nicht installiert.");
        Geonames g{};
        look_up(handle, g.query_cities_sync, "geonames_query_cities_sync");
        look_up(handle, g.get_n_cities, "geonames_get_n_cities");
        look_up(handle, g.get_city, "geonames_get_city");
        look_up(handle, g.city_free, "geonames_city_free");
        look_up(handle, g.city_get_name, "geonames_city_get_name");
        look_up(handle, g.city_get_state, "geonames_city_get_state");
        look_up(handle, g.city_get_country, "geonames_city_get_country");
        look_up(handle, g.city_get_timezone, "geonames_city_get_timezone");
        look_up(handle, g.city_get_latitude, "geonames_city_get_latitude");
        look_up(handle, g.city_get_longitude, "geonames_city_get_longitude");
        look_up(handle, g.city_get_population, "geonames_city_get_population");
        return g;  // the library stays open for the program's life
    }();
    return library;
}

// A city of the library, freed with it.
class City {
public:
    explicit City(gint index) : city_(geonames().get_city(index)) {}
    ~City() {
        if (city_ != nullptr) geonames().city_free(city_);
    }
    City(const City&) = delete;
    City& operator=(const City&) = delete;

    bool valid() const { return city_ != nullptr; }
    const char* zone_id() const { return text(geonames().city_get_timezone(city_)); }
    guint population() const { return geonames().city_get_population(city_); }
    GeoPoint position() const {
        return {geonames().city_get_latitude(city_), geonames().city_get_longitude(city_)};
    }

    // nullopt when the system's zone database does not know the city's zone.
    std::optional<Place> place(Place::Origin origin) const {
        const std::optional<QTimeZone> zone = known_zone(QByteArray(zone_id()));
        if (!zone) return std::nullopt;
        Place place;
        place.name = QString::fromUtf8(text(geonames().city_get_name(city_)));
        place.label = place_label(place.name, QString::fromUtf8(text(geonames().city_get_state(city_))),
                                  QString::fromUtf8(text(geonames().city_get_country(city_))));
        place.position = position();
        place.zone = *zone;
        place.origin = origin;
        return place;
    }

private:
    static const char* text(const char* s) { return s != nullptr ? s : ""; }

    GeonamesCity* city_;
};

// The central angle between two points, as its haversine; monotonic in the
// distance, which is all the comparison needs.
double haversine(GeoPoint a, GeoPoint b) {
    constexpr double rad = 3.14159265358979323846 / 180;
    const double sin_lat = std::sin((b.latitude - a.latitude) * rad / 2);
    const double sin_lon = std::sin((b.longitude - a.longitude) * rad / 2);
    return sin_lat * sin_lat +
           std::cos(a.latitude * rad) * std::cos(b.latitude * rad) * sin_lon * sin_lon;
}

}  // namespace

QString place_label(const QString& name, const QString& state, const QString& country) {
    QStringList parts;
    if (!name.isEmpty()) parts << name;
    if (!state.isEmpty() && state != name) parts << state;
    if (!country.isEmpty()) parts << country;
    return parts.join(QStringLiteral(", "));
}

GeonamesPlaceSource::GeonamesPlaceSource() { use_german_names(); }

bool GeonamesPlaceSource::available() {
    try {
        geonames();
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

std::vector<Place> GeonamesPlaceSource::search(const QString& text, int limit) const {
    const QByteArray query = text.simplified().toUtf8();
    if (query.isEmpty() || limit <= 0 || !available()) return {};
    std::vector<Place> places;
    std::lock_guard lock(library_);
    guint length = 0;
    GError* error = nullptr;
    gint* found = geonames().query_cities_sync(query.constData(), GEONAMES_QUERY_DEFAULT, &length, nullptr, &error);
    if (error != nullptr) g_error_free(error);
    if (found == nullptr) return {};
    for (guint i = 0; i < length && places.size() < static_cast<std::size_t>(limit); ++i) {
        const City city(found[i]);
        if (!city.valid()) continue;
        if (std::optional<Place> place = city.place(Place::Origin::Picked)) places.push_back(std::move(*place));
    }
    g_free(found);
    return places;
}

std::optional<Place> GeonamesPlaceSource::default_place(const QByteArray& zone_id) const {
    const std::optional<QTimeZone> zone = known_zone(zone_id);
    if (!zone || !available()) return std::nullopt;
    struct Best {
        gint index = -1;
        guint population = 0;
    };
    std::lock_guard lock(library_);
    // The most populous city of every zone, in one walk.
    QHash<QByteArray, Best> best;
    const gint count = geonames().get_n_cities();
    for (gint i = 0; i < count; ++i) {
        const City city(i);
        if (!city.valid()) continue;
        Best& b = best[QByteArray(city.zone_id())];
        if (b.index < 0 || city.population() > b.population) b = {i, city.population()};
    }
    Best found = best.value(zone_id);
    if (found.index < 0) {
        // The library may know the zone under another of its names
        // ("Europe/Kiev" for "Europe/Kyiv", "America/New_York" for
        // "US/Eastern"): the database links them to one file.
        const QString file = zone_database_file(zone_id);
        if (file.isEmpty()) return std::nullopt;
        for (auto it = best.cbegin(); it != best.cend(); ++it) {
            if ((found.index < 0 || it->population > found.population) && zone_database_file(it.key()) == file)
                found = *it;
        }
    }
    if (found.index < 0) return std::nullopt;
    std::optional<Place> place = City(found.index).place(Place::Origin::Zone);
    // The clock is the system's, under the system's name for it.
    if (place) place->zone = *zone;
    return place;
}

std::optional<QByteArray> GeonamesPlaceSource::nearest_zone(GeoPoint point) const {
    if (!available()) return std::nullopt;
    std::lock_guard lock(library_);
    const gint count = geonames().get_n_cities();
    std::optional<QByteArray> zone;
    double nearest = std::numeric_limits<double>::infinity();
    for (gint i = 0; i < count; ++i) {
        const City city(i);
        if (!city.valid()) continue;
        const double distance = haversine(point, city.position());
        if (distance < nearest) {
            nearest = distance;
            zone = QByteArray(city.zone_id());
        }
    }
    return zone;
}

std::vector<Place> find_places(const PlaceSource& source, const QString& text, const QTimeZone& fallback_zone,
                               int limit) {
    if (const std::optional<GeoPoint> point = parse_coordinates(text)) {
        std::optional<QTimeZone> zone;
        if (const std::optional<QByteArray> id = source.nearest_zone(*point)) zone = known_zone(*id);
        return {place_at(*point, zone ? *zone : fallback_zone)};
    }
    return source.search(text, limit);
}

}  // namespace quendar
