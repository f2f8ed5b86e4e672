// A stream of spinning leaves pouring past the killer group's silhouette:
// sub-scene 3 of the killing.
#pragma once

#include <array>
#include <cstdint>

#include "common/tve_scenes.h"
#include "engine/tve_camera.h"

class tscene_killthroat : public tve_genericscene {
public:
    void draw(int32_t t) override;
    void load() override;
};

// Every draw of the load, in its order, on the CPU only: the leaf tables.
void killthroat_load_draws();

inline constexpr int32_t killthroat_leaves = 6501;

// The stream's leaf positions of the current frame; the draw rewrites them
// first thing, through killthroat_place_leaves.
extern std::array<TVector3, killthroat_leaves> killthroat_leaf_centre;

// Samples the position path once per leaf at progress p into
// killthroat_leaf_centre; global_camera serves as the sampling buffer and
// holds what it held before when this returns.
void killthroat_place_leaves(float p);
