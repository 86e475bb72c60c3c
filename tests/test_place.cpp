// The user's place, off-screen: typed coordinates, the system's zone, the
// default place of a zone and the search, through a small directory of
// cities of the tests' own; the one setting in files of the tests; the
// dialog "Ort" by keys; and a few answers of the real libgeonames, and of the
// table of every zone's place generated from it.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRandomGenerator>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>
#include <cmath>
#include <iomanip>
#include <string>

#include "place/place.h"
#include "place/placedialog.h"
#include "place/placedirectory.h"
#include "place/placesettings.h"
#include "qt_test_support.h"
#include "place/zoneplaces.h"
#include "place/zonetables.h"

using namespace quendar;

namespace quendar {
// A failed comparison of places shows the places, to the last digit.
void PrintTo(const Place& place, std::ostream* os) {
    *os << '{' << place.name.toStdString() << " | " << place.label.toStdString() << " | "
        << std::setprecision(17) << place.position.latitude << ", " << place.position.longitude << " | "
        << place.zone.id().toStdString() << (place.origin == Place::Origin::Zone ? " | Zone}" : " | Picked}");
}
}  // namespace quendar

namespace {

struct City {
    const char* name;
    const char* state;
    const char* country;
    const char* zone;
    double latitude;
    double longitude;
    unsigned population;
};

// A directory of a few cities, with the traps of the real one: a smaller
// city in Berlin's zone, a "Berlin" and a "Sydney" in other zones, "Wien" in
// other names, and no city in UTC.
class FakePlaceSource final : public PlaceSource {
public:
    explicit FakePlaceSource(std::vector<City> cities) : cities_(std::move(cities)) {}

    // Names with a word that starts with the text, the most populous first.
    std::vector<Place> search(const QString& text, int limit) const override {
        const QString wanted = text.simplified();
        if (wanted.isEmpty()) return {};
        std::vector<const City*> found;
        for (const City& city : cities_) {
            const QString name = QString::fromUtf8(city.name);
            const QStringList words = name.split(QLatin1Char(' '));
            if (name.startsWith(wanted, Qt::CaseInsensitive) ||
                std::any_of(words.begin(), words.end(),
                            [&](const QString& w) { return w.startsWith(wanted, Qt::CaseInsensitive); }))
                found.push_back(&city);
        }
        std::stable_sort(found.begin(), found.end(),
                         [](const City* a, const City* b) { return a->population > b->population; });
        std::vector<Place> places;
        for (const City* city : found) {
            if (static_cast<int>(places.size()) == limit) break;
            places.push_back(place(*city, Place::Origin::Picked));
        }
        return places;
    }

    std::optional<Place> default_place(const QByteArray& zone_id) const override {
        const City* best = nullptr;
        for (const City& city : cities_)
            if (zone_id == city.zone && (best == nullptr || city.population > best->population)) best = &city;
        if (best == nullptr) return std::nullopt;
        return place(*best, Place::Origin::Zone);
    }

    std::optional<QByteArray> nearest_zone(GeoPoint point) const override {
        const City* nearest = nullptr;
        double least = 1e300;
        for (const City& city : cities_) {
            // Plenty for cities far apart.
            const double d = std::hypot(city.latitude - point.latitude,
                                        (city.longitude - point.longitude) *
                                            std::cos(point.latitude * 3.14159265358979 / 180));
            if (d < least) least = d, nearest = &city;
        }
        if (nearest == nullptr) return std::nullopt;
        return QByteArray(nearest->zone);
    }

private:
    static Place place(const City& city, Place::Origin origin) {
        Place place;
        place.name = QString::fromUtf8(city.name);
        place.label = place_label(place.name, QString::fromUtf8(city.state), QString::fromUtf8(city.country));
        place.position = {city.latitude, city.longitude};
        place.zone = QTimeZone(QByteArray(city.zone));
        place.origin = origin;
        return place;
    }

    std::vector<City> cities_;
};

const std::vector<City> some_cities = {
    {"Berlin", "Berlin", "Deutschland", "Europe/Berlin", 52.52437, 13.41053, 3426354},
    {"Hamburg", "Hamburg", "Deutschland", "Europe/Berlin", 53.57532, 10.01534, 1739117},
    {"Frankfurt am Main", "Hessen", "Deutschland", "Europe/Berlin", 50.11552, 8.68417, 650000},
    {"New Berlin", "Wisconsin", "Vereinigte Staaten", "America/Chicago", 42.9764, -88.10842, 39825},
    {"Bern", "Bern", "Schweiz", "Europe/Zurich", 46.94809, 7.44744, 121631},
    {"Wien", "Wien", "Österreich", "Europe/Vienna", 48.20849, 16.37208, 1691468},
    {"Wiener Neustadt", "Niederösterreich", "Österreich", "Europe/Vienna", 47.80485, 16.23196, 44820},
    {"New York City", "New York", "Vereinigte Staaten", "America/New_York", 40.71427, -74.00597, 8804190},
    {"Buffalo", "New York", "Vereinigte Staaten", "America/New_York", 42.88645, -78.87837, 278349},
    {"Sydney", "New South Wales", "Australien", "Australia/Sydney", -33.86785, 151.20732, 4627345},
    {"Sydney", "Nova Scotia", "Kanada", "America/Glace_Bay", 46.1351, -60.1831, 105968},
    {"Newcastle", "New South Wales", "Australien", "Australia/Sydney", -32.92953, 151.7801, 308308},
    {"Köln", "Nordrhein-Westfalen", "Deutschland", "Europe/Berlin", 50.93333, 6.95, 963395},
    {"München", "Bayern", "Deutschland", "Europe/Berlin", 48.13743, 11.57549, 1260391},
    {"Zürich", "Zürich", "Schweiz", "Europe/Zurich", 47.36667, 8.55, 341730},
    {"Gießen", "Hessen", "Deutschland", "Europe/Berlin", 50.58727, 8.67554, 72064},
    {"Duesseldorf", "", "Testland", "Europe/Berlin", 51.22172, 6.77616, 573057},  // a name written plainly
};

std::shared_ptr<const PlaceSource> fake_source() { return std::make_shared<FakePlaceSource>(some_cities); }

using quendar::test::wait_until;

QByteArray file_bytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
}

void write_file(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

}  // namespace

// --- typed coordinates ---

