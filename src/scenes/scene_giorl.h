// The girl on the swing under the blue sky dome: her meshes, 11001 falling
// leaves and the burn fading in over the scene.
#pragma once

#include <array>
#include <cstdint>

#include "common/tve_scenes.h"
#include "engine/tve_camera.h"

inline constexpr int32_t giorl_leaf_count = 11001;

// Filled by the load, read by the draw (and by the tests): positions with y
// left 0, and a phase in [0, 1) per leaf.
extern TCameraPath giorl_path;
extern std::array<TVector3, giorl_leaf_count> giorl_leaf_pos;
extern std::array<float, giorl_leaf_count> giorl_leaf_phase;
// Every draw of the load, in its order, on the CPU only: the leaf tables.
void giorl_load_draws();

class tscene_giorl : public tve_genericscene {
public:
    void draw(int32_t t) override;
    void load() override;
};
