// The beacon over its own meadow, with a fountain of leaves that springs from
// its lamp and rains down onto a ring around it.
#pragma once

#include <array>
#include <cstdint>

#include "common/tve_scenes.h"
#include "engine/tve_camera.h"
#include "scenes/scene_meadow.h"

class tscene_baken : public tve_genericscene {
public:
    void draw(int32_t t) override;
    void load() override;
};

// Filled once by the load, read by the draw and the tests.
extern TCameraPath baken_path;
extern TMeadow baken_meadow;
extern std::array<TVector3, 2501> baken_leaf_ring;  // landing point of each leaf, y = 0
extern std::array<float, 2501> baken_leaf_phase;
// Every draw of the load, in its order, on the CPU only: the fountain's
// tables, then the meadow's layout.
void baken_load_draws();
