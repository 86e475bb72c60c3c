#include "place/placesettings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStringList>
#include <QVariant>

#include <cmath>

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

}  // namespace

PlaceSettings::PlaceSettings()
    : file_path_(QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("quendar"),
                           QStringLiteral("quendar"))
                     .fileName()) {}

PlaceSettings::PlaceSettings(QString file_path) : file_path_(std::move(file_path)) {}

std::optional<Place> PlaceSettings::load() const {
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

std::optional<QString> PlaceSettings::save(const Place& place) const {
    const QString failed = QStringLiteral("Der Ort „%1“ konnte nicht in „%2“ gespeichert werden; "
                                          "er gilt nur, bis Quendar beendet wird.")
                               .arg(place.name, native(file_path_));
    {
        // A file that QSettings cannot read would be merged into, not
        // replaced: the user's new pick takes its place.
        const QSettings existing(file_path_, QSettings::IniFormat);
        if (existing.status() != QSettings::NoError && QFileInfo(file_path_).isFile() &&
            !QFile::remove(file_path_))
            return failed;
    }
    QSettings settings(file_path_, QSettings::IniFormat);
    settings.clear();
    settings.beginGroup(group);
    settings.setValue(name_key, place.name);
    settings.setValue(label_key, place.label);
    settings.setValue(latitude_key, QString::number(place.position.latitude, 'g', 17));
    settings.setValue(longitude_key, QString::number(place.position.longitude, 'g', 17));
    settings.setValue(zone_key, QString::fromUtf8(place.zone.id()));
    settings.endGroup();
    settings.sync();
    if (settings.status() != QSettings::NoError || !QFileInfo(file_path_).isFile()) return failed;
    return std::nullopt;
}

std::optional<QString> PlaceSettings::remove() const {
    QFile file(file_path_);
    if (!file.exists() || file.remove()) return std::nullopt;
    return QStringLiteral("Der gespeicherte Ort in „%1“ konnte nicht gelöscht werden (%2); "
                          "beim nächsten Start gilt er wieder.")
        .arg(native(file_path_), file.errorString());
}

}  // namespace quendar
