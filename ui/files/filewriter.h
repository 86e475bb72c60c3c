// The one way Quendar writes a file: through a temporary file in the same
// folder that replaces the target only once it is complete (QSaveFile), so
// that a file is written whole or not at all.  The rule holds without
// exception: where the folder does not let a temporary file be made (a
// read-only folder with a writable file in it), nothing is written, the old
// file stays as it was, and the reason is returned; the file is never
// written in place.  The export, the setting and the printed PDF use it.
#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QString>

#include <functional>
#include <optional>

namespace quendar {

// Writes a file's content into device (a QSaveFile opened for writing,
// unbuffered, so that a short write shows at once); returns false when it
// could not (the device's errorString tells why, if it knows).  A QPdfWriter
// or a QTextStream can be made on the device; the painting must have ended
// when content returns.  An exception from content leaves the old file as
// it was, and no partial file, and goes on to the caller.
using FileContent = std::function<bool(QIODevice& device)>;

// Writes path at once, as above.  nullopt on success; otherwise the reason
// as a German sentence ("Im Ordner „…“ fehlt die Berechtigung zum
// Schreiben."), for a caller that puts it into its own message.
std::optional<QString> file_write_failure(const QString& path, const FileContent& content);

// The same with a message of its own: "Die Datei „…“ konnte nicht
// geschrieben werden: <reason>".
std::optional<QString> write_file_atomically(const QString& path, const FileContent& content);
std::optional<QString> write_file_atomically(const QString& path, const QByteArray& data);

// The content that writes data, checking that all of it was taken.
FileContent bytes_content(const QByteArray& data);

}  // namespace quendar