TEST(Coordinates, TypedFormsAndTheirDegrees) {
    struct Case {
        const char* text;
        double latitude, longitude;
    };
    const Case cases[] = {
        {"48,21 16,37", 48.21, 16.37},
        {"48.21N 16.37E", 48.21, 16.37},
        {"48.21 N, 16.37 E", 48.21, 16.37},
        {"-33.87 151.21", -33.87, 151.21},
        {"33.87S 151.21E", -33.87, 151.21},
        {"  40.71n 74.01w ", 40.71, -74.01},
        {"48,21° N, 16,37° O", 48.21, 16.37},  // as coordinates_text writes them
        {"48, 16", 48, 16},                     // whole degrees, separated by the comma
        {"48,21, 16,37", 48.21, 16.37},
        {"48.21,16.37", 48.21, 16.37},         // as maps copy them
        {"16.37E 48.21N", 48.21, 16.37},        // both letters: their order counts
        {"+90 -180", 90, -180},
        {"-90;180", -90, 180},
        {"0 0", 0, 0},
        // Degrees and minutes (and seconds), with marks or without.
        {"33°52′S 151°12′E", -(33 + 52 / 60.0), 151.2},
        {"33°52'S 151°12'E", -(33 + 52 / 60.0), 151.2},
        {"33 52 S 151 12 E", -(33 + 52 / 60.0), 151.2},
        {"33°52′ S, 151°12′ O", -(33 + 52 / 60.0), 151.2},
        {"48°12′30″N 16°22′20″E", 48 + 12 / 60.0 + 30 / 3600.0, 16 + 22 / 60.0 + 20 / 3600.0},
        {"48°12'30\"N 16°22'20\"E", 48 + 12 / 60.0 + 30 / 3600.0, 16 + 22 / 60.0 + 20 / 3600.0},
        {"48°12'30''N 16°22'20''E", 48 + 12 / 60.0 + 30 / 3600.0, 16 + 22 / 60.0 + 20 / 3600.0},
        {"48°12,5′N 16°22,5′O", 48 + 12.5 / 60, 16 + 22.5 / 60},
        {"-33 52 151 12", -(33 + 52 / 60.0), 151.2},
        {"48° 16°", 48, 16},
        {"151°12′E 33°52′S", -(33 + 52 / 60.0), 151.2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const std::optional<GeoPoint> point = parse_coordinates(QString::fromUtf8(c.text));
        ASSERT_TRUE(point);
        EXPECT_DOUBLE_EQ(point->latitude, c.latitude);
        EXPECT_DOUBLE_EQ(point->longitude, c.longitude);
    }
}

TEST(Coordinates, OutOfRangeAndGarbageAreRefused) {
    for (const char* text : {"90.01 0", "-91 10", "10 180.5", "10 -181", "95N 10E", "1000 10",
                             "",  "48,21", "Wien", "48,21 16,37 12", "48.21X 16.37E", "48.21N 16.37N",
                             "16.37E 48.21E", "48,21,16,37", "48,16", "-33.87S 151.21E", "16.37E 48.21", "48..21 16", "48.21.3 16",
                             "nan 10", "inf 10", "1e2 10", "48,21 16,37abc", "N 48 E 16",
                             // degrees and minutes that make no sense
                             "33°60′S 151°12′E", "33°52′S 151°12′S", "33 52 151", "33 52 10 151 12",
                             "33°52′-10″S 151°12′E", "33.5°52′S 151°12′E", "33′52°S 151°12′E", "91°00′N 0°00′E",
                             "-33°52′S 151°12′E", "33°52′S 151°12′E 7"}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(parse_coordinates(QString::fromUtf8(text)));
    }
}

TEST(Coordinates, GermanNameOfAPointAndItsPlace) {
    EXPECT_EQ(coordinates_text({48.2085, 16.3721}).toStdString(), "48,21° N, 16,37° O");
    EXPECT_EQ(coordinates_text({-33.8679, 151.2073}).toStdString(), "33,87° S, 151,21° O");
    EXPECT_EQ(coordinates_text({40.7143, -74.006}).toStdString(), "40,71° N, 74,01° W");

    const Place place = place_at({-33.8679, 151.2073}, QTimeZone("Australia/Sydney"));
    EXPECT_EQ(place.name.toStdString(), "33,87° S, 151,21° O");
    EXPECT_EQ(place.origin, Place::Origin::Picked);
    EXPECT_TRUE(place.southern());
    EXPECT_FALSE(place_at({0, 0}, QTimeZone::utc()).southern());
}

// --- the system's zone ---

TEST(SystemZone, KnownZonesAndTheFallBackToUtc) {
    struct Case {
        const char* tz;
        const char* zone;  // the zone's id
        bool fell_back;
    };
    const Case cases[] = {
        {"Europe/Berlin", "Europe/Berlin", false},
        {":Europe/Berlin", "Europe/Berlin", false},
        {"/usr/share/zoneinfo/Australia/Sydney", "Australia/Sydney", false},
        {"America/New_York", "America/New_York", false},
        {"EST5EDT", "EST5EDT", false},
        {"", "UTC", false},  // the C library's UTC
        {"UTC", "UTC", false},
        {"Foo/Bar", "UTC", true},
        {"Foo", "UTC", true},  // which Qt alone would take for UTC under the name Foo
        {"europe/berlin", "UTC", true},
        {"../../../etc/passwd", "UTC", true},
        {"/etc/passwd", "UTC", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tz);
        const SystemZone zone = system_zone_for(QByteArray(c.tz));
        EXPECT_TRUE(zone.zone.isValid());
        EXPECT_EQ(zone.zone.id().toStdString(), c.zone);
        EXPECT_EQ(zone.fell_back(), c.fell_back);
        EXPECT_EQ(zone.notice().isEmpty(), !c.fell_back);
    }
    EXPECT_EQ(system_zone_for(QByteArray("Foo/Bar")).notice().toStdString(),
              "Die Zeitzone „Foo/Bar“ ist unbekannt; die Zeiten sind in UTC.");
}

// --- the default place and the search ---

TEST(DefaultPlace, MostPopulousCityOfTheZoneAndNoneForUtc) {
    const auto source = fake_source();
    struct Case {
        const char* zone;
        const char* name;  // nullptr: no place
    };
    const Case cases[] = {
        {"Europe/Berlin", "Berlin"},  {"America/New_York", "New York City"},
        {"Australia/Sydney", "Sydney"}, {"America/Chicago", "New Berlin"},
        {"UTC", nullptr},            {"Etc/GMT+5", nullptr},
        {"Foo/Bar", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.zone);
        const std::optional<Place> place = source->default_place(QByteArray(c.zone));
        ASSERT_EQ(place.has_value(), c.name != nullptr);
        if (!place) continue;
        EXPECT_EQ(place->name.toStdString(), c.name);
        EXPECT_EQ(place->zone.id().toStdString(), c.zone);
        EXPECT_EQ(place->origin, Place::Origin::Zone);
    }
    EXPECT_TRUE(source->default_place("Australia/Sydney")->southern());
}

TEST(FindPlaces, NamesAsTypedAndTypedCoordinatesOnTheNearestCitysClock) {
    const auto source = fake_source();
    const QTimeZone system("Europe/Berlin");

    std::vector<Place> found = find_places(*source, QStringLiteral("Wien"), system, 20);
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0].label.toStdString(), "Wien, Österreich");
    EXPECT_EQ(found[1].label.toStdString(), "Wiener Neustadt, Niederösterreich, Österreich");
    EXPECT_EQ(find_places(*source, QStringLiteral("frankfurt"), system, 20).at(0).label.toStdString(),
              "Frankfurt am Main, Hessen, Deutschland");
    EXPECT_EQ(find_places(*source, QStringLiteral("New"), system, 2).size(), 2u);
    EXPECT_TRUE(find_places(*source, QStringLiteral("  "), system, 20).empty());
    EXPECT_TRUE(find_places(*source, QStringLiteral("Atlantis"), system, 20).empty());

    // Sydney's coordinates typed in Berlin keep Sydney's clock.
    found = find_places(*source, QStringLiteral("33.87S 151.21E"), system, 20);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].name.toStdString(), "33,87° S, 151,21° O");
    EXPECT_EQ(found[0].zone.id().toStdString(), "Australia/Sydney");
    EXPECT_TRUE(found[0].southern());

    // Without any city, the system's clock.
    const FakePlaceSource empty({});
    found = find_places(empty, QStringLiteral("48,21 16,37"), system, 20);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].zone.id().toStdString(), "Europe/Berlin");
    EXPECT_FALSE(empty.default_place("Europe/Berlin"));
}

