#include "place/place.h"

#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>

#include <utility>
#include <vector>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace quendar {

namespace {

// One coordinate as typed: a number with a decimal point or comma, an
// optional degree sign and an optional hemisphere letter.
struct Coordinate {
    double value = 0;
    bool signed_ = false;  // written with + or -
    QChar hemisphere;      // upper case N, S, E, O, W; null when none
};

std::optional<Coordinate> read_coordinate(const QString& number, const QString& letter) {
    QString text = number;
    text.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double value = text.toDouble(&ok);  // QString::toDouble reads the C locale
    if (!ok || !std::isfinite(value)) return std::nullopt;
    Coordinate c;
    c.value = value;
    c.signed_ = number.startsWith(QLatin1Char('-')) || number.startsWith(QLatin1Char('+'));
    if (!letter.isEmpty()) c.hemisphere = letter.at(0).toUpper();
    return c;
}

bool is_latitude_letter(QChar c) { return c == QLatin1Char('N') || c == QLatin1Char('S'); }

// The signed degrees of a coordinate on its axis; a letter replaces the sign,
// so "-33S" is refused rather than guessed.
std::optional<double> signed_degrees(const Coordinate& c) {
    if (c.hemisphere.isNull()) return c.value;
    if (c.signed_) return std::nullopt;
    const bool negative = c.hemisphere == QLatin1Char('S') || c.hemisphere == QLatin1Char('W');
    return negative ? -c.value : c.value;
}

// Formats |value| with two decimals and a German decimal comma.
QString degrees_text(double value) {
    static const QLocale german(QLocale::German, QLocale::Germany);
    return german.toString(std::abs(value), 'f', 2) + QStringLiteral("°");
}

bool in_zone_database(const QByteArray& id) { return !zone_database_file(id).isEmpty(); }

}  // namespace

QString zone_database_file(const QByteArray& id) {
    if (id.isEmpty() || id.startsWith('/') || id.contains("..")) return {};
    // The zone database's directories, as Qt searches them.
    for (const char* dir : {"/usr/share/zoneinfo/", "/usr/lib/zoneinfo/", "/usr/share/lib/zoneinfo/"}) {
        const QFileInfo file(QString::fromLatin1(dir) + QString::fromLatin1(id));
        if (file.isFile()) return file.canonicalFilePath();
    }
    return {};
}

namespace {

// The pieces of a typed coordinate pair: numbers (with a decimal point or
// comma and its digits), marks, hemisphere letters (each on its own, not
// run into a word) and one separator between the coordinates.
struct Token {
    enum Kind { Number, Degree, Minute, Second, Letter, Separator } kind;
    QString text;
};

// The text's tokens, its primes and quotes read as one kind each; nullopt
// where something is not one of them.
std::optional<std::vector<Token>> tokens_of(QString text) {
    text.replace(QChar(0x2032), QLatin1Char('\'')).replace(QChar(0x2019), QLatin1Char('\''));
    text.replace(QChar(0x2033), QLatin1Char('"')).replace(QChar(0x201D), QLatin1Char('"'));
    text.replace(QStringLiteral("''"), QStringLiteral("\"")).replace(QChar(0x00BA), QChar(0x00B0));
    static const QRegularExpression piece(QStringLiteral(
        R"(\s*(?:([+-]?\d+(?:[.,]\d+)?)|(°)|(')|(")|([NSEOWnseow])(?![A-Za-z0-9])|([,;]))\s*)"));
    std::vector<Token> tokens;
    qsizetype at = 0;
    while (at < text.size()) {
        const QRegularExpressionMatch m =
            piece.match(text, at, QRegularExpression::NormalMatch, QRegularExpression::AnchorAtOffsetMatchOption);
        if (!m.hasMatch() || m.capturedLength() == 0) return std::nullopt;
        for (int kind = 1; kind <= 6; ++kind)
            if (m.capturedStart(kind) >= 0) tokens.push_back({Token::Kind(kind - 1), m.captured(kind)});
        at = m.capturedEnd();
    }
    return tokens;
}

