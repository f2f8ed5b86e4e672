// The show's start-up replayed on the CPU: the seed it starts from and every
// load's draws from the one random sequence, in load order, made by the
// show's own functions. The camera paths are made clear of what these loads
// put where: the meadows and the killfall burst.
#pragma once

#include <cstdint>
#include <vector>

#include "mesh.h"
#include "scenes/scene_meadow.h"

// The filled scene-table slots in load order, and the seed as the load of
// each begins; the last entry is the seed after every load.
struct SlotSeed {
    int32_t slot;
    uint32_t seed;
};
const std::vector<SlotSeed>& seeds_between_loads();

// The meadows the meadow scenes lay out, as their loads leave them.
struct ShowMeadows {
    TMeadow season, grass, baken, atom;
    TMeadow greet;  // the grass half only: no trees
};
const ShowMeadows& show_meadows();

// The leaves the killfall scene bursts out of the landing place: per leaf
// the direction (degrees), the arc's height, the reach and the span of
// progress over which it flies.
struct BurstLeaf {
    float angle, lift, distance, life;
    double sin_angle, cos_angle;
};
std::vector<BurstLeaf> killfall_burst();
// Where a burst leaf is at q after the landing (GL axes).
Vec3 burst_leaf_at(const BurstLeaf& leaf, float q);