TEST(FindPlaces, GermanSpellingsAndTheProgramsOwnLabelsFindTheCity) {
    const auto source = fake_source();
    struct Case {
        const char* typed;
        const char* first;  // the label of the first match
    };
    const Case cases[] = {
        {"Koeln", "Köln, Nordrhein-Westfalen, Deutschland"},
        {"koeln", "Köln, Nordrhein-Westfalen, Deutschland"},
        {"Muenchen", "München, Bayern, Deutschland"},
        {"Zuerich", "Zürich, Schweiz"},
        {"Giessen", "Gießen, Hessen, Deutschland"},
        {"Düsseldorf", "Duesseldorf, Testland"},
        // The label as the program writes it, and spelt without umlauts.
        {"Berlin, Deutschland", "Berlin, Deutschland"},
        {"Frankfurt am Main, Hessen, Deutschland", "Frankfurt am Main, Hessen, Deutschland"},
        {"Wien, Oesterreich", "Wien, Österreich"},
        {"Muenchen, Bayern", "München, Bayern, Deutschland"},
        {"Sydney, Kanada", "Sydney, Nova Scotia, Kanada"},  // not the larger Sydney
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        const std::vector<Place> found = find_places(*source, QString::fromUtf8(c.typed), QTimeZone::utc(), 20);
        ASSERT_FALSE(found.empty());
        EXPECT_EQ(found[0].label.toStdString(), c.first);
    }
    EXPECT_TRUE(find_places(*source, QStringLiteral("Berlin, Schweiz"), QTimeZone::utc(), 20).empty());
    // The same place once, however many spellings find it.
    EXPECT_EQ(find_places(*source, QStringLiteral("Köln"), QTimeZone::utc(), 20).size(), 1u);
}

// A directory that cannot be used: it says why; names find nothing, and
// coordinates are still taken, on the fallback clock.
TEST(FindPlaces, AMissingDirectorySaysWhyAndStillTakesCoordinates) {
    class Missing final : public PlaceSource {
    public:
        std::vector<Place> search(const QString&, int) const override { throw failure(); }
        std::optional<Place> default_place(const QByteArray&) const override { throw failure(); }
        std::optional<QByteArray> nearest_zone(GeoPoint) const override { throw failure(); }

    private:
        static std::runtime_error failure() {
            return std::runtime_error("Das Ortsverzeichnis (libgeonames) ist nicht installiert.");
        }
    } missing;
    QString problem;
    EXPECT_TRUE(find_places(missing, QStringLiteral("Wien"), QTimeZone("Europe/Berlin"), 20, &problem).empty());
    EXPECT_EQ(problem.toStdString(), "Das Ortsverzeichnis (libgeonames) ist nicht installiert.");
    problem.clear();
    const std::vector<Place> found =
        find_places(missing, QStringLiteral("48,21 16,37"), QTimeZone("Europe/Berlin"), 20, &problem);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].zone.id().toStdString(), "Europe/Berlin");
    EXPECT_EQ(problem.toStdString(), "Das Ortsverzeichnis (libgeonames) ist nicht installiert.");
}

// --- the setting ---

class PlaceSettingsTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString path() const { return dir.filePath(QStringLiteral("quendar/quendar.ini")); }

    static Place vienna() {
        Place place;
        place.name = QStringLiteral("Wien");
        place.label = QStringLiteral("Wien, Österreich");
        place.position = {48.20849, 16.37208};
        place.zone = QTimeZone("Europe/Vienna");
        return place;
    }
};

TEST_F(PlaceSettingsTest, SavedPickComesBackAndGoingBackRemovesTheFile) {
    const PlaceSettings settings(path());
    EXPECT_FALSE(settings.load());
    EXPECT_FALSE(QFile::exists(path())) << "reading must not write";

    EXPECT_FALSE(settings.save(vienna()));
    EXPECT_EQ(settings.load(), vienna());
    // One file, no lock left behind.
    EXPECT_EQ(QDir(dir.filePath(QStringLiteral("quendar"))).entryList(QDir::Files),
              QStringList{QStringLiteral("quendar.ini")});

    // A new pick replaces the old one, to the last digit.
    const Place typed = place_at({-33.8678500000001, 151.20732}, QTimeZone("Australia/Sydney"));
    EXPECT_FALSE(settings.save(typed));
    EXPECT_EQ(settings.load(), typed);

    EXPECT_FALSE(settings.remove());
    EXPECT_FALSE(QFile::exists(path()));
    EXPECT_FALSE(settings.load());
    EXPECT_FALSE(settings.remove()) << "nothing to remove is no failure";
}

TEST_F(PlaceSettingsTest, NonsenseGivesNoPlaceAndIsLeftAsItIsUntilTheNextPick) {
    const QByteArray good = "[Place]\nname=Wien\nlabel=\"Wien, \xc3\x96sterreich\"\nlatitude=48.20849\n"
                            "longitude=16.37208\nzone=Europe/Vienna\n";
    ASSERT_TRUE(QDir().mkpath(dir.filePath(QStringLiteral("quendar"))));
    write_file(path(), good);
    ASSERT_EQ(PlaceSettings(path()).load(), vienna()) << "the baseline the cases below spoil";

    const QByteArray nonsense[] = {
        "",
        "[Place]\n",
        "[Place]\nname=Wien\nlatitude=48.2\nlongitude=16.4\n",                  // no zone
        "[Place]\nname=Wien\nlongitude=16.4\nzone=Europe/Vienna\n",             // no latitude
        "[Place]\nlatitude=48.2\nlongitude=16.4\nzone=Europe/Vienna\n",         // no name
        "[Place]\nname=Wien\nlatitude=95\nlongitude=16.4\nzone=Europe/Vienna\n",
        "[Place]\nname=Wien\nlatitude=48.2\nlongitude=-180.5\nzone=Europe/Vienna\n",
        "[Place]\nname=Wien\nlatitude=nan\nlongitude=16.4\nzone=Europe/Vienna\n",
        "[Place]\nname=Wien\nlatitude=inf\nlongitude=16.4\nzone=Europe/Vienna\n",
        "[Place]\nname=Wien\nlatitude=48,2\nlongitude=16.4\nzone=Europe/Vienna\n",
        "[Place]\nname=Wien\nlatitude=nord\nlongitude=16.4\nzone=Europe/Vienna\n",
        "[Place]\nname=Wien\nlatitude=48.2\nlongitude=16.4\nzone=Foo/Bar\n",
        "[Place]\nname=Wien\nlatitude=48.2\nlongitude=16.4\nzone=Foo\n",
        "[Place]\nname=Wien\nlatitude=48.2\nlongitude=16.4\nzone=../../../etc/passwd\n",
        "[Other]\nname=Wien\nlatitude=48.2\nlongitude=16.4\nzone=Europe/Vienna\n",
        "[Place]\nname=Wien\nlatitude=@Variant(\\0\\0\\0\\x7f\\0\\0\\0\\x7fQFoo)\nlongitude=16.4\nzone=Europe/Vienna\n",
        QByteArray("\x00\xff\xfe[Place\x00]\nname=\xff\n", 17),
    };
    for (const QByteArray& bytes : nonsense) {
        SCOPED_TRACE(bytes.toStdString());
        write_file(path(), bytes);
        EXPECT_FALSE(PlaceSettings(path()).load());
        EXPECT_EQ(file_bytes(path()), bytes) << "a file that makes no sense is not overwritten by reading it";
    }

    // A path that is a directory reads as nothing, and cannot be removed as
    // a file: the user is told.
    const QString directory = dir.filePath(QStringLiteral("a-directory"));
    ASSERT_TRUE(QDir().mkpath(directory));
    EXPECT_FALSE(PlaceSettings(directory).load());
    EXPECT_TRUE(PlaceSettings(directory).remove());

    // The next pick replaces the nonsense.
    write_file(path(), "[Place]\nname=Wien\nlatitude=95\n\x00\xff garbage");
    EXPECT_FALSE(PlaceSettings(path()).save(vienna()));
    EXPECT_EQ(PlaceSettings(path()).load(), vienna());
}

