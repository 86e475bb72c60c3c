#include "place/zonecity.h"

#include <QRegularExpression>

#include <algorithm>
#include <limits>
#include <utility>

namespace quendar {

namespace {

// How well two names agree: 0 the same, 1 one is a run of the other's words
// ("Kuwait" in "Kuwait City", "Ho Chi Minh" in "Ho Chi Minh City"), 2 one
// letter apart ("Tirane" and "Tirana", "Asmera" and "Asmara"); none
// otherwise.
std::optional<int> agreement(const NameKey& a, const NameKey& b) {
    if (a.compact.isEmpty() || b.compact.isEmpty()) return std::nullopt;
    if (a.compact == b.compact) return 0;
    const auto contains = [](const QStringList& big, const QStringList& small) {
        for (qsizetype i = 0; i + small.size() <= big.size(); ++i)
            if (std::equal(small.begin(), small.end(), big.begin() + i)) return true;
        return false;
    };
    if (contains(a.words, b.words) || contains(b.words, a.words)) return 1;
    // One letter inserted, deleted or replaced.
    const QString& s = a.compact.size() <= b.compact.size() ? a.compact : b.compact;
    const QString& t = a.compact.size() <= b.compact.size() ? b.compact : a.compact;
    if (s.size() < 4 || t.size() - s.size() > 1) return std::nullopt;
    qsizetype i = 0;
    while (i < s.size() && s[i] == t[i]) ++i;
    const bool one_apart = s.size() == t.size() ? QStringView(s).mid(i + 1) == QStringView(t).mid(i + 1)
                                                : QStringView(s).mid(i) == QStringView(t).mid(i + 1);
    return one_apart ? std::optional<int>(2) : std::nullopt;
}

std::optional<int> city_agreement(const NameKey& name, const CityRecord& city) {
    const std::optional<int> english = agreement(name, city.english);
    const std::optional<int> german = agreement(name, city.german);
    if (!english) return german;
    if (!german) return english;
    return std::min(*english, *german);
}

// "Buenos Aires" for "America/Argentina/Buenos_Aires".
QString last_name(const QByteArray& zone) {
    return QString::fromUtf8(zone.mid(zone.lastIndexOf('/') + 1)).replace(QLatin1Char('_'), QLatin1Char(' '));
}

std::optional<std::size_t> city_of_entry(const ZoneTabEntry& entry, const std::vector<CityRecord>& cities) {
    const NameKey name = name_key(last_name(entry.zone));
    // The city of the zone's name, the best agreeing and then the nearest.
    std::optional<std::size_t> named;
    std::pair<int, double> named_rank{std::numeric_limits<int>::max(), 0};
    // Else the most populous city nearby.
    std::optional<std::size_t> largest;
    for (std::size_t i = 0; i < cities.size(); ++i) {
        const CityRecord& city = cities[i];
        if (city.country != entry.country) continue;
        const double km = distance_km(entry.position, city.position);
        if (km > zone_city_fallback_km) continue;
        if (const std::optional<int> agree = city_agreement(name, city); agree && km <= zone_city_named_km) {
            const std::pair<int, double> rank{*agree, km};
            if (!named || rank < named_rank) named = i, named_rank = rank;
        }
        if (!largest || city.population > cities[*largest].population) largest = i;
    }
    return named ? named : largest;
}

bool is_region(const QByteArray& component) {
    static const QList<QByteArray> regions{"Africa", "America",   "Antarctica", "Arctic", "Asia",
                                           "Atlantic", "Australia", "Europe",     "Indian", "Pacific"};
    return regions.contains(component);
}

}  // namespace

NameKey name_key(const QString& name) {
    QString plain;
    for (const QChar c : name.normalized(QString::NormalizationForm_KD))
        if (c.category() != QChar::Mark_NonSpacing) plain += c;
    NameKey key;
    static const QRegularExpression separators(QStringLiteral("[^a-z0-9]+"));
    key.words = plain.toLower().split(separators, Qt::SkipEmptyParts);
    key.compact = key.words.join(QString());
    return key;
}

QList<QByteArray> zone_countries(const QByteArray& zone_id, const ZoneTables& tables,
                                 const std::function<QByteArray(const QByteArray&)>& file_id) {
    if (const ZoneTabEntry* own = tables.entry(zone_id)) return {own->country};
    const QByteArray target = file_id(zone_id);
    if (target.isEmpty()) return {};
    if (const auto it = tables.countries_of.constFind(target); it != tables.countries_of.cend()) return *it;
    if (const ZoneTabEntry* entry = tables.entry(target)) return {entry->country};
    QList<QByteArray> countries;
    for (const ZoneTabEntry& entry : tables.zones)
        if (!countries.contains(entry.country) && file_id(entry.zone) == target) countries.append(entry.country);
    return countries;
}

namespace {

using FileId = std::function<QByteArray(const QByteArray&)>;

// The zone of a country on the clock of the zone file target: the one that
// is that file, or the country's only zone.
const ZoneTabEntry* zone_of_country(const QByteArray& country, const QByteArray& target, const ZoneTables& tables,
                                    const FileId& file_id) {
    const ZoneTabEntry* only = nullptr;
    int count = 0;
    for (const ZoneTabEntry& entry : tables.zones) {
        if (entry.country != country) continue;
        if (entry.zone == target || file_id(entry.zone) == target) return &entry;
        only = &entry;
        ++count;
    }
    return count == 1 ? only : nullptr;
}

// The city of a link whose clock is one country's: the city a region's link
// is named for ("Asia/Chongqing"), on the link's clock; else the city of
// the country's zone on that clock.
std::optional<std::size_t> city_in_country(const QByteArray& zone_id, const QByteArray& country,
                                           const QByteArray& target, const ZoneTables& tables,
                                           const std::vector<CityRecord>& cities, const FileId& file_id) {
    const QList<QByteArray> components = zone_id.split('/');
    if (components.size() >= 2 && is_region(components.first())) {
        const NameKey name = name_key(last_name(zone_id));
        std::optional<std::size_t> best;
        for (std::size_t i = 0; i < cities.size(); ++i) {
            const CityRecord& city = cities[i];
            // The same name, or one letter apart ("Uzhgorod" and "Uzhhorod"),
            // but not a word of a longer name ("Australia/South").
            const std::optional<int> agree = city_agreement(name, city);
            if (city.country != country || !agree || *agree == 1) continue;
            if (file_id(city.zone) != target) continue;
            if (!best || city.population > cities[*best].population) best = i;
        }
        if (best) return best;
    }
    const ZoneTabEntry* entry = zone_of_country(country, target, tables, file_id);
    return entry ? city_of_entry(*entry, cities) : std::nullopt;
}

// Among several countries, the city that one part of a link's name chooses:
// a zone of those countries so named ("Asmera" is Asmara's), else a city of
// that very name, else the zone of the one country of that name or code
// ("Jan Mayen" in "Svalbard & Jan Mayen", "Canada", "US", "GB-Eire"), which
// decides even where that country has no zone on the link's clock (then no
// city).  nullopt where this part decides nothing.
std::optional<std::optional<std::size_t>> city_named_by(const QByteArray& part, const QList<QByteArray>& countries,
                                         const QByteArray& target, const ZoneTables& tables,
                                         const std::vector<CityRecord>& cities, const FileId& file_id) {
    const NameKey name = name_key(QString::fromUtf8(part).replace(QLatin1Char('_'), QLatin1Char(' ')));
    const ZoneTabEntry* zone = nullptr;
    int zone_rank = std::numeric_limits<int>::max();
    for (const ZoneTabEntry& entry : tables.zones) {
        if (!countries.contains(entry.country)) continue;
        const std::optional<int> agree = agreement(name, name_key(last_name(entry.zone)));
        if (agree && *agree < zone_rank) zone = &entry, zone_rank = *agree;
    }
    if (zone) return city_of_entry(*zone, cities);
    std::optional<std::size_t> city;
    for (std::size_t i = 0; i < cities.size(); ++i) {
        if (!countries.contains(cities[i].country) || city_agreement(name, cities[i]) != 0) continue;
        if (!city || cities[i].population > cities[*city].population) city = i;
    }
    if (city) return std::optional<std::size_t>(city);
    QList<QByteArray> named;
    for (const QByteArray& country : countries) {
        const std::optional<int> agree = agreement(name, name_key(tables.country_names.value(country)));
        if (name.words.contains(QString::fromLatin1(country).toLower()) || (agree && *agree <= 1))
            named.append(country);
    }
    if (named.size() != 1) return std::nullopt;
    const ZoneTabEntry* entry = zone_of_country(named.first(), target, tables, file_id);
    return entry ? city_of_entry(*entry, cities) : std::optional<std::size_t>();
}

}  // namespace

std::optional<std::size_t> zone_city(const QByteArray& zone_id, const ZoneTables& tables,
                                     const std::vector<CityRecord>& cities,
                                     const std::function<QByteArray(const QByteArray&)>& file_id) {
    if (const ZoneTabEntry* own = tables.entry(zone_id)) return city_of_entry(*own, cities);

    const QList<QByteArray> countries = zone_countries(zone_id, tables, file_id);
    if (countries.isEmpty()) return std::nullopt;
    const QByteArray target = file_id(zone_id);
    if (countries.size() == 1) return city_in_country(zone_id, countries.first(), target, tables, cities, file_id);

    // Several countries: the link's own name chooses, from its last part on.
    const QList<QByteArray> components = zone_id.split('/');
    for (auto part = components.crbegin(); part != components.crend(); ++part)
        if (const auto decided = city_named_by(*part, countries, target, tables, cities, file_id)) return *decided;
    return std::nullopt;
}

}  // namespace quendar
