// The spiral stair on white: 2501 leaves drifting down through it and an
// additive ball of light above. A sub-scene of the meat container.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "common/tve_scenes.h"
#include "engine/tve_camera.h"

inline constexpr int32_t stair_leaf_count = 2501;
inline constexpr int32_t stair_ball_planes = 36;

// Filled by the load, read by the draw (and by the tests).
extern TCameraPath stair_path;
extern uint32_t stair_ball_list;
extern std::array<TVector3, stair_leaf_count> stair_leaf_pos;  // y stays 0
extern std::array<float, stair_leaf_count> stair_leaf_phase;
// Every draw of the load, in its order, on the CPU only: the leaf tables
// filled, the ball's turns returned.
std::vector<float> stair_load_draws();

class tscene_stair : public tve_genericscene {
public:
    void draw(int32_t t) override;
    void load() override;
};