TEST_F(PlaceSettingsTest, AnyBytesAreReadWithoutHarm) {
    // Pieces of a real file shuffled and cut, and random bytes: whatever
    // load makes of them is either nothing or a sound place.
    QRandomGenerator random(20260516);
    const QByteArray pieces[] = {"[Place]", "\n", "name=", "Wien", "latitude=", "longitude=", "zone=",
                                 "Europe/Vienna", "48.2", "-1e308", "@Variant(", "\\x", "\"", ",", "=", "\xff"};
    ASSERT_TRUE(QDir().mkpath(dir.filePath(QStringLiteral("quendar"))));
    for (int round = 0; round < 300; ++round) {
        QByteArray bytes;
        const int count = random.bounded(1, 40);
        for (int i = 0; i < count; ++i) {
            if (random.bounded(4) == 0)
                bytes.append(static_cast<char>(random.bounded(256)));
            else
                bytes.append(pieces[random.bounded(static_cast<int>(std::size(pieces)))]);
        }
        write_file(path(), bytes);
        if (const std::optional<Place> place = PlaceSettings(path()).load()) {
            EXPECT_FALSE(place->name.isEmpty());
            EXPECT_LE(std::abs(place->position.latitude), 90);
            EXPECT_LE(std::abs(place->position.longitude), 180);
            EXPECT_TRUE(place->zone.isValid());
        }
        EXPECT_EQ(file_bytes(path()), bytes);
    }
}

TEST_F(PlaceSettingsTest, APickKeepsTheFilesCommentsAndOtherGroups) {
    ASSERT_TRUE(QDir().mkpath(dir.filePath(QStringLiteral("quendar"))));
    const QByteArray before = "; Meine Einstellungen\n[Andere]\nschluessel=wert\n\n[Place]\n; zuletzt Bern\n"
                              "name=Bern\nlatitude=46.94809\nlongitude=7.44744\nzone=Europe/Zurich\n"
                              "\n[Noch]\n# Kommentar\nx=1\n";
    write_file(path(), before);
    const PlaceSettings settings(path());
    ASSERT_FALSE(settings.save(vienna()));
    EXPECT_EQ(settings.load(), vienna());
    const QByteArray after = file_bytes(path());
    for (const char* kept : {"; Meine Einstellungen\n[Andere]\nschluessel=wert\n", "; zuletzt Bern\n",
                             "[Noch]\n# Kommentar\nx=1\n"})
        EXPECT_TRUE(after.contains(kept)) << kept << " lost from\n" << after.toStdString();
    EXPECT_FALSE(after.contains("Bern\nlatitude=46")) << after.toStdString();
    EXPECT_EQ(after.count("[Place]"), 1);

    // Going back removes the pick and nothing else.
    ASSERT_FALSE(settings.remove());
    EXPECT_FALSE(settings.load());
    const QByteArray removed = file_bytes(path());
    for (const char* kept : {"; Meine Einstellungen\n[Andere]\nschluessel=wert\n", "[Noch]\n# Kommentar\nx=1\n"})
        EXPECT_TRUE(removed.contains(kept)) << kept << " lost from\n" << removed.toStdString();
    EXPECT_FALSE(removed.contains("name=")) << removed.toStdString();
    EXPECT_FALSE(removed.contains("[Place]")) << removed.toStdString();
}

TEST_F(PlaceSettingsTest, CoordinatesAreWrittenAsTypedOrAsTheDirectoryHasThem) {
    struct Case {
        double latitude, longitude;
        const char* written;
    };
    const Case cases[] = {
        {48.13743, 11.57549, "latitude=48.13743\nlongitude=11.57549\n"},  // not 48.137430000000002
        {48.21, 16.37, "latitude=48.21\nlongitude=16.37\n"},
        {-33.8678500000001, 151.20732, "latitude=-33.8678500000001\nlongitude=151.20732\n"},
        {-90, 180, "latitude=-90\nlongitude=180\n"},
    };
    const PlaceSettings settings(path());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.written);
        const Place place = place_at({c.latitude, c.longitude}, QTimeZone("Europe/Berlin"));
        ASSERT_FALSE(settings.save(place));
        EXPECT_TRUE(file_bytes(path()).contains(c.written)) << file_bytes(path()).toStdString();
        EXPECT_EQ(settings.load(), place) << "to the last digit";
    }
}

TEST_F(PlaceSettingsTest, APickOverGarbageIsSavedWithoutAFalseErrorAndTheGarbageKept) {
    // 600 random bytes, which QSettings mostly cannot read: the pick is
    // written, no error is reported, it reads back, and every line of the
    // garbage is still there (as a comment where QSettings could not read it).
    ASSERT_TRUE(QDir().mkpath(dir.filePath(QStringLiteral("quendar"))));
    for (const quint32 seed : {1u, 2u, 3u, 20260516u}) {
        SCOPED_TRACE(seed);
        QRandomGenerator random(seed);
        QByteArray garbage;
        for (int i = 0; i < 600; ++i) garbage.append(static_cast<char>(random.bounded(256)));
        write_file(path(), garbage);
        const std::optional<QString> message = PlaceSettings(path()).save(vienna());
        EXPECT_FALSE(message) << message.value_or(QString()).toStdString();
        EXPECT_EQ(PlaceSettings(path()).load(), vienna());
        const QByteArray after = file_bytes(path());
        for (QByteArray line : garbage.split('\n'))
            for (const QByteArray& piece : line.split('\r'))
                EXPECT_TRUE(after.contains(piece)) << "lost: " << piece.toHex().toStdString();
    }
}

TEST_F(PlaceSettingsTest, AFileThatCannotBeWrittenIsToldInGerman) {
    // Its directory would have to be made where a plain file is (which
    // holds even for root, unlike permissions).
    write_file(dir.filePath(QStringLiteral("plain")), "x");
    const PlaceSettings settings(dir.filePath(QStringLiteral("plain/quendar/quendar.ini")));
    const std::optional<QString> message = settings.save(vienna());
    ASSERT_TRUE(message);
    EXPECT_TRUE(message->contains(QStringLiteral("„Wien“ konnte nicht"))) << message->toStdString();
    EXPECT_TRUE(message->contains(QStringLiteral("plain/quendar/quendar.ini"))) << message->toStdString();
    EXPECT_FALSE(settings.load());
}

