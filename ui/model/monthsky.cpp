#include "model/monthsky.h"

#include <algorithm>
#include <cmath>

#include "moon.h"
#include "riseset.h"

namespace quendar {

SkyFunctions library_sky_functions() {
    SkyFunctions sky;
    sky.lunar = [](TDateTime from, TDateTime to) { return lunar_eclipses(from, to); };
    sky.solar = [](TDateTime from, TDateTime to) { return solar_eclipses(from, to); };
    sky.solar_at = [](const GeoPlace& place, TDateTime from, TDateTime to) {
        return solar_eclipses_at(place, from, to);
    };
    sky.apsides = [](TDateTime from, TDateTime to) { return lunar_apsides(from, to); };
    sky.horizon = [](const GeoPlace& place, TDateTime from, TDateTime to) {
        return moon_rises_and_sets(place, from, to);
    };
    sky.moon_altitude = [](const GeoPlace& place, TDateTime tt) { return moon_upper_limb_altitude(place, tt); };
    sky.moon_distance = [](TDateTime tt) {
        SkyPosition moon{};
        moon_position(moon, tt);
        return moon.distance;
    };
    sky.sun = [](const GeoPlace& place, TDateTime from, TDateTime to) { return sun_events(place, from, to); };
    sky.moon_horizontal = [](const GeoPlace& place, TDateTime tt) { return moon_horizontal(place, tt); };
    sky.sun_horizontal = [](const GeoPlace& place, TDateTime tt) { return sun_horizontal(place, tt); };
    sky.track = [](const GeoPlace& place, TDateTime from, TDateTime to, int count) {
        return sky_track(place, from, to, count);
    };
    sky.transits = [](const GeoPlace& place, TDateTime from, TDateTime to) {
        return moon_transits(place, from, to);
    };
    sky.bright_limb = [](const GeoPlace& place, TDateTime tt) { return moon_bright_limb_zenith_angle(place, tt); };
    sky.sign_entries = [](TDateTime from, TDateTime to) { return moon_sign_entries(from, to); };
    sky.declination_turns = [](TDateTime from, TDateTime to) { return moon_declination_turns(from, to); };
    sky.constellation = [](TDateTime tt) { return moon_constellation(tt); };
    return sky;
}

QDateTime clock_minute(TDateTime tt, const QTimeZone& zone) {
    return nearest_minute(civil_time(TtInstant{tt}, zone));
}

namespace {

bool in_month(QDate day, int year, int month) { return day.year() == year && day.month() == month; }

LunarEclipseSight lunar_sight(const LunarEclipse& eclipse, const GeoPlace& place, const QTimeZone& zone,
                              const SkyFunctions& sky) {
    LunarEclipseSight sight;
    sight.up_at_begin = sky.moon_altitude(place, eclipse.penumbral_begin) > 0;
    for (const HorizonEvent& event : sky.horizon(place, eclipse.penumbral_begin, eclipse.penumbral_end))
        sight.crossings.push_back(LocalHorizonEvent{event.crossing, clock_minute(event.instant, zone)});
    return sight;
}

}  // namespace

MonthSky month_sky(int year, int month, const QTimeZone& zone, const std::optional<GeoPlace>& place,
                   const std::vector<LocalPhase>& phases, const SkyFunctions& sky) {
    // A day's margin on each side, as for the phases: the local day of the
    // rounded instant decides.
    const TtSpan span = month_span(year, month, zone);
    const TDateTime from = clamped_to_range(span.from.days - 1.0);
    const TDateTime to = clamped_to_range(span.to.days + 1.0);
    MonthSky shown;

    const auto asked = [&](const auto& search, auto... arguments) {
        return search ? search(arguments...) : decltype(search(arguments...)){};
    };
    for (const LunarEclipse& eclipse : asked(sky.lunar, from, to)) {
        const QDate day = clock_minute(eclipse.greatest, zone).date();
        if (!in_month(day, year, month)) continue;
        LocalLunarEclipse local{eclipse, day, std::nullopt};
        if (place) local.sight = lunar_sight(eclipse, *place, zone, sky);
        shown.lunar.push_back(std::move(local));
    }

    // The place's maximum lies within hours of the Earth's greatest eclipse
    // (the shadow crosses the Earth in about five); new moons are a month
    // apart.  Half a day more on each side finds the place's own eclipse of
    // every greatest eclipse in the span.
    std::vector<LocalSolarEclipse> here;
    if (place) here = asked(sky.solar_at, *place, clamped_to_range(from - 0.5), clamped_to_range(to + 0.5));
    for (const LocalSolarEclipse& eclipse : here) {
        const QDate day = clock_minute(eclipse.greatest, zone).date();
        if (!in_month(day, year, month)) continue;
        LocalSolarEclipseAt local{eclipse, day, std::nullopt, std::nullopt};
        // Where the Sun rises or sets during it, when.
        for (const SunEvent& event : asked(sky.sun, *place, eclipse.begin, eclipse.end)) {
            if (event.crossing == SunCrossing::Rise && !local.sunrise) local.sunrise = event.instant;
            if (event.crossing == SunCrossing::Set) local.sunset = event.instant;
        }
        shown.solar_here.push_back(local);
    }
    for (const SolarEclipse& eclipse : asked(sky.solar, from, to)) {
        const QDate day = clock_minute(eclipse.greatest, zone).date();
        const bool seen_here = std::any_of(here.begin(), here.end(), [&](const LocalSolarEclipse& local) {
            return std::fabs(local.greatest - eclipse.greatest) < 0.5;
        });
        if (in_month(day, year, month) && !seen_here) shown.solar_elsewhere.push_back({eclipse, day});
    }

    for (const LunarApsis& apsis : asked(sky.apsides, from, to)) {
        const QDateTime local = clock_minute(apsis.instant, zone);
        if (in_month(local.date(), year, month))
            shown.apsides.push_back({apsis.kind, apsis.instant, local, apsis.distance_km});
    }

    for (const LocalPhase& phase : phases) {
        if (phase.quarter != Quarter::FullMoon) continue;
        const TDateTime tt = to_tt(ut_instant(phase.local)).days;
        shown.full_moons.push_back({phase.local.date(), sky.moon_distance(clamped_to_range(tt))});
    }
    return shown;
}

}  // namespace quendar
