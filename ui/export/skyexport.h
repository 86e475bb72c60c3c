// The eclipses seen at the place and the Moon's perigees and apogees of a
// year as iCalendar events (RFC 5545), beside the principal phases of
// icalexport.h.
//
// An eclipse seen at the place is an event from its first to its last
// contact, in UTC to the minute: a lunar eclipse from the first to the last
// contact with the penumbra, when the Moon is above the horizon for some of
// it (every lunar eclipse, without a place); a solar one from the first to
// the last contact at the place, but from sunrise where the Sun rises during
// it and to sunset where it sets, as its description then says.  Its description gives its phases and what
// the place sees, as the day's tooltip does.  A perigee or apogee is an
// event without an end, like a phase.  From first_untimed_year on they are
// all-day events on their day in the zone, with the kind alone.  The UIDs
// name the kind and the day in UTC, so that a new export of the same events
// updates them in the programs that keep UIDs.
#pragma once

#include <QByteArray>
#include <QString>
#include <QTimeZone>

#include <optional>

#include "model/monthsky.h"

namespace quendar {

// What the export adds beside the phases.
struct SkyExportChoice {
    bool eclipses = true;
    bool apsides = false;

    bool any() const { return eclipses || apsides; }
};

// The place the eclipses are seen from, with its name for the texts.
struct ExportPlace {
    GeoPlace position;
    QString name;
};

// The VEVENTs of year (on zone's clock) that choice asks for, each ending in
// CRLF and folded; stamp is the DTSTAMP value.  Throws what sky throws.
QByteArray sky_year_events(int year, const QTimeZone& zone, const std::optional<ExportPlace>& place,
                           SkyExportChoice choice, const QString& stamp, const SkyFunctions& sky);

}  // namespace quendar
