// The sky of the picked day at the place, for the view "Am Himmel": from
// 12:00 of the day to 12:00 of the next on the place's clock (23 or 25 hours
// on a day the clock changes), the Moon's and the Sun's apparent altitude
// minute by minute, the Moon's rises, sets and upper culmination with their
// directions, the Sun's rise, set and twilights, the dark hours without the
// Moon, and the Moon's lit fraction, apparent diameter, sign, constellation
// and course in declination, with the German sentences that tell them.
//
// Everything comes from the injected sky functions (monthsky.h), so that a
// test can give a fake sky.  The instants are TT (the astronomy's), the
// times shown the place's clock through civiltime.  A day costs about as
// much as ten of the sheet's Moon ages (one track of the day, the events and
// a handful of exact positions): about 2 ms, computed on the GUI thread when
// the day is picked.
#pragma once

#include <QDate>
#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimeZone>

#include <optional>
#include <vector>

#include "model/monthsky.h"
#include "place/place.h"
#include "sky.h"

namespace quendar {

class MonthModel;

// Mean radius of the Moon (IAU), km: its apparent diameter from its distance.
inline constexpr long double moon_radius_km = 1737.4L;

// The Sun's altitude bands of the sky's background, from the Sun's true
// altitude of its centre: day above -50' (the almanac's sunrise and sunset),
// then civil, nautical and astronomical twilight down to -6, -12 and -18
// degrees, night below.
enum class SkyBand { Day = 0, Civil = 1, Nautical = 2, Astronomical = 3, Night = 4 };
SkyBand sky_band(long double sun_true_altitude);

// One minute of the day's sky.
struct SkySample {
    TDateTime tt;
    // Apparent (with refraction), degrees; below -2 degrees, where the
    // standard refraction stops, it tapers off to none at -4.
    long double moon_altitude;
    long double moon_azimuth;   // from north through east
    long double sun_altitude;   // apparent, degrees
    long double sun_true_altitude;
};

// A moonrise, moonset or upper culmination in the window.
struct MoonMark {
    enum class Kind { Rise, Set, Culmination };
    Kind kind;
    TDateTime tt;
    long double altitude;  // apparent altitude of the centre there
    long double azimuth;
};

// A span of the window, in TT.
struct SkySpan {
    TDateTime from, to;
};

struct DaySky {
    QDate date;                 // the picked day
    QString place_name;
    QTimeZone zone;
    GeoPlace place{};
    QDateTime start, end;       // 12:00 of the day and of the next, on the clock
    TDateTime from_tt = 0, to_tt = 0;
    bool timed = true;          // times to the minute (before first_untimed_year)
    std::vector<SkySample> samples;     // one a minute, from_tt to to_tt both included
    std::vector<MoonMark> moon;         // rises, sets and upper culminations, in time order
    std::vector<SunEvent> sun;          // in time order
    std::vector<SkySpan> dark;          // Sun below -18 degrees and the Moon below the horizon
    bool night = false;                 // the Sun below -18 degrees some of the time
    bool moon_up_at_start = false;      // the Moon's upper limb over the horizon at 12:00
    int picture = 0;                    // the day's picture (the sheet's)
    bool waxing = true;                 // the day's Moon, by its age at noon
    long double lit_fraction = 0;       // at fact_tt, topocentric, 0..1
    long double diameter_arcmin = 0;    // at fact_tt
    TDateTime fact_tt = 0;              // the culmination, else the window's middle
    int sign = -1;                      // 0 Aries .. 11 Pisces at the window's middle
    std::optional<TDateTime> sign_since;
    std::vector<SignEntry> later_signs;  // entries after the middle, in the window
    QString constellation;              // German name
    std::optional<bool> rising;         // the declination grows ("aufsteigend")
    std::optional<TDateTime> turn;      // the next turn of the declination

