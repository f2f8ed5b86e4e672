// The cuptwo scene: the cups again, its camera path played over the first 80 %.
#include "scenes/scene_cuptwo.h"

#include "engine/tve_camera.h"
#include "scenes/scene_yardflight.h"

namespace {
TCameraPath cuptwo_path;
}

void tscene_cuptwo::load() { camera_path_load(cuptwo_path, "data\\cuptwo.camera"); }

void tscene_cuptwo::draw(int32_t t) { yardflight_cups_draw(*this, cuptwo_path, 0.8L, t); }
