// A body falls onto the yard and lands in a burst of leaves, twice, from two
// cameras: sub-scene 2 of the killing.
#pragma once

#include <array>
#include <cstdint>

#include "common/tve_scenes.h"

class tscene_killfall : public tve_genericscene {
public:
    void draw(int32_t t) override;
    void load() override;
};

inline constexpr int32_t killfall_kinds = 5;
inline constexpr int32_t killfall_kind_leaves = 701;
using TKillfallTable = std::array<std::array<float, killfall_kind_leaves>, killfall_kinds>;  // [kind - 1][leaf]
// Written by the load only: per burst leaf its direction (degrees), the arc's
// height, the reach and the span of progress over which it flies.
extern TKillfallTable killfall_leaf_angle;
extern TKillfallTable killfall_leaf_lift;
extern TKillfallTable killfall_leaf_distance;
extern TKillfallTable killfall_leaf_life;
// Every draw of the load, in its order, on the CPU only: the leaf tables.
void killfall_load_draws();
