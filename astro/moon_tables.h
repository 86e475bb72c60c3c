// Coefficient tables of the nutation and of the Moon's position (Meeus,
// Astronomical Algorithms, tables 22.A, 47.A and 47.B), generated from
// astro/data by tools/gen_tables.py.
#pragma once

#include <cstdint>

namespace quendar {

struct NutationRow {
    std::int8_t D, M, Mprime, F, Omega;
    std::int32_t psi_sin, psi_rate;  // 0.0001", 0.00001" per century
    std::int32_t eps_cos, eps_rate;  // 0.0001", 0.00001" per century
};

struct MoonLRRow {
    std::int8_t D, M, Mprime, F;
    std::int32_t longitude;  // coefficient of the sine, 0.000001 deg
    std::int32_t distance;   // coefficient of the cosine, 0.001 km
};

struct MoonBRow {
    std::int8_t D, M, Mprime, F;
    std::int32_t latitude;  // coefficient of the sine, 0.000001 deg
};

extern const NutationRow nutation_table[31];
extern const MoonLRRow moon_lr_table[60];
extern const MoonBRow moon_b_table[60];

}  // namespace quendar
