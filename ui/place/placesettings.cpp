#include "place/placesettings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSettings>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariant>

#include <atomic>
#include <cmath>
#include <filesystem>

#include "files/filewriter.h"

namespace quendar {

namespace {

const QString group = QStringLiteral("Place");
const QString name_key = QStringLiteral("name");
const QString label_key = QStringLiteral("label");
const QString latitude_key = QStringLiteral("latitude");
const QString longitude_key = QStringLiteral("longitude");
const QString zone_key = QStringLiteral("zone");

// A value as text.  An INI line with unquoted commas reads as a list
// ("label=Wien, Österreich" typed by hand); it means the same text.
QString text_value(const QSettings& settings, const QString& key) {
    const QVariant value = settings.value(key);
    if (value.typeId() == QMetaType::QStringList) {
        QStringList parts = value.toStringList();
        for (QString& part : parts) part = part.trimmed();
        return parts.join(QStringLiteral(", "));
    }
    return value.toString().trimmed();
}

std::optional<double> degrees_value(const QSettings& settings, const QString& key, double limit) {
    bool ok = false;
    const double degrees = text_value(settings, key).toDouble(&ok);
    if (!ok || !std::isfinite(degrees) || std::abs(degrees) > limit) return std::nullopt;
    return degrees;
}

QString native(const QString& path) { return QDir::toNativeSeparators(path); }

// Why path is there but not a regular file that can be read (a FIFO, whose
// opening would block until a writer comes; a device such as /dev/zero,
// endless; a folder; no permission to read); nullopt when it is one, or is
// not there at all.  A symbolic link counts as what it points to.
std::optional<QString> not_a_readable_file(const QString& path) {
    const QFileInfo info(path);
    if (!info.exists()) return std::nullopt;
    if (info.isDir()) return QStringLiteral("ein Ordner, keine Datei");
    if (!info.isFile()) {
        std::error_code error;
        const std::filesystem::file_status status = std::filesystem::status(QFile::encodeName(path).toStdString(), error);
        const QString what = std::filesystem::is_fifo(status)     ? QStringLiteral("eine benannte Pipe")
                             : std::filesystem::is_socket(status) ? QStringLiteral("ein Socket")
                                                                  : QStringLiteral("ein Gerät");
        return QStringLiteral("keine gewöhnliche Datei, sondern %1").arg(what);
    }
    if (!info.isReadable()) return QStringLiteral("die Berechtigung zum Lesen fehlt");
    return std::nullopt;
}

// The folder of the user's settings as the XDG base directories have it:
// $XDG_CONFIG_HOME where it is an absolute path (a relative one is invalid
// and ignored), else ~/.config.  Without QSettings, which would open the
// file at once, whatever it is.
QString config_home() {
    const QString xdg = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (!xdg.isEmpty() && QDir::isAbsolutePath(xdg)) return QDir::cleanPath(xdg);
    return QDir::homePath() + QStringLiteral("/.config");
}

}  // namespace

PlaceSettings::PlaceSettings() : file_path_(config_home() + QStringLiteral("/quendar/quendar.ini")) {}

PlaceSettings::PlaceSettings(QString file_path) : file_path_(std::move(file_path)) {}

std::optional<Place> PlaceSettings::load(QString* problem) const {
    if (const std::optional<QString> why = not_a_readable_file(file_path_)) {
        if (problem)
            *problem = QStringLiteral("Der gespeicherte Ort in „%1“ lässt sich nicht lesen (%2); Quendar lässt die "
                                      "Datei, wie sie ist, und nimmt den Ort der Zeitzone.")
                           .arg(native(file_path_), *why);
        return std::nullopt;
    }
    if (!QFileInfo(file_path_).isFile()) return std::nullopt;
    const QSettings settings(file_path_, QSettings::IniFormat);
    if (settings.status() != QSettings::NoError) return std::nullopt;

    const QString prefix = group + QLatin1Char('/');
    Place place;
    place.origin = Place::Origin::Picked;
    place.name = text_value(settings, prefix + name_key);
    place.label = text_value(settings, prefix + label_key);
    const std::optional<double> latitude = degrees_value(settings, prefix + latitude_key, 90);
    const std::optional<double> longitude = degrees_value(settings, prefix + longitude_key, 180);
    const std::optional<QTimeZone> zone = known_zone(text_value(settings, prefix + zone_key).toUtf8());
    if (place.name.isEmpty() || !latitude || !longitude || !zone) return std::nullopt;
    if (place.label.isEmpty()) place.label = place.name;
    place.position = {*latitude, *longitude};
    place.zone = *zone;
    return place;
}

namespace {

// The file's bytes; nullopt (with the reason) when it exists but cannot be
// read.
std::optional<QByteArray> file_bytes(const QString& path, QString* reason) {
    if (const std::optional<QString> why = not_a_readable_file(path)) {
        *reason = *why;
        return std::nullopt;
    }
    QFile file(path);
    if (!file.exists()) return QByteArray();
    if (!file.open(QIODevice::ReadOnly)) {
        *reason = file.errorString();
        return std::nullopt;
    }
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        *reason = file.errorString();
        return std::nullopt;
    }
    return bytes;
}

// The lines of an INI text with their ends, so that joined they are the text.
QList<QByteArray> lines_of(const QByteArray& bytes) {
    QList<QByteArray> lines;
    qsizetype start = 0;
    while (start < bytes.size()) {
        const qsizetype end = bytes.indexOf('\n', start);
        const qsizetype next = end < 0 ? bytes.size() : end + 1;
        lines.append(bytes.mid(start, next - start));
        start = next;
    }
    return lines;
}

// Whether a line heads a group, and which ("[Place]" heads Place).
std::optional<QByteArray> group_of(const QByteArray& line) {
    const QByteArray text = line.trimmed();
    if (!text.startsWith('[')) return std::nullopt;
    const qsizetype close = text.indexOf(']');
    return (close < 0 ? text.mid(1) : text.mid(1, close - 1)).trimmed();
}

// Whether a line sets one of the keys of the place.
bool is_place_key(const QByteArray& line) {
    const qsizetype equals = line.indexOf('=');
    if (equals < 0) return false;
    const QByteArray key = line.left(equals).trimmed();
    for (const QString& k : {name_key, label_key, latitude_key, longitude_key, zone_key})
        if (key == k.toLatin1()) return true;
    return false;
}

// The text with the keys of the place taken out of its [Place] groups, and,
// unless keep_headers, the group headers dropped where nothing but comments
// and blank lines is left under them.  *found tells whether it had a
// [Place] group.
QByteArray without_place(const QByteArray& bytes, bool* found, bool keep_headers) {
    *found = false;
    const QList<QByteArray> lines = lines_of(bytes);
    QByteArray out;
    for (qsizetype i = 0; i < lines.size();) {
        if (group_of(lines[i]) != QByteArray("Place")) {
            out += lines[i++];
            continue;
        }
        *found = true;
        QByteArray kept;
        bool keys_left = false;
        qsizetype j = i + 1;
        for (; j < lines.size() && !group_of(lines[j]); ++j) {
            if (is_place_key(lines[j])) continue;
            const QByteArray text = lines[j].trimmed();
            if (!text.isEmpty() && !text.startsWith(';') && !text.startsWith('#')) keys_left = true;
            kept += lines[j];
        }
        if (keys_left || keep_headers) out += lines[i];
        out += kept;
        i = j;
    }
    return out;
}

// The place's [Place] group as QSettings itself writes it (its quoting and
// escapes), made in a scratch directory; nullopt when that fails.
std::optional<QByteArray> place_group(const Place& place, const QTemporaryDir& scratch) {
    const QString path = scratch.filePath(QStringLiteral("group.ini"));
    {
        QSettings settings(path, QSettings::IniFormat);
        settings.beginGroup(group);
        settings.setValue(name_key, place.name);
        settings.setValue(label_key, place.label);
        // The shortest decimals that read back as the same number: as typed
        // ("48.21"), or as the directory has them ("48.13743").
        settings.setValue(latitude_key, QString::number(place.position.latitude, 'g', QLocale::FloatingPointShortest));
        settings.setValue(longitude_key, QString::number(place.position.longitude, 'g', QLocale::FloatingPointShortest));
        settings.setValue(zone_key, QString::fromUtf8(place.zone.id()));
        settings.endGroup();
        settings.sync();
        if (settings.status() != QSettings::NoError) return std::nullopt;
    }
    QString reason;
    return file_bytes(path, &reason);
}

// How a text reads: its place, and whether QSettings reads it without error.
struct Reading {
    bool readable = false;
    std::optional<Place> place;
};
Reading read_text(const QByteArray& bytes, const QTemporaryDir& scratch) {
    // A file of its own each time: QSettings caches what it has read of a
    // path by size and time of change.
    static std::atomic<int> serial{0};
    const QString path = scratch.filePath(QStringLiteral("read-%1.ini").arg(serial++));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) return {};
    file.close();
    Reading reading;
    reading.readable = QSettings(path, QSettings::IniFormat).status() == QSettings::NoError;
    reading.place = PlaceSettings(path).load();
    return reading;
}