TEST_F(PlaceSettingsTest, WhatIsNoRegularFileIsReportedAndLeftAlone) {
    // A FIFO would block the program's start in open(); a link to /dev/zero
    // would be read without end; neither is read nor replaced by a pick.
    ASSERT_TRUE(QDir().mkpath(dir.filePath(QStringLiteral("quendar"))));
    const struct {
        const char* what;
        std::function<bool(const QString&)> make;
        const char* reason;
    } cases[] = {
        {"fifo", [](const QString& p) { return mkfifo(QFile::encodeName(p).constData(), 0600) == 0; },
         "keine gewöhnliche Datei"},
        {"link to /dev/zero", [](const QString& p) { return QFile::link(QStringLiteral("/dev/zero"), p); },
         "keine gewöhnliche Datei"},
        {"folder", [](const QString& p) { return QDir().mkpath(p); }, "ein Ordner"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(path());
        QDir(path()).removeRecursively();
        ASSERT_TRUE(c.make(path()));
        const PlaceSettings settings(path());
        QString problem;
        EXPECT_FALSE(settings.load(&problem));
        EXPECT_TRUE(problem.contains(QString::fromUtf8(c.reason))) << problem.toStdString();
        EXPECT_TRUE(problem.contains(path())) << problem.toStdString();
        const std::optional<QString> saved = settings.save(vienna());
        ASSERT_TRUE(saved);
        EXPECT_TRUE(saved->contains(QString::fromUtf8(c.reason))) << saved->toStdString();
        EXPECT_FALSE(QFileInfo(path()).isFile()) << "replaced by a regular file";
    }
    // A regular file reports nothing, unreadable content or not.
    QFile::remove(path());
    QDir(path()).removeRecursively();
    write_file(path(), "\xff\x00 nonsense");
    QString problem;
    EXPECT_FALSE(PlaceSettings(path()).load(&problem));
    EXPECT_TRUE(problem.isEmpty()) << problem.toStdString();
}

TEST_F(PlaceSettingsTest, AReadOnlyFolderKeepsTheFileAsItWas) {
    if (geteuid() == 0) GTEST_SKIP() << "root writes into read-only folders";
    const QString folder = dir.filePath(QStringLiteral("quendar"));
    ASSERT_TRUE(QDir().mkpath(folder));
    write_file(path(), "; mine\n");
    ASSERT_TRUE(QFile::setPermissions(path(), QFile::ReadOwner | QFile::WriteOwner));
    ASSERT_TRUE(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
    const std::optional<QString> message = PlaceSettings(path()).save(vienna());
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    ASSERT_TRUE(message) << "written in place";
    EXPECT_TRUE(message->contains(QStringLiteral("fehlt die Berechtigung zum Schreiben"))) << message->toStdString();
    EXPECT_EQ(file_bytes(path()), "; mine\n");
}

TEST(PlaceSettings, StandardLocation) {
    const QByteArray old = qgetenv("XDG_CONFIG_HOME");
    // An absolute XDG_CONFIG_HOME is taken; a relative one is invalid and
    // ignored, as the XDG base directories have it.
    const struct {
        const char* xdg;
        QString expected;
    } cases[] = {
        {"/tmp/xdg-config", QStringLiteral("/tmp/xdg-config/quendar/quendar.ini")},
        {"relative/config", QDir::homePath() + QStringLiteral("/.config/quendar/quendar.ini")},
        {"", QDir::homePath() + QStringLiteral("/.config/quendar/quendar.ini")},
    };
    for (const auto& c : cases) {
        qputenv("XDG_CONFIG_HOME", c.xdg);
        EXPECT_EQ(PlaceSettings().file_path(), c.expected) << c.xdg;
    }
    qputenv("XDG_CONFIG_HOME", old);
}

// --- the dialog "Ort" ---

class PlaceDialogTest : public ::testing::Test {
protected:
    PlaceDialog dialog{fake_source(), fake_source()->default_place("Europe/Berlin"), QTimeZone("Europe/Berlin")};
    QLineEdit* field = dialog.findChild<QLineEdit*>(QStringLiteral("search"));
    QListWidget* list = dialog.findChild<QListWidget*>(QStringLiteral("matches"));

    void SetUp() override {
        ASSERT_TRUE(field && list);
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog, 120000));
    }

    // Types text into the field and presses the key, as fast as a user can.
    void type(const char* text, Qt::Key key = Qt::Key_Return, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClicks(field, QString::fromUtf8(text));
        QTest::keyClick(field, key, modifiers);
    }

    bool closed() { return wait_until([this] { return !dialog.isVisible(); }); }

    QStringList entries() const {
        QStringList texts;
        for (int i = 0; i < list->count(); ++i) texts << list->item(i)->text();
        return texts;
    }

    // The match the list shows selected.
    int selected() const {
        const QModelIndexList rows = list->selectionModel()->selectedRows();
        return rows.isEmpty() ? -1 : rows.first().row();
    }

    QString status() const { return dialog.findChild<QLabel*>(QStringLiteral("status"))->text(); }
};

// The objects of an accessible tree that report the state focused.
void focused_objects(QAccessibleInterface* node, std::vector<QAccessibleInterface*>& found, int depth = 0) {
    if (node == nullptr || depth > 12) return;
    if (node->state().focused) found.push_back(node);
    for (int i = 0; i < node->childCount(); ++i) focused_objects(node->child(i), found, depth + 1);
}
std::vector<QAccessibleInterface*> focused_objects(QWidget* root) {
    std::vector<QAccessibleInterface*> found;
    focused_objects(QAccessible::queryAccessibleInterface(root), found);
    return found;
}

TEST_F(PlaceDialogTest, WienAndEnterPicksWien) {
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Ort"));
    EXPECT_TRUE(field->hasFocus());
    type("Wien");
    ASSERT_TRUE(closed());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.outcome(), PlaceDialog::Outcome::Picked);
    ASSERT_TRUE(dialog.picked());
    EXPECT_EQ(dialog.picked()->name.toStdString(), "Wien");
    EXPECT_EQ(dialog.picked()->zone.id().toStdString(), "Europe/Vienna");
    EXPECT_EQ(dialog.picked()->origin, Place::Origin::Picked);
}

TEST_F(PlaceDialogTest, MatchesFillAsTypedWithTheFirstSelectedAndArrowsMoveIt) {
    QTest::keyClicks(field, QStringLiteral("Ber"));
    ASSERT_TRUE(wait_until([this] { return list->count() == 3; }));
    EXPECT_EQ(entries(), (QStringList{QStringLiteral("Berlin, Deutschland"), QStringLiteral("Bern, Schweiz"),
                                      QStringLiteral("New Berlin, Wisconsin, Vereinigte Staaten")}));
    EXPECT_EQ(selected(), 0);
    EXPECT_TRUE(field->hasFocus());

    QTest::keyClick(field, Qt::Key_Down);
    QTest::keyClick(field, Qt::Key_Down);
    QTest::keyClick(field, Qt::Key_Down);  // stays on the last
    QTest::keyClick(field, Qt::Key_Up);
    EXPECT_EQ(selected(), 1);
    EXPECT_TRUE(field->hasFocus());
    QTest::keyClick(field, Qt::Key_Return);
    ASSERT_TRUE(closed());
    ASSERT_TRUE(dialog.picked());
    EXPECT_EQ(dialog.picked()->name.toStdString(), "Bern");
}

TEST_F(PlaceDialogTest, TypedCoordinatesArePickedOnTheNearestCitysClock) {
    type("48,21 16,37");
    ASSERT_TRUE(closed());
    ASSERT_TRUE(dialog.picked());
    EXPECT_EQ(dialog.picked()->name.toStdString(), "48,21° N, 16,37° O");
    EXPECT_EQ(dialog.picked()->position, (GeoPoint{48.21, 16.37}));
    EXPECT_EQ(dialog.picked()->zone.id().toStdString(), "Europe/Vienna");
}

TEST_F(PlaceDialogTest, NothingFoundTakesNothingAndEscapeCancels) {
    type("Atlantis");
    ASSERT_TRUE(wait_until([this] {
        return dialog.findChild<QLabel*>(QStringLiteral("status"))->text().startsWith(QStringLiteral("Kein Ort"));
    }));
    EXPECT_TRUE(dialog.isVisible());
    QTest::keyClick(field, Qt::Key_Escape);
    ASSERT_TRUE(closed());
    EXPECT_EQ(dialog.outcome(), PlaceDialog::Outcome::Cancelled);
    EXPECT_FALSE(dialog.picked());
}

TEST_F(PlaceDialogTest, BackToTheZonesPlaceByItsMnemonic) {
    auto* back = dialog.findChild<QPushButton*>(QStringLiteral("back"));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->text().toStdString(), "&Zurück zum Ort der Zeitzone (Berlin)");
    type("Wien", Qt::Key_Z, Qt::AltModifier);
    ASSERT_TRUE(closed());
    EXPECT_EQ(dialog.outcome(), PlaceDialog::Outcome::BackToZonePlace);
    EXPECT_FALSE(dialog.picked());
}

TEST_F(PlaceDialogTest, EnterOnTheFocusedBackButtonPressesIt) {
    QTest::keyClicks(field, QStringLiteral("Wien"));
    ASSERT_TRUE(wait_until([this] { return list->count() == 2; }));
    auto* back = dialog.findChild<QPushButton*>(QStringLiteral("back"));
    back->setFocus();
    QTest::keyClick(back, Qt::Key_Return);
    ASSERT_TRUE(closed());
    EXPECT_EQ(dialog.outcome(), PlaceDialog::Outcome::BackToZonePlace);
}

