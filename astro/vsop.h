// The heliocentric position of the Earth from the complete VSOP87D series
// (Bretagnon & Francou 1988: heliocentric spherical coordinates, dynamical
// ecliptic and equinox of date), reduced to the FK5 frame (Meeus, Astronomical
// Algorithms, ch. 32).
//
// TVSOP and TVSOPEarth belong to the compatibility layer
// (docs/compatibility.md), hence their classic T names.
#pragma once

#include <cstdint>

#include "datetime.h"

namespace quendar {

// One term A cos(B + C tau) of a VSOP87 series.  A is the published amplitude
// times 1e8 (1e-8 rad for L and B, 1e-8 au for R), B is in radians, C in
// radians per Julian millennium.  The all-zero term ends a series.
struct SeriesTerm {
    long double amplitude;
    long double phase;
    long double frequency;
};

// A body whose motion is given by VSOP87 series.  A descendant serves its
// tables through the three term accessors; the base sums them and reduces the
// result to FK5.
class TVSOP {
public:
    // The instant for which the series are evaluated.
    TDateTime instant = 0;

    virtual ~TVSOP() = default;

    // Term `index` of the series of power `power` of tau, or the all-zero term
    // when index or power is out of range (negative ones included).
    virtual SeriesTerm longitude_term(std::int32_t index, std::int32_t power) const = 0;
    virtual SeriesTerm latitude_term(std::int32_t index, std::int32_t power) const = 0;
    virtual SeriesTerm radius_term(std::int32_t index, std::int32_t power) const = 0;

    // A body together with one of its term accessors.  The accessor is called
    // as a virtual function of the body, not through a pointer to member, so
    // that the compiler can devirtualize and inline it where it knows the
    // body's class (as in planet_heliocentric).
    struct TermAccessor {
        enum class Coordinate { longitude, latitude, radius };
        const TVSOP& body;
        Coordinate coordinate;
        SeriesTerm operator()(std::int32_t index, std::int32_t power) const {
            switch (coordinate) {
                case Coordinate::longitude: return body.longitude_term(index, power);
                case Coordinate::latitude: return body.latitude_term(index, power);
                default: return body.radius_term(index, power);
            }
        }
    };

    void set_instant(TDateTime t);
    // tau: Julian millennia from J2000.0 (2000-01-01 12:00) to `instant`.
    long double millennia_since_j2000() const;
    // sum over p of tau^p S_p, each S_p summed until its all-zero term; 1e-8
    // times the sum, in radians or astronomical units.
    long double sum_series(const TermAccessor& accessor) const;
    long double heliocentric_longitude() const;  // radians, not reduced
    long double heliocentric_latitude() const;   // radians
    long double radius_vector() const;           // astronomical units
    // Corrects L and B (radians, equinox of date) in place from the dynamical
    // frame of VSOP87 to FK5 (Meeus 32.3).
    void reduce_to_fk5(long double& L, long double& B) const;
};

// The Earth: VSOP87D series L0-L5, B0-B4, R0-R5 (2,425 terms).
class TVSOPEarth final : public TVSOP {
public:
    SeriesTerm longitude_term(std::int32_t index, std::int32_t power) const override;
    SeriesTerm latitude_term(std::int32_t index, std::int32_t power) const override;
    SeriesTerm radius_term(std::int32_t index, std::int32_t power) const override;
};

// Heliocentric longitude L (degrees, [0, 360]), latitude B (degrees) and
// radius vector R (au) of a VSOP87 body at t, referred to FK5 and the
// equinox of date.  No time scale conversion: t is taken as given.
template <class Body>
void planet_heliocentric(TDateTime t, long double& L, long double& B, long double& R);

// planet_heliocentric for the Earth.
void earth_heliocentric(TDateTime t, long double& L, long double& B, long double& R);

// The VSOP87D Earth tables, as generated from the published series.
struct SeriesTable {
    const SeriesTerm* terms;
    std::int32_t count;
};
extern const SeriesTable vsop87d_earth_L[6];
extern const SeriesTable vsop87d_earth_B[5];
extern const SeriesTable vsop87d_earth_R[6];

}  // namespace quendar

#include "vsop_impl.h"