// Every line of an unreadable text as a comment, so that nothing of it is
// lost and QSettings reads the rest.
QByteArray as_comments(const QByteArray& bytes) {
    QByteArray out;
    for (QByteArray line : bytes.split('\n')) {
        line.replace('\r', "\n; ");
        out += "; " + line + '\n';
    }
    return out;
}

// Writes bytes to path at once through the one file writer: the old file
// stays whole until the new one is complete, and where that cannot be (a
// read-only folder) nothing is written.  An empty text when it was written
// as given, else the reason.
QString write_atomically(const QString& path, const QByteArray& bytes) {
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return QStringLiteral("der Ordner „%1“ lässt sich nicht anlegen").arg(native(QFileInfo(path).absolutePath()));
    if (const std::optional<QString> why = file_write_failure(path, bytes_content(bytes))) {
        QString reason = *why;
        if (reason.endsWith(QLatin1Char('.'))) reason.chop(1);  // it stands in parentheses
        return reason;
    }
    QString reason;
    if (file_bytes(path, &reason) != bytes) return QStringLiteral("die Datei enthält danach nicht das Geschriebene");
    return {};
}

}  // namespace

std::optional<QString> PlaceSettings::save(const Place& place) const {
    const auto failed = [&](const QString& why) {
        return QStringLiteral("Der Ort „%1“ konnte nicht in „%2“ gespeichert werden (%3); "
                              "er gilt nur, bis Quendar beendet wird.")
            .arg(place.name, native(file_path_), why);
    };
    QString reason;
    const std::optional<QByteArray> old = file_bytes(file_path_, &reason);
    if (!old) return failed(reason);
    const QTemporaryDir scratch;
    if (!scratch.isValid()) return failed(QStringLiteral("kein Ordner für Zwischendateien: ") + scratch.errorString());
    const std::optional<QByteArray> place_text = place_group(place, scratch);
    if (!place_text) return failed(QStringLiteral("QSettings schreibt die Gruppe nicht"));

    // What the file should hold: the place in its group, and everything else
    // as it was, comments and other groups included.  A file that QSettings
    // cannot read keeps its lines as comments under the place.
    Place expected = place;
    expected.origin = Place::Origin::Picked;
    if (expected.label.isEmpty()) expected.label = expected.name;
    bool had_group = false;
    const QByteArray rest = without_place(*old, &had_group, true);
    const auto spliced = [&] {
        if (!had_group) {
            QByteArray text = rest;
            if (!text.isEmpty() && !text.endsWith('\n')) text += '\n';
            if (!text.isEmpty() && !text.endsWith("\n\n")) text += '\n';
            return text + *place_text;
        }
        // The keys go right under the first [Place] header, or a new one
        // where none is left.
        bool placed = false;
        QByteArray text;
        for (const QByteArray& line : lines_of(rest)) {
            text += line;
            if (!placed && group_of(line) == QByteArray("Place")) {
                if (!line.endsWith('\n')) text += '\n';
                text += place_text->mid(place_text->indexOf('\n') + 1);
                placed = true;
            }
        }
        if (!placed) {
            if (!text.isEmpty() && !text.endsWith('\n')) text += '\n';
            text += *place_text;
        }
        return text;
    };
    QByteArray bytes = spliced();
    if (read_text(bytes, scratch).place != expected) {
        bytes = *place_text;
        if (!old->isEmpty())
            bytes += "\n; Zeilen, die Quendar nicht lesen konnte, als Kommentar erhalten:\n" + as_comments(*old);
        if (read_text(bytes, scratch).place != expected)
            return failed(QStringLiteral("er liest sich nicht so zurück, wie er geschrieben würde"));
    }
    if (const QString why = write_atomically(file_path_, bytes); !why.isEmpty()) return failed(why);
    return std::nullopt;
}