    // The clock time of an instant, rounded to the minute.
    QDateTime local(TDateTime tt) const { return clock_minute(tt, zone); }
    // The sample nearest to tt (clamped to the window).
    const SkySample& sample_at(TDateTime tt) const;
};

// The day's sky: date's window on zone's clock seen from place.  picture and
// age are the sheet's for the day (for the turn of the picture).  Throws what
// the sky functions throw.
DaySky compute_day_sky(QDate date, const Place& place, const SkyFunctions& sky, int picture, long double age);

// The Moon's lit fraction from its and the Sun's places seen from the place
// (Meeus 48.2 and 48.3): k = (1 + cos i) / 2.
long double lit_fraction(const HorizontalPosition& moon, const HorizontalPosition& sun);

// German names: "Widder" .. "Fische" (0..11); the German name of an IAU
// abbreviation ("Tau" gives "Stier"), the abbreviation itself for one not
// known.
QString sign_name(int sign);
QString constellation_name(const std::string& abbreviation);

// The facts as lines of text, each one or more sentences, as shown beside
// the plot:
//   "Mondaufgang 16:03 (NO, 47°) · Monduntergang 09:08 (NW, 311°)"
//   "Höchster Stand 01:06, 62° hoch (S, 180°)"
//   "zu 100 % beleuchtet · scheinbarer Durchmesser 33,5′"
//   "Sonnenuntergang 16:02 · bürgerliche Dämmerung bis 16:44 · …"
//   "Dunkel ohne Mond 18:05 bis 21:40" (or "kein Dunkel ohne Mond", "keine astronomische Nacht")
//   "Mond im Zeichen Stier (seit 14:32) · im Sternbild Widder · aufsteigend bis 9. März"
QStringList day_sky_lines(const DaySky& sky);
// The dark hours' line alone.
QString dark_line(const DaySky& sky);
// The sign, constellation and course line alone.
QString sign_line(const DaySky& sky);

// How far to turn the day's picture so that its lit side faces where
// moon_bright_limb_zenith_angle says, with the zenith up: degrees clockwise
// on the screen, [0, 360).  The pictures show the Moon north up, lit on the
// right while waxing (its bright limb at position angle 270, from north
// through east, which is counter-clockwise on the screen) and on the left
// while waning (90); the zenith angle counts the same way from the zenith, so
// the picture turns counter-clockwise by zenith_angle - 270 (or - 90).
long double picture_turn(bool waxing, long double zenith_angle);

// A cursor's line: "01:06 MEZ · Mond 62° hoch, S, 180° · Sonne −61°", or
// "Mond 27° unter dem Horizont"; the hour alone from first_untimed_year on.
QString cursor_line(const DaySky& sky, const SkySample& sample);

// The plot as a table for screen readers: a row every hour from 12:00
// (every 60 minutes of the samples), with its columns' headings "Uhrzeit",
// "Höhe des Mondes", "Richtung des Mondes", "Höhe der Sonne".
int hourly_row_count(const DaySky& sky);
QStringList hourly_headings();
// Row `row`: "13:00", "35°", "O, 95°", "−8°" (the time as "gegen 13 Uhr"
// from first_untimed_year on).
QStringList hourly_row(const DaySky& sky, int row);

// The day's sky of the picked day, following the month model: computed when
// asked for while active (the view is open), at most once per day and inputs.
class DaySkyModel : public QObject {
    Q_OBJECT
public:
    explicit DaySkyModel(MonthModel* month, QObject* parent = nullptr);

    // Computes only while active; becoming active computes the day anew.
    void set_active(bool active);
    bool active() const { return active_; }

    MonthModel* month() const { return month_; }
    // The day's sky; null without a place, while inactive or after a failure.
    const DaySky* sky() const { return sky_ ? &*sky_ : nullptr; }
    // Without a place: the view offers to choose one.
    bool has_place() const;
    // The bright limb's angle from the zenith at tt (moon_bright_limb_zenith_angle
    // of the month model's sky); nullopt without a day's sky.  Throws what the
    // sky function throws.
    std::optional<long double> bright_limb_at(TDateTime tt) const;
    // The failure's German message, empty when none.
    const QString& error() const { return error_; }

signals:
    // Another day, another place or another sky: the view reads anew.
    void changed();

private:
    void recompute();

    MonthModel* month_;
    bool active_ = false;
    std::optional<DaySky> sky_;
    QString error_;
};

}  // namespace quendar