std::ptrdiff_t count_of(const std::vector<Token>& tokens, Token::Kind kind) {
    return std::count_if(tokens.begin(), tokens.end(), [kind](const Token& t) { return t.kind == kind; });
}

// Where the tokens split into the two coordinates: at the separator (which
// is dropped), else after the first letter, else before the second degree
// mark's number, else halfway through plain numbers (4 or 6 of them).
struct Split {
    std::size_t at;
    bool drop;
};
std::optional<Split> split_of(const std::vector<Token>& tokens) {
    const auto count = [&](Token::Kind kind) { return count_of(tokens, kind); };
    std::size_t split = tokens.size();
    bool drop = false;
    if (count(Token::Separator) == 1) {
        for (std::size_t i = 0; i < tokens.size(); ++i)
            if (tokens[i].kind == Token::Separator) split = i, drop = true;
    } else if (count(Token::Separator) > 1) {
        return std::nullopt;
    } else if (count(Token::Letter) == 2) {
        for (std::size_t i = 0; i < tokens.size(); ++i)
            if (tokens[i].kind == Token::Letter) {
                split = i + 1;
                break;
            }
    } else if (count(Token::Degree) == 2) {
        int seen = 0;
        for (std::size_t i = 0; i < tokens.size(); ++i)
            if (tokens[i].kind == Token::Degree && ++seen == 2) split = i - 1;
    } else if (count(Token::Degree) == 0 && count(Token::Minute) == 0 && count(Token::Second) == 0) {
        const auto numbers = count(Token::Number);
        if (numbers != 4 && numbers != 6) return std::nullopt;
        std::ptrdiff_t seen = 0;
        for (std::size_t i = 0; i < tokens.size(); ++i)
            if (tokens[i].kind == Token::Number && seen++ == numbers / 2) {
                split = i;
                break;
            }
    }
    if (split == 0 || split >= tokens.size()) return std::nullopt;
    return Split{split, drop};
}

// One coordinate: up to three numbers, each with the mark of its place or
// none, then maybe a letter.  *sexagesimal is set where it has minutes.
std::optional<Coordinate> read_sexagesimal(const std::vector<Token>& part, bool* sexagesimal) {
    std::vector<QString> numbers;
    Coordinate c;
    for (std::size_t i = 0; i < part.size(); ++i) {
        const Token& t = part[i];
        if (t.kind == Token::Number) {
            if (numbers.size() == 3 || !c.hemisphere.isNull()) return std::nullopt;
            numbers.push_back(t.text);
        } else if (t.kind >= Token::Degree && t.kind <= Token::Second) {
            if (numbers.size() != std::size_t(t.kind)) return std::nullopt;  // ° after the 1st, ' the 2nd, " the 3rd
            if (i + 1 < part.size() && part[i + 1].kind >= Token::Degree && part[i + 1].kind <= Token::Second)
                return std::nullopt;
        } else if (t.kind == Token::Letter) {
            if (!c.hemisphere.isNull() || numbers.empty()) return std::nullopt;
            c.hemisphere = t.text.at(0).toUpper();
        } else {
            return std::nullopt;
        }
    }
    if (numbers.empty()) return std::nullopt;
    if (numbers.size() > 1) *sexagesimal = true;
    c.signed_ = numbers[0].startsWith(QLatin1Char('-')) || numbers[0].startsWith(QLatin1Char('+'));
    double value = 0;
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        QString n = numbers[i];
        if (i > 0 && (n.startsWith(QLatin1Char('-')) || n.startsWith(QLatin1Char('+')))) return std::nullopt;
        // Only the last number may have decimals.
        if (i + 1 < numbers.size() && (n.contains(QLatin1Char('.')) || n.contains(QLatin1Char(','))))
            return std::nullopt;
        bool ok = false;
        const double v = std::abs(n.replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok));
        if (!ok || (i > 0 && v >= 60)) return std::nullopt;
        value += v / std::pow(60.0, double(i));
    }
    c.value = numbers[0].startsWith(QLatin1Char('-')) ? -value : value;
    return c;
}