TEST_F(PlaceDialogTest, EveryControlHasAnAccessibleName) {
    for (QWidget* widget : dialog.findChildren<QWidget*>()) {
        if (!widget->isVisible() || widget->focusPolicy() == Qt::NoFocus) continue;
        SCOPED_TRACE(widget->metaObject()->className());
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
        ASSERT_TRUE(accessible);
        EXPECT_FALSE(accessible->text(QAccessible::Name).isEmpty());
    }
}

TEST_F(PlaceDialogTest, OnlyTheFocusedObjectReportsTheFocus) {
    // A screen reader follows the one object that reports `focused`: with
    // the list's current item reporting it too, Left in the field was silent
    // and Backspace read the list.
    QTest::keyClicks(field, QStringLiteral("Ber"));
    ASSERT_TRUE(wait_until([this] { return list->count() == 3; }));
    QTest::keyClick(field, Qt::Key_Down);
    QTest::keyClick(field, Qt::Key_Left);
    QTest::keyClick(field, Qt::Key_Backspace);  // "Br": the search runs again
    QTest::keyClicks(field, QStringLiteral("e"));
    ASSERT_TRUE(wait_until([this] { return list->count() == 3 && !status().startsWith(QStringLiteral("Suche")); }));
    std::vector<QAccessibleInterface*> focused = focused_objects(&dialog);
    ASSERT_EQ(focused.size(), 1u);
    EXPECT_EQ(focused[0]->object(), field);
    EXPECT_EQ(selected(), 0) << "the selection is still shown";

    // In the list, the list and its selected match, nothing outside.
    QTest::keyClick(field, Qt::Key_Down);
    QTest::keyClick(field, Qt::Key_Tab);
    ASSERT_TRUE(list->hasFocus());
    focused = focused_objects(&dialog);
    ASSERT_FALSE(focused.empty());
    for (QAccessibleInterface* object : focused) {
        EXPECT_TRUE(object->object() == list || object->parent()->object() == list)
            << object->text(QAccessible::Name).toStdString();
        if (object->object() != list) {
            EXPECT_EQ(object->text(QAccessible::Name), list->item(1)->text());
        }
    }
    QTest::keyClick(list, Qt::Key_Down);
    EXPECT_EQ(selected(), 2);
    QTest::keyClick(list, Qt::Key_Tab, Qt::ShiftModifier);
    ASSERT_TRUE(field->hasFocus());
    focused = focused_objects(&dialog);
    ASSERT_EQ(focused.size(), 1u);
    EXPECT_EQ(focused[0]->object(), field);
    EXPECT_EQ(selected(), 2);
}

TEST_F(PlaceDialogTest, TheStatusLineIsReadWithItsText) {
    auto* label = dialog.findChild<QLabel*>(QStringLiteral("status"));
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(label);
    EXPECT_TRUE(accessible->text(QAccessible::Name).contains(QStringLiteral("48°12′N 16°22′O"))) << "the hint";
    type("Atlantis");
    ASSERT_TRUE(wait_until([this] { return status().startsWith(QStringLiteral("Kein Ort gefunden")); }));
    EXPECT_EQ(accessible->text(QAccessible::Name), label->text());
}

TEST_F(PlaceDialogTest, TabFollowsTheVisualOrder) {
    type("48,21 16,37", Qt::Key_Tab);  // coordinates: the zone can be chosen
    ASSERT_TRUE(wait_until([this] { return list->count() == 1; }));
    QStringList order{QApplication::focusWidget()->objectName()};
    for (int i = 0; i < 5; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        order << QApplication::focusWidget()->objectName();
    }
    EXPECT_EQ(order.join(QLatin1Char(' ')).toStdString(), "matches zone back take cancel search");
}

TEST_F(PlaceDialogTest, ACitysZoneIsShownAndACitysZoneCannotBeChanged) {
    type("Wien", Qt::Key_Down);
    ASSERT_TRUE(wait_until([this] { return list->count() == 2; }));
    auto* zone = dialog.findChild<QComboBox*>(QStringLiteral("zone"));
    EXPECT_EQ(zone->currentData().toByteArray().toStdString(), "Europe/Vienna");
    EXPECT_FALSE(zone->isEnabled());
}

TEST(PlaceDialogZone, TheZoneOfTypedCoordinatesIsAGuessTheUserCanChange) {
    // Kiritimati typed where the system's zone is Kiritimati's, with a
    // directory whose nearest city is Honolulu: a day apart.
    auto source = std::make_shared<FakePlaceSource>(std::vector<City>{
        {"Honolulu", "Hawaii", "Vereinigte Staaten", "Pacific/Honolulu", 21.30694, -157.85833, 371657}});
    PlaceDialog dialog(source, std::nullopt, QTimeZone("Pacific/Kiritimati"));
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog, 120000));
    auto* field = dialog.findChild<QLineEdit*>(QStringLiteral("search"));
    auto* list = dialog.findChild<QListWidget*>(QStringLiteral("matches"));
    auto* zone = dialog.findChild<QComboBox*>(QStringLiteral("zone"));
    QTest::keyClicks(field, QStringLiteral("1.87 -157.43"));
    ASSERT_TRUE(wait_until([&] { return list->count() == 1; }));
    ASSERT_TRUE(zone->isEnabled());
    // The guess is chosen; the system's own zone is offered first.
    EXPECT_EQ(zone->currentData().toByteArray().toStdString(), "Pacific/Honolulu");
    EXPECT_EQ(zone->itemData(0).toByteArray().toStdString(), "Pacific/Kiritimati");
    EXPECT_EQ(zone->itemText(0).toStdString(), "Pacific/Kiritimati (Zeitzone des Systems)");
    EXPECT_EQ(zone->itemText(1).toStdString(), "Pacific/Honolulu (die der nächsten Stadt)");
    EXPECT_GT(zone->count(), 300) << "every zone of the zone database";
    EXPECT_NE(zone->findData(QByteArrayLiteral("Antarctica/Troll")), -1);

    // By keys: Tab to the zone, Home for the first, Enter takes the place.
    QTest::keyClick(field, Qt::Key_Tab);
    QTest::keyClick(list, Qt::Key_Tab);
    ASSERT_TRUE(zone->hasFocus());
    QTest::keyClick(zone, Qt::Key_Home);
    EXPECT_EQ(list->item(0)->text().toStdString(), "1,87° N, 157,43° W · Zeitzone Pacific/Kiritimati");
    QTest::keyClick(zone, Qt::Key_Return);
    ASSERT_TRUE(wait_until([&] { return !dialog.isVisible(); }));
    ASSERT_TRUE(dialog.picked());
    EXPECT_EQ(dialog.picked()->zone.id().toStdString(), "Pacific/Kiritimati");

    // The chosen zone is kept with the place.
    const QTemporaryDir dir;
    const PlaceSettings settings(dir.filePath(QStringLiteral("quendar.ini")));
    ASSERT_FALSE(settings.save(*dialog.picked()));
    EXPECT_EQ(settings.load()->zone.id().toStdString(), "Pacific/Kiritimati");
}

