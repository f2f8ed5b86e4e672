// The cup scene: its camera path played over the first 90 % of its keys.
#include "scenes/scene_cup.h"

#include "engine/tve_camera.h"
#include "scenes/scene_yardflight.h"

namespace {
TCameraPath cup_path;
}

void tscene_cup::load() { camera_path_load(cup_path, "data\\cup.camera"); }

void tscene_cup::draw(int32_t t) { yardflight_cups_draw(*this, cup_path, 0.9L, t); }
