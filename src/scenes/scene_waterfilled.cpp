// The waterfilled scene: the yard half blurred behind an additive ball of
// light planes; the container lays the letterbox and glow over it.
#include "scenes/scene_waterfilled.h"

#include "engine/tve_camera.h"
#include "engine/tve_globals.h"
#include "scenes/scene_blocks.h"
#include "scenes/scene_overlays.h"
#include "scenes/scene_yardflight.h"

namespace {
TCameraPath waterfilled_path;
uint32_t waterfilled_ball_list = 0;
// Draws whose values nothing uses; made so that every later load's tables stay the same.
constexpr int32_t waterfilled_unused_draws = 9 * 5 * 1501;
}

std::vector<float> waterfilled_load_draws() {
    std::vector<float> ball_turns = scene_plane_ball_turns(5);
    for (int32_t i = 0; i < waterfilled_unused_draws; ++i) globals_random();
    return ball_turns;
}

void tscene_waterfilled::load() {
    camera_path_load(waterfilled_path, "data\\waterfilled.camera");
    waterfilled_ball_list = scene_plane_ball_list_build(waterfilled_load_draws());
}

void tscene_waterfilled::draw(int32_t t) {
    yardflight_begin(*this, waterfilled_path, 0.9L, t);
    scene_mid_blur(0.5f);
    scene_band_begin();
    // Drawn in the colour (1, 1, 1, 0.5) that the blur leaves.
    scene_plane_ball_list_draw(waterfilled_ball_list, 0, 1100, 0, 260);
    scene_band_end();
    scene_brightness_quad(0.8f);
}