TEST(PlaceDialogErrors, WhatTheSearchThrowsIsShownAndTheDialogGoesOn) {
    // A directory that fails as libgeonames does when it is missing, and one
    // that throws what no one expects.
    class Throwing final : public PlaceSource {
    public:
        explicit Throwing(bool standard) : standard_(standard) {}
        std::vector<Place> search(const QString&, int) const override { fail(); }
        std::optional<Place> default_place(const QByteArray&) const override { fail(); }
        std::optional<QByteArray> nearest_zone(GeoPoint) const override { fail(); }

    private:
        [[noreturn]] void fail() const {
            if (standard_) throw std::runtime_error("Das Ortsverzeichnis (libgeonames) ist nicht installiert.");
            throw 42;
        }
        bool standard_;
    };
    struct Case {
        bool standard;
        const char* typed;
        const char* status;  // how it begins
        bool found;
    };
    const Case cases[] = {
        {true, "Wien", "Das Ortsverzeichnis (libgeonames) ist nicht installiert. Ein Ort lässt sich nur als Koordinaten", false},
        {true, "48,21 16,37", "Das Ortsverzeichnis (libgeonames) ist nicht installiert. Die Koordinaten gelten trotzdem", true},
        {false, "Wien", "Die Suche ist fehlgeschlagen.", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        PlaceDialog dialog(std::make_shared<Throwing>(c.standard), std::nullopt, QTimeZone("Europe/Berlin"));
        dialog.show();
        auto* field = dialog.findChild<QLineEdit*>(QStringLiteral("search"));
        auto* status = dialog.findChild<QLabel*>(QStringLiteral("status"));
        QTest::keyClicks(field, QString::fromUtf8(c.typed));
        ASSERT_TRUE(wait_until([&] { return !status->text().startsWith(QStringLiteral("Suche")) &&
                                            !status->text().startsWith(QStringLiteral("Namen")); }));
        EXPECT_TRUE(status->text().startsWith(QString::fromUtf8(c.status))) << status->text().toStdString();
        QTest::keyClick(field, Qt::Key_Return);
        EXPECT_EQ(dialog.outcome() == PlaceDialog::Outcome::Picked, c.found);
        if (c.found) {
            EXPECT_EQ(dialog.picked()->zone.id().toStdString(), "Europe/Berlin");
        }
    }
}

TEST(PlaceDialogWithoutZonePlace, BackButtonNamesTheZone) {
    PlaceDialog dialog(fake_source(), std::nullopt, QTimeZone::utc());
    EXPECT_EQ(dialog.findChild<QPushButton*>(QStringLiteral("back"))->text().toStdString(),
              "&Zurück zur Zeitzone, ohne Ort (UTC)");
}

// --- the real libgeonames ---

class Geonames : public ::testing::Test {
protected:
    static const GeonamesPlaceSource& source() {
        static const GeonamesPlaceSource geonames;
        return geonames;
    }
};

TEST_F(Geonames, SearchGivesGermanNamesWithStateAndCountry) {
    const std::vector<Place> wien = source().search(QStringLiteral("Wien"), 5);
    ASSERT_FALSE(wien.empty());
    EXPECT_EQ(wien[0].name.toStdString(), "Wien");
    EXPECT_EQ(wien[0].label.toStdString(), "Wien, Österreich");
    EXPECT_EQ(wien[0].zone.id().toStdString(), "Europe/Vienna");
    EXPECT_NEAR(wien[0].position.latitude, 48.2085, 1e-4);
    EXPECT_NEAR(wien[0].position.longitude, 16.3721, 1e-4);

    const std::vector<Place> frankfurt = source().search(QStringLiteral("Frankfurt"), 5);
    ASSERT_FALSE(frankfurt.empty());
    EXPECT_EQ(frankfurt[0].label.toStdString(), "Frankfurt am Main, Hessen, Deutschland");

    const std::vector<Place> muenchen = source().search(QStringLiteral("Mün"), 3);
    ASSERT_FALSE(muenchen.empty());
    EXPECT_EQ(muenchen[0].name.toStdString(), "München");
    EXPECT_TRUE(source().search(QStringLiteral(" "), 5).empty());
}

TEST_F(Geonames, FindsAsGermanUsersTypeAndTheProgramsOwnLabels) {
    struct Case {
        const char* typed;
        const char* first;  // name of the first match
        const char* country;
    };
    const Case cases[] = {
        {"Koeln", "Köln", "Deutschland"},
        {"Muenchen", "München", "Deutschland"},
        {"Zuerich", "Zürich", "Schweiz"},
        {"Berlin, Deutschland", "Berlin", "Deutschland"},
        {"Wien, Österreich", "Wien", "Österreich"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        const std::vector<Place> found = find_places(source(), QString::fromUtf8(c.typed), QTimeZone::utc(), 20);
        ASSERT_FALSE(found.empty());
        EXPECT_EQ(found[0].name.toStdString(), c.first);
        EXPECT_TRUE(found[0].label.endsWith(QString::fromUtf8(c.country))) << found[0].label.toStdString();
    }
}

TEST_F(Geonames, TheSystemZonesCountryComesFirstThenPopulation) {
    // Enter takes the first match: a Spanish user's "Leon" is León in Spain,
    // a German user's the most populous one; German names the directory
    // lacks find their city, and regions read German.
    struct Case {
        const char* zone;
        const char* typed;
        const char* first_label;
    };
    const Case cases[] = {
        {"Europe/Madrid", "Leon", "León, Nordkastilien, Spanien"},
        {"Europe/Madrid", "Valencia", "Valencia, Spanien"},
        {"Europe/Madrid", "Cordoba", "Córdoba, Andalusien, Spanien"},
        {"Europe/Madrid", "Merida", "Mérida, Estremadura, Spanien"},
        {"Europe/Berlin", "Leon", "León, Guanajuato, Mexiko"},  // not Leonberg: the whole name first
        {"America/Argentina/Cordoba", "Cordoba", "Córdoba, Provinz Córdoba, Argentinien"},
        {"Europe/Berlin", "Peking", "Beijing, Beijing Municipality, China"},
        {"Europe/Berlin", "Kiew", "Kyiw, Stadt Kiew, Ukraine"},
        {"Europe/Berlin", "Kairo", "Kairo, Gouvernement Cairo, Ägypten"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.zone) + " " + c.typed);
        const std::vector<Place> found = find_places(source(), QString::fromUtf8(c.typed), QTimeZone(c.zone), 20);
        ASSERT_FALSE(found.empty());
        EXPECT_EQ(found[0].label.toStdString(), c.first_label);
    }
}

TEST(GermanRegion, EnglishKindsOfRegionInGerman) {
    const struct {
        const char *region, *city, *german;
    } cases[] = {
        {"Cordoba Province", "Córdoba", "Provinz Córdoba"},
        {"Tehran Province", "Teheran", "Provinz Tehran"},
        {"Cairo Governorate", "Kairo", "Gouvernement Cairo"},
        {"Jerusalem District", "Jerusalem", "Bezirk Jerusalem"},
        {"Eastern District", "Pago Pago", "Eastern District"},
        {"Andalusien", "Sevilla", "Andalusien"},
        {"Province", "X", "Province"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(german_region(QString::fromUtf8(c.region), QString::fromUtf8(c.city)).toStdString(), c.german);
}

TEST_F(Geonames, DefaultPlacesOfZones) {
    struct Case {
        const char* zone;
        const char* name;  // nullptr: none
    };
    const Case cases[] = {
        {"Europe/Berlin", "Berlin"},
        {"Australia/Sydney", "Sydney"},
        {"America/New_York", "New York City"},
        {"US/Eastern", "New York City"},  // a link to America/New_York
        {"Europe/Kyiv", "Kyiw"},          // the library's cities are in Europe/Kiev
        {"UTC", nullptr},
        {"Etc/UTC", nullptr},
        {"EST5EDT", nullptr},
        {"Foo/Bar", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.zone);
        const std::optional<Place> place = source().default_place(c.zone);
        ASSERT_EQ(place.has_value(), c.name != nullptr);
        if (!place) continue;
        EXPECT_EQ(place->name.toStdString(), c.name);
        EXPECT_EQ(place->zone.id().toStdString(), c.zone);
        EXPECT_EQ(place->origin, Place::Origin::Zone);
    }
    EXPECT_TRUE(source().default_place("Australia/Sydney")->southern());
}

TEST_F(Geonames, TypedCoordinatesTakeTheNearestCitysZone) {
    // Cities, and points off the cities near the borders of zones, where a
    // distance that forgets how the meridians converge (the haversine
    // without its cos φ·cos φ′) takes a city of the wrong zone, and places
    // too small for the directory, which the zone database's own places
    // stand for (zone.tab).
    struct Case {
        double latitude, longitude;
        const char* zone;
    };
    const Case cases[] = {
        {48.21, 16.37, "Europe/Vienna"},
        {-33.87, 151.21, "Australia/Sydney"},
        {49.5, 118.5, "Asia/Shanghai"},         // Hulunbuir, China, not Asia/Chita
        {48.5, 110.5, "Asia/Ulaanbaatar"},      // eastern Mongolia, not Asia/Chita
        {52.5, -109.5, "America/Regina"},       // Saskatchewan, not Alberta
        {48.5, -109.5, "America/Denver"},       // Montana, not Alberta
        {58.5, 22.5, "Europe/Tallinn"},         // Saaremaa, not Riga
        {1.87, -157.43, "Pacific/Kiritimati"},  // not Pacific/Honolulu, a day apart
        {-43.95, -176.55, "Pacific/Chatham"},   // not Auckland, 45 minutes apart
        {-31.55, 159.08, "Australia/Lord_Howe"},
        {-25.07, -130.1, "Pacific/Pitcairn"},
        {-72.01, 2.53, "Antarctica/Troll"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.latitude) + " " + std::to_string(c.longitude));
        EXPECT_EQ(source().nearest_zone({c.latitude, c.longitude}).value_or("none").toStdString(), c.zone);
    }
    const std::vector<Place> found = find_places(source(), QStringLiteral("40.71N 74.01W"), QTimeZone::utc(), 5);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].zone.id().toStdString(), "America/New_York");
}

