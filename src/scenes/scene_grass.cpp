// The grass scene: a flight over its own meadow in the set-white look, so the
// colour left by the previous frame does not reach it.
#include "scenes/scene_grass.h"

#include <GL/gl.h>

#include "engine/tve_camera.h"
#include "engine/tve_globals.h"
#include "scenes/scene_meadow.h"
#include "scenes/scene_overlays.h"

TMeadow grass_meadow;

namespace {
TCameraPath grass_path;
}

void grass_load_draws() { scene_meadow_layout(grass_meadow); }

void tscene_grass::load() {
    grass_load_draws();
    scene_meadow_build_lists(grass_meadow);
    camera_path_load(grass_path, "data\\grass.camera");
}

void tscene_grass::draw(int32_t t) {
    // The scene clears although it runs inside a container.
    const float p = scene_progress(*this, t);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    scene_band_begin();
    camera_path_sample(global_camera, grass_path, static_cast<float>(0.88L * p));
    camera_apply(global_camera);
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    scene_meadow_fog(500);
    scene_meadow_draw(grass_meadow, MeadowVariant::colour_set_white);
    scene_band_end();
}
