// The one setting Quendar keeps: the place the user picked.  An INI file
// read through QSettings, in the standard location
// (~/.config/quendar/quendar.ini), with one group:
//
//   [Place]
//   name=Wien
//   label=Wien, Österreich
//   latitude=48.20849
//   longitude=16.37208
//   zone=Europe/Vienna
//
// The zone is the place's own, for typed coordinates the one the user chose.
// It is written only when the user picks a place, and the group removed when
// they go back to the time zone's place (the file too, when nothing else is
// in it); reading never writes it.  Writing keeps everything else in the
// file as it was, comments and other groups (QSettings would rewrite the
// whole file without them), writes the coordinates in the shortest decimals
// that read back exactly (as typed, or as the directory has them), and
// replaces the file at once (QSaveFile), so that it is never half written.
// Lines that QSettings cannot read, which would make it drop the whole
// file, stay in it as comments.  A file that cannot be read or makes no
// sense gives no place and is left as it is until the user picks again.
#pragma once

#include <QString>

#include <optional>

#include "place/place.h"

namespace quendar {

class PlaceSettings {
public:
    // The standard location ($XDG_CONFIG_HOME/quendar/quendar.ini where that
    // is an absolute path, else ~/.config/quendar/quendar.ini), or file_path
    // (for tests).
    PlaceSettings();
    explicit PlaceSettings(QString file_path);

    const QString& file_path() const { return file_path_; }

    // The picked place (Origin::Picked); nullopt when there is no file, or it
    // cannot be read, or a key is missing or nonsense (a latitude outside
    // ±90°, a longitude outside ±180°, NaN, an empty name, a zone the system
    // does not know).  Only a regular file is read: a FIFO, a device (a link
    // to /dev/zero), a folder or a file without permission to read is left
    // alone, and *problem (if given) says so in German, for the window to
    // report once.
    std::optional<Place> load(QString* problem = nullptr) const;

    // Stores place as the pick, in place of the pick the file held.  nullopt
    // when it was written and reads back as place; otherwise a German
    // message with the reason, for the window to show once (the pick then
    // holds for this session only).
    std::optional<QString> save(const Place& place) const;

    // Removes the pick, for the return to the time zone's place.  nullopt
    // when the file holds no pick any more; otherwise a German message.
    std::optional<QString> remove() const;

private:
    QString file_path_;
};

}  // namespace quendar