// --- the table of the zones' places ---

TEST(ZonePlace, TheZonesCityUnderTheIdAsGiven) {
    struct Case {
        const char* zone;
        const char* name;  // nullptr: none
        double latitude, longitude;
    };
    const Case cases[] = {
        {"Europe/Berlin", "Berlin", 52.52, 13.41},
        {"America/New_York", "New York City", 40.71, -74.01},
        {"Australia/Sydney", "Sydney", -33.87, 151.21},
        {"Europe/Kyiv", "Kyiw", 50.45, 30.52},
        {"Europe/Kiev", "Kyiw", 50.45, 30.52},  // the same zone under its old name
        {"US/Eastern", "New York City", 40.71, -74.01},
        {"UTC", nullptr, 0, 0},
        {"Etc/GMT+5", nullptr, 0, 0},
        {"Foo/Bar", nullptr, 0, 0},
        {"europe/berlin", nullptr, 0, 0},
        {"Europe/Berli", nullptr, 0, 0},
        {"Europe/Berlin/", nullptr, 0, 0},
        {"", nullptr, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.zone);
        const std::optional<Place> place = zone_place(QByteArray(c.zone));
        ASSERT_EQ(place.has_value(), c.name != nullptr);
        if (!place) continue;
        EXPECT_EQ(place->name.toStdString(), c.name);
        EXPECT_NEAR(place->position.latitude, c.latitude, 0.005);
        EXPECT_NEAR(place->position.longitude, c.longitude, 0.005);
        EXPECT_EQ(place->southern(), c.latitude < 0);
        EXPECT_TRUE(place->zone.isValid());
        EXPECT_EQ(place->zone.id().toStdString(), c.zone);
        EXPECT_EQ(place->origin, Place::Origin::Zone);
    }
    EXPECT_EQ(zone_place("Europe/Berlin")->label.toStdString(), "Berlin, Deutschland");
    EXPECT_EQ(zone_place("Europe/Vienna")->label.toStdString(), "Wien, Österreich");
}

// The zone's own city, where the zone database puts it, never a city of
// another country, and none where the zone's country has no city near it:
// what the generated table holds and what the library gives.
TEST_F(Geonames, TheZonesOwnCityInItsOwnCountry) {
    struct Case {
        const char* zone;
        const char* label;  // nullptr: no place
        double latitude, longitude;  // zone.tab's place of the zone (or of the link's city)
        double within_km;
    };
    const Case cases[] = {
        // A link that tzdata points at Nairobi's clock: Eritrea's zone, not
        // Kenya's capital south of the equator.
        {"Africa/Asmera", "Asmara, Maekel Region, Eritrea", 15.333, 38.933, 10},
        // Islands whose cities the directory lacks: none, not San Juan.
        {"America/St_Barthelemy", nullptr, 0, 0, 0},
        {"America/Marigot", nullptr, 0, 0, 0},
        {"America/Lower_Princes", nullptr, 0, 0, 0},
        // A link to Berlin's clock named for Jan Mayen: Svalbard and Jan
        // Mayen's city, not Berlin.
        {"Atlantic/Jan_Mayen", "Longyearbyen, Spitzbergen, Spitzbergen und Jan Mayen", 78.0, 16.0, 30},
        {"Asia/Bangkok", "Bangkok, Thailand", 13.75, 100.517, 10},
        {"Africa/Johannesburg", "Johannesburg, Gauteng, Republik Südafrika", -26.25, 28.0, 10},
        {"Asia/Kolkata", "Kalkutta, Westbengalen, Indien", 22.533, 88.367, 10},
        {"Asia/Calcutta", "Kalkutta, Westbengalen, Indien", 22.533, 88.367, 10},
        {"Asia/Kuala_Lumpur", "Kuala Lumpur, Malaysia", 3.167, 101.7, 10},
        // The directory lacks Nouakchott: the most populous city of
        // Mauritania within 300 km, not Nouadhibou, 400 km away.
        {"Africa/Nouakchott", "Rosso, Trarza, Mauretanien", 18.1, -15.95, 300},
        {"Asia/Kuwait", "Kuwait-Stadt, Al Asimah, Kuwait", 29.333, 47.983, 10},
        {"Europe/Vatican", nullptr, 0, 0, 0},  // Rome is Italy's
        {"Pacific/Kiritimati", nullptr, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.zone);
        const std::optional<Place> table = zone_place(c.zone);
        const std::optional<Place> library = source().default_place(c.zone);
        EXPECT_EQ(table, library);
        ASSERT_EQ(table.has_value(), c.label != nullptr);
        if (!table) continue;
        EXPECT_EQ(table->label.toStdString(), c.label);
        const double km = distance_km(table->position, {c.latitude, c.longitude});
        EXPECT_LE(km, c.within_km);
    }
}

TEST_F(Geonames, ZonePlaceIsTheLibrarysDefaultPlaceToTheLastDigit) {
    // Zones of every continent, both hemispheres and sides of Greenwich,
    // links, and labels with apostrophes and letters beyond ASCII.
    for (const char* zone : {"Europe/Berlin", "Europe/Kiev", "US/Eastern", "America/Sao_Paulo", "Asia/Tokyo",
                             "Africa/Abidjan", "Africa/Algiers", "Pacific/Auckland", "America/Argentina/Buenos_Aires",
                             "Asia/Kolkata", "Asia/Calcutta", "Atlantic/Reykjavik", "Asia/Chongqing", "Canada/Eastern",
                             "UTC", "Etc/GMT-3"}) {
        SCOPED_TRACE(zone);
        EXPECT_EQ(zone_place(zone), source().default_place(zone));
    }
}

int main(int argc, char** argv) {
    use_german_place_names();  // as the program does, before any thread
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