std::optional<QString> PlaceSettings::remove() const {
    const auto failed = [&](const QString& why) {
        return QStringLiteral("Der gespeicherte Ort in „%1“ konnte nicht gelöscht werden (%2); "
                              "beim nächsten Start gilt er wieder.")
            .arg(native(file_path_), why);
    };
    QString reason;
    const std::optional<QByteArray> old = file_bytes(file_path_, &reason);
    if (!old) return failed(reason);
    if (QFileInfo(file_path_).isDir()) return failed(QStringLiteral("ein Ordner"));
    if (!QFileInfo::exists(file_path_)) return std::nullopt;
    bool had_group = false;
    const QByteArray rest = without_place(*old, &had_group, false);
    if (!had_group) return std::nullopt;  // nothing of a place to remove
    // Nothing else in the file: the file goes, as it came.
    if (rest.trimmed().isEmpty()) {
        QFile file(file_path_);
        if (!file.remove()) return failed(file.errorString());
        return std::nullopt;
    }
    const QTemporaryDir scratch;
    if (!scratch.isValid()) return failed(scratch.errorString());
    if (read_text(rest, scratch).place) return failed(QStringLiteral("die Datei nennt den Ort auch anderswo"));
    if (const QString why = write_atomically(file_path_, rest); !why.isEmpty()) return failed(why);
    return std::nullopt;
}

}  // namespace quendar
