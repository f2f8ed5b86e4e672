// The show's one random sequence, as its start-up seeds it and its loads draw
// from it in slot order, and the meadow layouts that the meadow scenes build
// from it. The camera paths are made clear of what these layouts put where.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "mesh.h"

// The generator of the show: a linear congruential step, and a draw of
// 0 to 0.999999 in steps of 0.000001.
class ShowRandom {
public:
    explicit ShowRandom(uint32_t seed) : seed_(seed) {}
    double next();
    void skip(int64_t draws);
    uint32_t seed() const { return seed_; }

private:
    uint32_t seed_;
};

inline constexpr uint32_t show_seed = 0x34873137;
// The film-grain offsets drawn by the shared media before any scene loads.
inline constexpr int64_t shared_media_draws = 1000 * 2;

// How many values each filled scene-table slot's load draws, in slot order.
struct SlotDraws {
    int32_t slot;
    int64_t draws;
};
const std::vector<SlotDraws>& slot_draws();
// The seed as the load of `slot` begins.
uint32_t seed_before_slot(int32_t slot);

// A meadow as a meadow scene builds it: tuft positions and height scales,
// tree positions (GL axes; trees stand on y = 0 before their own moves).
struct MeadowLayout {
    std::array<Vec3, 4501> tufts;
    std::array<float, 4501> tuft_height;  // the tuft's scale along y
    std::array<float, 4501> tuft_turn;    // degrees about y
    std::array<Vec3, 16> trees;
};
// Tufts, then (unless the scene builds the grass half only) trees, then the
// grass list's height and turn draws.
MeadowLayout meadow_layout(uint32_t seed, bool with_trees);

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

// The meadows of the scenes that fly a camera over one.
MeadowLayout season_meadow();
MeadowLayout grass_meadow();
MeadowLayout baken_meadow();
MeadowLayout atom_meadow();
MeadowLayout greet_meadow();  // the grass half only
