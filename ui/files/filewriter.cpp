#include "files/filewriter.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

namespace quendar {

namespace {

QString native(const QString& path) { return QDir::toNativeSeparators(path); }

}  // namespace

FileContent bytes_content(const QByteArray& data) {
    return [data](QIODevice& device) { return device.write(data) == data.size(); };
}

std::optional<QString> file_write_failure(const QString& path, const FileContent& content) {
    const QFileInfo target(path);
    const QString folder = native(target.absolutePath());
    if (target.isDir()) return QStringLiteral("Es gibt dort einen Ordner dieses Namens.");
    const QFileInfo parent(target.absolutePath());
    if (!parent.exists()) return QStringLiteral("Den Ordner „%1“ gibt es nicht.").arg(folder);
    if (!parent.isDir()) return QStringLiteral("„%1“ ist kein Ordner.").arg(folder);

    QSaveFile file(path);
    // Never write into the old file in place: a failure would leave it cut
    // off.  QSaveFile would otherwise do so where the folder is read-only.
    file.setDirectWriteFallback(false);
    // Unbuffered, so that a short write (a full disk, a file-size limit) shows
    // in write's count: through Qt's buffer it can pass unnoticed and leave
    // a cut-off file behind a successful commit.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        if (!parent.isWritable())
            return QStringLiteral("Im Ordner „%1“ fehlt die Berechtigung zum Schreiben.").arg(folder);
        return QStringLiteral("Die Datei lässt sich nicht anlegen (%1).").arg(file.errorString());
    }
    if (!content(file) || !file.commit()) {
        const QString detail =
            file.error() == QFileDevice::NoError ? QString() : QStringLiteral(" (%1)").arg(file.errorString());
        file.cancelWriting();
        return QStringLiteral("Beim Schreiben ist ein Fehler aufgetreten%1. Ist der Datenträger voll?").arg(detail);
    }
    return std::nullopt;
}

std::optional<QString> write_file_atomically(const QString& path, const FileContent& content) {
    const std::optional<QString> reason = file_write_failure(path, content);
    if (!reason) return std::nullopt;
    return QStringLiteral("Die Datei „%1“ konnte nicht geschrieben werden: ").arg(native(path)) + *reason;
}

std::optional<QString> write_file_atomically(const QString& path, const QByteArray& data) {
    return write_file_atomically(path, bytes_content(data));
}

}  // namespace quendar
