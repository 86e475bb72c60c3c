// Writes ui/place/zone_places.inc, the default place of every time zone: for each
// zone id of the system's zone database (links included: "Europe/Kiev" and
// "Europe/Kyiv", "US/Eastern"), what GeonamesPlaceSource::default_place gives, the
// zone's city in Debian's libgeonames (ui/place/zonecity.h).  Looking that up costs
// the library's 20 ms unpacking and a walk of its cities, too much for the
// start; the table makes it a binary search (ui/place/zoneplaces.h).
//
// Before it writes, it checks what the rule promises, independently of how
// the rule finds the cities: every zone of zone.tab with a place has one of
// its own country within 300 km of the coordinates zone.tab gives, and every
// other id (a link) a place of a country whose clock it is (zone1970.tab), or
// none.  A breach fails the generator, and so the test generated_zone_places.
//
// Run by hand after a change of libgeonames or of the zone database, from the
// top of the tree:
//
//   cmake --build build --target gen_zone_places
//   build/ui/gen_zone_places ui/place/zone_places.inc
//
// The test generated_zone_places runs it into a scratch file and compares.
// The output is the same on every run: sorted by zone id, one entry a line,
// the coordinates in the shortest decimals that read back as the library's
// doubles.
#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTimeZone>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <string>
#include <system_error>
#include <vector>

#include "place/place.h"
#include "place/placedirectory.h"
#include "place/zonecity.h"
#include "place/zonetables.h"

namespace {

// A C++ string literal of UTF-8 text: the bytes as they are but for quotes,
// backslashes and control characters (octal, which never runs on into the
// next character).
std::string literal(const QString& text) {
    std::string out = "\"";
    for (const char c : text.toUtf8()) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (byte < 0x20 || byte == 0x7f) {
            char escaped[5];
            std::snprintf(escaped, sizeof escaped, "\\%03o", byte);
            out += escaped;
        } else {
            out += c;
        }
    }
    return out + '"';
}

// The shortest fixed-point decimal that reads back as the same double, with
// a decimal point so that it is a floating literal.
std::string number(double value) {
    char buffer[64];
    const std::to_chars_result result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    if (result.ec != std::errc()) qFatal("cannot write the coordinate %g", value);
    std::string text(buffer, result.ptr);
    if (text.find('.') == std::string::npos) text += ".0";
    return text;
}

// Every zone id of the database: Qt lists the zones of zone.tab but none of
// the links ("Europe/Kiev", "US/Eastern"), under which a system may name its
// zone just as well, so the database's files are read too.  Left out are
// localtime (this machine's own zone), posixrules, and the copies of the
// whole database under posix/ and right/ (leap seconds).
QList<QByteArray> zone_ids() {
    QList<QByteArray> ids = QTimeZone::availableTimeZoneIds();
    const QString root = QStringLiteral("/usr/share/zoneinfo");
    const QDir database(root);
    QDirIterator files(root, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        const QString id = database.relativeFilePath(path);
        if (id == QLatin1String("localtime") || id == QLatin1String("posixrules") ||
            id.startsWith(QLatin1String("posix/")) || id.startsWith(QLatin1String("right/")))
            continue;
        QFile file(path);
        if (file.open(QIODevice::ReadOnly) && file.read(4) == "TZif") ids.append(id.toLatin1());
    }
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    return ids;
}

// What the table promises of the place of id, or an empty text when it
// holds.
std::string breach(const QByteArray& id, const std::optional<quendar::Place>& place, const QByteArray& country) {
    if (!place) return {};
    const quendar::ZoneTables& tables = quendar::zone_tables();
    if (const quendar::ZoneTabEntry* entry = tables.entry(id)) {
        const double km = quendar::distance_km(entry->position, place->position);
        if (country != entry->country)
            return "a city of " + country.toStdString() + ", not of " + entry->country.toStdString();
        if (km > quendar::zone_city_fallback_km) return std::to_string(km) + " km from zone.tab's place";
        return {};
    }
    const QList<QByteArray> countries = quendar::zone_countries(id, tables, quendar::zone_file_id);
    if (!countries.contains(country))
        return "a city of " + country.toStdString() + ", whose clock the link is not (" +
               countries.join(',').toStdString() + ")";
    return {};
}

}  // namespace

int main(int argc, char** argv) {
    // The names are German whatever the user's language.
    quendar::use_german_place_names();
    QCoreApplication application(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT   (ui/place/zone_places.inc)\n", argv[0]);
        return 2;
    }
    const quendar::GeonamesPlaceSource geonames;

    const QList<QByteArray> ids = zone_ids();

    std::string text =
        "// Generated by tools/gen_zone_places.cpp from Debian's libgeonames and the\n"
        "// zone database.  Do not edit; regenerate from the top of the tree with\n"
        "//   cmake --build build --target gen_zone_places\n"
        "//   build/ui/gen_zone_places ui/place/zone_places.inc\n"
        "// The default place of every zone id that has one: the zone's city\n"
        "// (ui/place/zonecity.h), as {zone id, German name, label, latitude,\n"
        "// longitude}, sorted by zone id.\n";
    int entries = 0, own = 0, links = 0, breaches = 0;
    for (const QByteArray& id : ids) {
        const std::optional<quendar::Place> place = geonames.default_place(id);
        if (!place) continue;
        const std::string wrong = breach(id, place, geonames.default_place_country(id));
        if (!wrong.empty()) {
            std::fprintf(stderr, "%s: %s (%s)\n", id.constData(), qPrintable(place->label), wrong.c_str());
            ++breaches;
        }
        ++(quendar::zone_tables().entry(id) ? own : links);
        text += "    {" + literal(QString::fromLatin1(id)) + ", " + literal(place->name) + ", " +
                literal(place->label) + ", " + number(place->position.latitude) + ", " +
                number(place->position.longitude) + "},\n";
        ++entries;
    }
    if (breaches > 0) {
        std::fprintf(stderr, "%s: %d places break the rule; nothing written\n", argv[0], breaches);
        return 1;
    }
    if (entries == 0) {
        std::fprintf(stderr, "%s: no zone has a city; is libgeonames' data installed?\n", argv[0]);
        return 1;
    }

    QFile output(QString::fromLocal8Bit(argv[1]));
    if (!output.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        output.write(text.data(), static_cast<qint64>(text.size())) != static_cast<qint64>(text.size()) ||
        !output.flush()) {
        std::fprintf(stderr, "%s: cannot write %s: %s\n", argv[0], argv[1], qPrintable(output.errorString()));
        return 1;
    }
    output.close();
    if (output.error() != QFileDevice::NoError) {
        std::fprintf(stderr, "%s: cannot write %s: %s\n", argv[0], argv[1], qPrintable(output.errorString()));
        return 1;
    }
    std::fprintf(stderr,
                 "%d of %lld zone ids have a place: %d zones of zone.tab, each within %.0f km of its coordinates "
                 "and in its country; %d links, each in a country of its clock\n",
                 entries, static_cast<long long>(ids.size()), own, quendar::zone_city_fallback_km, links);
    return 0;
}
