// GLib's headers name struct members "signals", which Qt defines as a
// keyword macro: take them in before any Qt header.
#include <dlfcn.h>
#include <geonames.h>
#include <libintl.h>
#include <locale.h>

#include "place/placedirectory.h"

#include <QtGlobal>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <mutex>
#include <stdexcept>

#include "place/zonecity.h"
#include "place/zonetables.h"

namespace quendar {

namespace {

// The library translates names through gettext in its own domain.
constexpr const char* geonames_domain = "geonames";

// The one lock of the library, for the whole process.
std::mutex& library_lock() {
    static std::mutex lock;
    return lock;
}

// Within its scope, gettext in this thread reads the messages locale given:
// "C.UTF-8", which takes LANGUAGE (German after use_german_place_names), or
// "C", which translates nothing and so gives the library's own names.  The
// thread's locale only: nothing of the process changes.
class ThreadMessages {
public:
    explicit ThreadMessages(const char* name)
        : locale_(newlocale(LC_MESSAGES_MASK | LC_CTYPE_MASK, name, locale_t(nullptr))),
          previous_(locale_ != locale_t(nullptr) ? uselocale(locale_) : locale_t(nullptr)) {
        // The names come as UTF-8 whatever the locale's codeset.
        static std::once_flag once;
        std::call_once(once, [] { bind_textdomain_codeset(geonames_domain, "UTF-8"); });
    }
    ~ThreadMessages() {
        if (locale_ == locale_t(nullptr)) return;
        uselocale(previous_);
        freelocale(locale_);
    }
    ThreadMessages(const ThreadMessages&) = delete;
    ThreadMessages& operator=(const ThreadMessages&) = delete;

private:
    locale_t locale_;
    locale_t previous_;
};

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
    decltype(&geonames_city_get_country_code) city_get_country_code;
    decltype(&geonames_city_get_timezone) city_get_timezone;
    decltype(&geonames_city_get_latitude) city_get_latitude;
    decltype(&geonames_city_get_longitude) city_get_longitude;
    decltype(&geonames_city_get_population) city_get_population;
};

template <typename F>
void look_up(void* library, F& function, const char* name) {
    function = reinterpret_cast<F>(dlsym(library, name));
    if (function == nullptr)
        throw std::runtime_error(std::string("Das Ortsverzeichnis (libgeonames) ist unvollständig: ihm fehlt ") + name +
                                 ".");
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
        look_up(handle, g.city_get_country_code, "geonames_city_get_country_code");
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
    const char* name() const { return text(geonames().city_get_name(city_)); }
    const char* country_code() const { return text(geonames().city_get_country_code(city_)); }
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
        place.label = place_label(place.name,
                                  german_region(QString::fromUtf8(text(geonames().city_get_state(city_))), place.name),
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

// Where every city of the library lies and its zone, read once, with the
// lock held: what the nearest zone compares.
struct CityPosition {
    GeoPoint position;
    QByteArray zone;
};
const std::vector<CityPosition>& city_positions() {
    static const std::vector<CityPosition> positions = [] {
        std::vector<CityPosition> all;
        const gint count = geonames().get_n_cities();
        for (gint i = 0; i < count; ++i) {
            const City city(i);
            if (city.valid()) all.push_back({city.position(), QByteArray(city.zone_id())});
        }
        return all;
    }();
    return positions;
}

// Every city of the library as the zone rule compares them, in both its
// names, read once, with the lock held; one per index of the library.
const std::vector<CityRecord>& city_records() {
    static const std::vector<CityRecord> records = [] {
        const gint count = std::max(geonames().get_n_cities(), 0);
        std::vector<CityRecord> all(static_cast<std::size_t>(count));
        // The names in one language at a time: the library's own, then German.
        for (const char* messages : {"C", "C.UTF-8"}) {
            const ThreadMessages language(messages);
            for (gint i = 0; i < count; ++i) {
                const City city(i);
                if (!city.valid()) continue;
                CityRecord& record = all[static_cast<std::size_t>(i)];
                const NameKey name = name_key(QString::fromUtf8(city.name()));
                if (messages[1] == '\0') {
                    record.english = name;
                    record.country = city.country_code();
                    record.zone = city.zone_id();
                    record.position = city.position();
                    record.population = city.population();
                } else {
                    record.german = name;
                }
            }
        }
        return all;
    }();
    return records;
}

// The central angle between two points, as its haversine; monotonic in the
// distance, which is all the comparison needs.
double haversine(GeoPoint a, GeoPoint b) {
    constexpr double rad = 3.14159265358979323846 / 180;
    const double sin_lat = std::sin((b.latitude - a.latitude) * rad / 2);
    const double sin_lon = std::sin((b.longitude - a.longitude) * rad / 2);
    return sin_lat * sin_lat +
           std::cos(a.latitude * rad) * std::cos(b.latitude * rad) * sin_lon * sin_lon;
}

// The spellings of a typed name that German users mean as well: "Koeln" is
// Köln, "Giessen" Gießen, and "Düsseldorf" may be written Duesseldorf.
QStringList other_spellings(const QString& text) {
    QStringList spellings;
    const auto replaced = [&text](std::initializer_list<std::pair<const char*, const char*>> pairs) {
        QString result = text;
        for (const auto& [from, to] : pairs) {
            result.replace(QString::fromUtf8(from), QString::fromUtf8(to));
            // The same with a capital first letter ("Oe" for "Ö").
            QString capital_from = QString::fromUtf8(from), capital_to = QString::fromUtf8(to);
            capital_from[0] = capital_from[0].toUpper();
            capital_to[0] = capital_to[0].toUpper();
            result.replace(capital_from, capital_to);
        }
        return result;
    };
    const QString umlauts = replaced({{"ae", "ä"}, {"oe", "ö"}, {"ue", "ü"}});
    const QString sharp = replaced({{"ae", "ä"}, {"oe", "ö"}, {"ue", "ü"}, {"ss", "ß"}});
    const QString plain = replaced({{"ä", "ae"}, {"ö", "oe"}, {"ü", "ue"}, {"ß", "ss"}});
    for (const QString& spelling : {umlauts, sharp, plain})
        if (spelling != text && !spellings.contains(spelling)) spellings << spelling;
    return spellings;
}

// A name without its accents and case, for telling whether two name the
// same ("Cordoba", "Córdoba").
QString plain_text(const QString& text) {
    QString decomposed = text.normalized(QString::NormalizationForm_D);
    decomposed.removeIf([](QChar c) { return c.category() == QChar::Mark_NonSpacing; });
    return decomposed.toCaseFolded();
}

// The name the directory knows for a German name it lacks: it writes
// Beijing and Kyiw, and finds neither as "Peking" or "Kiew".
std::optional<QString> directory_name(const QString& typed) {
    static const std::pair<const char*, const char*> names[] = {
        {"Peking", "Beijing"},  {"Kiew", "Kyiv"},     {"Breslau", "Wroclaw"},       {"Lemberg", "Lviv"},
        {"Kischinau", "Chisinau"}, {"Saloniki", "Thessaloniki"}, {"Nanking", "Nanjing"}, {"Kanton", "Guangzhou"},
        {"Bombay", "Mumbai"},
    };
    for (const auto& [german, directory] : names)
        if (typed.compare(QString::fromUtf8(german), Qt::CaseInsensitive) == 0) return QString::fromUtf8(directory);
    return std::nullopt;
}

// A text as German users may spell it, for comparing labels: "Österreich"
// and "Oesterreich" are the same.
QString folded(const QString& text) {
    QString t = text.toLower();
    t.replace(QStringLiteral("ä"), QStringLiteral("ae"))
        .replace(QStringLiteral("ö"), QStringLiteral("oe"))
        .replace(QStringLiteral("ü"), QStringLiteral("ue"))
        .replace(QStringLiteral("ß"), QStringLiteral("ss"));
    return name_key(t).compact;
}

}  // namespace

void use_german_place_names() {
    // Before any thread: setenv is not thread-safe.
    if (!qgetenv("LANGUAGE").startsWith("de")) qputenv("LANGUAGE", "de");
}

QString place_label(const QString& name, const QString& state, const QString& country) {
    QStringList parts;
    if (!name.isEmpty()) parts << name;
    if (!state.isEmpty() && state != name) parts << state;
    if (!country.isEmpty()) parts << country;
    return parts.join(QStringLiteral(", "));
}

std::vector<Place> GeonamesPlaceSource::search(const QString& text, int limit) const {
    return search_from(text, limit, {});
}

std::vector<Place> GeonamesPlaceSource::search_from(const QString& text, int limit,
                                                    const QByteArray& home_country) const {
    const QByteArray query = text.simplified().toUtf8();
    if (query.isEmpty() || limit <= 0) return {};
    std::vector<Place> places;
    const std::lock_guard lock(library_lock());
    const ThreadMessages german("C.UTF-8");
    guint length = 0;
    GError* error = nullptr;
    gint* found = geonames().query_cities_sync(query.constData(), GEONAMES_QUERY_DEFAULT, &length, nullptr, &error);
    if (error != nullptr) {
        const std::string message = error->message != nullptr ? error->message : "";
        g_error_free(error);
        g_free(found);
        throw std::runtime_error("Das Ortsverzeichnis (libgeonames) lässt sich nicht durchsuchen: " + message);
    }
    if (found == nullptr) return {};
    // Every match ranked before the first limit are taken: those of the home
    // country first, then by population (stable: the library's order among
    // equals).
    // A city of the very name typed comes before one whose name only starts
    // so ("Leon" is León before Leonberg).
    struct Match {
        gint index;
        bool whole, home;
        guint population;
    };
    const QString wanted = plain_text(QString::fromUtf8(query));
    std::vector<Match> matches;
    for (guint i = 0; i < length; ++i) {
        const City city(found[i]);
        if (city.valid())
            matches.push_back({found[i], plain_text(QString::fromUtf8(city.name())) == wanted,
                               !home_country.isEmpty() && home_country == city.country_code(), city.population()});
    }
    g_free(found);
    std::stable_sort(matches.begin(), matches.end(), [](const Match& a, const Match& b) {
        if (a.whole != b.whole) return a.whole;
        if (a.home != b.home) return a.home;
        return a.population > b.population;
    });
    for (const Match& match : matches) {
        if (places.size() >= static_cast<std::size_t>(limit)) break;
        if (std::optional<Place> place = City(match.index).place(Place::Origin::Picked))
            places.push_back(std::move(*place));
    }
    return places;
}

QString german_region(const QString& region, const QString& city_name) {
    // English kinds of region that geonames keeps untranslated, and their
    // German, which goes in front: "Provinz Mantua", as the directory's own
    // German names have it.  Not "X Region", whose X is often an English
    // word itself ("Southern Region").
    static const std::pair<const char*, const char*> kinds[] = {
        {" Province", "Provinz"}, {" Governorate", "Gouvernement"}, {" District", "Bezirk"},
        {" Prefecture", "Präfektur"},
    };
    for (const auto& [english, german] : kinds) {
        const QString suffix = QString::fromUtf8(english);
        if (!region.endsWith(suffix) || region.size() == suffix.size()) continue;
        QString base = region.chopped(suffix.size());
        // An English word for a part of a country ("Eastern District")
        // would read no better: as it is.
        static const QStringList english_parts = {
            QStringLiteral("North"),    QStringLiteral("South"),    QStringLiteral("East"),
            QStringLiteral("West"),     QStringLiteral("Northern"), QStringLiteral("Southern"),
            QStringLiteral("Eastern"),  QStringLiteral("Western"),  QStringLiteral("Central"),
            QStringLiteral("Centre"),
        };
        if (english_parts.contains(base)) return region;
        // The city's own spelling where the region is named for it
        // ("Cordoba" for Córdoba).
        if (plain_text(base) == plain_text(city_name)) base = city_name;
        return QString::fromUtf8(german) + QLatin1Char(' ') + base;
    }
    return region;
}

QByteArray zone_country(const QTimeZone& zone) {
    const QByteArray id = zone_file_id(zone.id());
    if (const ZoneTabEntry* entry = zone_tables().entry(id.isEmpty() ? zone.id() : id)) return entry->country;
    return {};
}

namespace {

std::optional<std::size_t> default_city(const QByteArray& zone_id) {
    if (!known_zone(zone_id)) return std::nullopt;
    return zone_city(zone_id, zone_tables(), city_records(), zone_file_id);
}

}  // namespace

std::optional<Place> GeonamesPlaceSource::default_place(const QByteArray& zone_id) const {
    const std::optional<QTimeZone> zone = known_zone(zone_id);
    if (!zone) return std::nullopt;
    const std::lock_guard lock(library_lock());
    const std::optional<std::size_t> index = default_city(zone_id);
    if (!index) return std::nullopt;
    const ThreadMessages german("C.UTF-8");
    std::optional<Place> place = City(static_cast<gint>(*index)).place(Place::Origin::Zone);
    // The clock is the system's, under the system's name for it.
    if (place) place->zone = *zone;
    return place;
}

QByteArray GeonamesPlaceSource::default_place_country(const QByteArray& zone_id) const {
    const std::lock_guard lock(library_lock());
    const std::optional<std::size_t> index = default_city(zone_id);
    return index ? city_records()[*index].country : QByteArray();
}

std::optional<QByteArray> GeonamesPlaceSource::nearest_zone(GeoPoint point) const {
    const std::lock_guard lock(library_lock());
    std::optional<QByteArray> zone;
    double nearest = std::numeric_limits<double>::infinity();
    for (const CityPosition& city : city_positions()) {
        const double distance = haversine(point, city.position);
        if (distance < nearest) {
            nearest = distance;
            zone = city.zone;
        }
    }
    // The zone database's own places count as cities too: the one a zone is
    // named for is often too small for the directory (Kiritimati, the
    // Chatham Islands, Lord Howe Island, Pitcairn, the station Troll).
    for (const ZoneTabEntry& entry : zone_tables().zones) {
        const double distance = haversine(point, entry.position);
        if (distance < nearest) {
            nearest = distance;
            zone = entry.zone;
        }
    }
    return zone;
}

std::vector<Place> find_places(const PlaceSource& source, const QString& text, const QTimeZone& fallback_zone,
                               int limit, QString* problem) {
    const auto report = [problem](const std::exception& e) {
        if (problem) *problem = QString::fromUtf8(e.what());
    };
    if (const std::optional<GeoPoint> point = parse_coordinates(text)) {
        std::optional<QTimeZone> zone;
        try {
            if (const std::optional<QByteArray> id = source.nearest_zone(*point)) zone = known_zone(*id);
        } catch (const std::exception& e) {
            report(e);
        }
        return {place_at(*point, zone ? *zone : fallback_zone)};
    }
    std::vector<Place> found;
    const QByteArray home = zone_country(fallback_zone);
    const auto look = [&](const QString& query, const QStringList& label_parts) {
        if (static_cast<int>(found.size()) >= limit) return;
        for (Place& place : source.search_from(query, limit, home)) {
            if (static_cast<int>(found.size()) >= limit) break;
            const QString label = folded(place.label);
            if (!std::all_of(label_parts.begin(), label_parts.end(),
                             [&](const QString& part) { return label.contains(folded(part)); }))
                continue;
            const bool known = std::any_of(found.begin(), found.end(), [&](const Place& p) {
                return p.label == place.label && p.position == place.position;
            });
            if (!known) found.push_back(std::move(place));
        }
    };
    try {
        const QString typed = text.simplified();
        look(typed, {});
        // A label as the program writes it: the name, then parts of the
        // label that the match must have.
        QStringList parts = typed.split(QLatin1Char(','));
        for (QString& part : parts) part = part.trimmed();
        parts.removeAll(QString());
        if (parts.size() >= 2) {
            const QString name = parts.takeFirst();
            look(name, parts);
            for (const QString& spelling : other_spellings(name)) look(spelling, parts);
        }
        for (const QString& spelling : other_spellings(typed)) look(spelling, {});
        if (const std::optional<QString> name = directory_name(typed)) look(*name, {});
    } catch (const std::exception& e) {
        report(e);
        return {};
    }
    return found;
}

}  // namespace quendar
