// The glyph sphere with leaves flying out of its centre, the light ball and
// the caption "closer", pulsing eight times. Top-level and twice a sub-scene.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "common/tve_scenes.h"
#include "engine/tve_camera.h"

class tscene_sphere : public tve_genericscene {
public:
    void draw(int32_t t) override;
    void load() override;
};

inline constexpr int32_t sphere_kinds = 5;
inline constexpr int32_t sphere_leaves = 1501;  // per kind, j from 0 to 1500

// One copy for every object of the class; each run of the load overwrites it.
// Row i - 1 holds kind i.
extern TCameraPath sphere_path;
extern uint32_t sphere_ball_list;
extern std::array<std::array<float, sphere_leaves>, sphere_kinds> sphere_leaf_phase;
extern std::array<std::array<TVector3, sphere_leaves>, sphere_kinds> sphere_leaf_dir;

// Every draw of the load, in its order, on the CPU only: the leaf tables
// filled, the ball's turns returned.
std::vector<float> sphere_load_draws();

// The beat clock e and the warped progress p' at progress p.
struct TSphereClock {
    float e, pw;
};
TSphereClock sphere_clock(float p);
// Where the camera path is sampled, the brightness factor and the glow mix.
float sphere_camera_at(const TSphereClock& c);
float sphere_brightness(const TSphereClock& c);
float sphere_glow_mix(const TSphereClock& c);
// The turn of leaf j at warped progress pw, in degrees.
float sphere_leaf_turn(float pw, int32_t j);