// Degrees, minutes and seconds: "33°52′S 151°12′E", "33 52 S 151 12 E",
// "33°52'10\"S", "48 12 16 22" (two pairs of degrees and minutes).  Each
// coordinate is degrees with a sign or a hemisphere letter after it, and
// whole minutes (or minutes with decimals), maybe whole seconds (or with
// decimals); the marks °, ′ (') and ″ (") may follow each.
std::optional<std::pair<Coordinate, Coordinate>> read_degrees_and_minutes(const QString& text) {
    const std::optional<std::vector<Token>> tokens = tokens_of(text);
    if (!tokens) return std::nullopt;
    const std::optional<Split> split = split_of(*tokens);
    if (!split) return std::nullopt;
    const auto middle = tokens->begin() + static_cast<std::ptrdiff_t>(split->at);
    const std::vector<Token> first_part(tokens->begin(), middle);
    const std::vector<Token> second_part(middle + (split->drop ? 1 : 0), tokens->end());
    bool sexagesimal = false;
    const std::optional<Coordinate> first = read_sexagesimal(first_part, &sexagesimal);
    const std::optional<Coordinate> second = read_sexagesimal(second_part, &sexagesimal);
    // Decimal degrees alone are read by the pattern above, and "48,21,16,37"
    // stays refused: this reading is for minutes, or for degree marks.
    if (!first || !second || !(sexagesimal || count_of(*tokens, Token::Degree) > 0)) return std::nullopt;
    return std::pair{*first, *second};
}

}  // namespace

std::optional<GeoPoint> parse_coordinates(const QString& text) {
    // number [°] [letter], a separator (blanks, or a comma or semicolon with
    // or without blanks), number [°] [letter].  A decimal comma binds to its
    // digits: in "48,21 16,37" the blank separates, in "48, 16" the comma.
    static const QRegularExpression pattern(QStringLiteral(
        R"(^\s*([+-]?\d{1,3}(?:[.,]\d+)?)\s*°?\s*([NSEOWnseow])?)"
        R"((\s*[,;]\s*|\s+))"
        R"(([+-]?\d{1,3}(?:[.,]\d+)?)\s*°?\s*([NSEOWnseow])?\s*$)"));
    const QRegularExpressionMatch match = pattern.match(text);
    std::optional<Coordinate> first, second;
    if (match.hasMatch()) {
        // A bare comma separates only numbers with decimal points
        // ("48.21,16.37"); "48,21" is one German number, not two.
        if (match.captured(3) == QStringLiteral(",") &&
            !(match.captured(1).contains(QLatin1Char('.')) && match.captured(4).contains(QLatin1Char('.'))))
            return std::nullopt;
        first = read_coordinate(match.captured(1), match.captured(2));
        second = read_coordinate(match.captured(4), match.captured(5));
    } else if (const auto pair = read_degrees_and_minutes(text)) {
        first = pair->first;
        second = pair->second;
    }
    if (!first || !second) return std::nullopt;

    // Latitude first, unless the letters say otherwise ("16.37E 48.21N").
    const bool first_lat_letter = !first->hemisphere.isNull() && is_latitude_letter(first->hemisphere);
    const bool first_lon_letter = !first->hemisphere.isNull() && !is_latitude_letter(first->hemisphere);
    const bool second_lat_letter = !second->hemisphere.isNull() && is_latitude_letter(second->hemisphere);
    const bool second_lon_letter = !second->hemisphere.isNull() && !is_latitude_letter(second->hemisphere);
    if ((first_lat_letter && second_lat_letter) || (first_lon_letter && second_lon_letter)) return std::nullopt;
    if (first_lon_letter || second_lat_letter) {
        // Only a complete pair of letters may turn the order round.
        if (!(first_lon_letter && second_lat_letter)) return std::nullopt;
        std::swap(first, second);
    }

    const std::optional<double> latitude = signed_degrees(*first);
    const std::optional<double> longitude = signed_degrees(*second);
    if (!latitude || !longitude) return std::nullopt;
    if (std::abs(*latitude) > 90 || std::abs(*longitude) > 180) return std::nullopt;
    return GeoPoint{*latitude, *longitude};
}

QString coordinates_text(GeoPoint point) {
    const QString ns = point.latitude < 0 ? QStringLiteral("S") : QStringLiteral("N");
    const QString eo = point.longitude < 0 ? QStringLiteral("W") : QStringLiteral("O");
    return degrees_text(point.latitude) + QLatin1Char(' ') + ns + QStringLiteral(", ") +
           degrees_text(point.longitude) + QLatin1Char(' ') + eo;
}

Place place_at(GeoPoint point, const QTimeZone& zone) {
    Place place;
    place.name = coordinates_text(point);
    place.label = place.name;
    place.position = point;
    place.zone = zone;
    place.origin = Place::Origin::Picked;
    return place;
}

std::optional<QTimeZone> known_zone(const QByteArray& id) {
    if (id.isEmpty() || id.size() > 200 || id.startsWith('/') || id.contains("..")) return std::nullopt;
    for (const char c : id) {
        if (static_cast<unsigned char>(c) <= ' ' || static_cast<unsigned char>(c) >= 0x7f) return std::nullopt;
    }
    QTimeZone zone(id);
    if (!zone.isValid()) return std::nullopt;
    // Qt takes any word for a rule of the POSIX TZ form and makes it UTC
    // ("Foo" is "UTC under the name Foo"), as the C library does.  A zone is
    // known when the database has it, or when it is a rule with an offset
    // ("EST5EDT", "CET-1CEST,M3.5.0,M10.5.0/3").
    const bool rule_with_offset = std::any_of(id.begin(), id.end(), [](char c) { return c >= '0' && c <= '9'; });
    if (!rule_with_offset && !in_zone_database(id)) return std::nullopt;
    return zone;
}

QString SystemZone::notice() const {
    if (!fell_back()) return {};
    return QStringLiteral("Die Zeitzone „%1“ ist unbekannt; die Zeiten sind in UTC.")
        .arg(QString::fromLocal8Bit(unknown_id));
}

SystemZone system_zone_for(const std::optional<QByteArray>& tz) {
    SystemZone result;
    if (!tz) {
        const QTimeZone zone = QTimeZone::systemTimeZone();
        if (zone.isValid()) {
            result.zone = zone;
        } else {
            result.zone = QTimeZone::utc();
            const QByteArray id = QTimeZone::systemTimeZoneId();
            result.unknown_id = id.isEmpty() ? QByteArrayLiteral("/etc/localtime") : id;
        }
        return result;
    }
    // An empty TZ is UTC for the C library, and so here.
    if (tz->isEmpty()) {
        result.zone = QTimeZone::utc();
        return result;
    }
    // ":Europe/Berlin" and "/usr/share/zoneinfo/Europe/Berlin" name the
    // database's zone as the C library reads them.
    QByteArray id = tz->startsWith(':') ? tz->mid(1) : *tz;
    if (id.startsWith('/')) {
        const qsizetype at = id.lastIndexOf("/zoneinfo/");
        id = at >= 0 ? id.mid(at + qsizetype(sizeof "/zoneinfo/") - 1) : QByteArray();
    }
    if (const std::optional<QTimeZone> zone = known_zone(id)) {
        result.zone = *zone;
    } else {
        result.zone = QTimeZone::utc();
        result.unknown_id = *tz;
    }
    return result;
}

SystemZone system_zone() {
    if (!qEnvironmentVariableIsSet("TZ")) return system_zone_for(std::nullopt);
    return system_zone_for(qgetenv("TZ"));
}

}  // namespace quendar
