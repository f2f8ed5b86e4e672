// The pond from above. The bottom is drawn first so that it shows through the
// surface; the surface then takes the sky, the shadows and the leaves.
#include "scenes/scene_waterover.h"

#include <GL/gl.h>

#include "engine/tve_camera.h"
#include "engine/tve_globals.h"
#include "scenes/globaldata.h"
#include "scenes/scene_blocks.h"
#include "scenes/scene_water.h"
#include "scenes/scene_overlays.h"

namespace {
TCameraPath waterover_path;
}

void tscene_waterover::load() { water_load(waterover_path, "data\\waterover.camera"); }

void tscene_waterover::draw(int32_t t) {
    const float p = scene_progress(*this, t);
    const TWaterWave wave{0.23L, p / 2};
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    scene_band_begin();
    camera_path_sample(global_camera, waterover_path, static_cast<float>(0.8L * wave.wave_time));
    camera_apply(global_camera);
    glEnable(GL_DEPTH_TEST);

    const float s = 1.0f / 6;
    glPushMatrix();
        glTranslatef(16, -3, -16);
        glScalef(s, s, s);
        scene_draw_mesh_set(meshset_dno, "dno.");
    glPopMatrix();

    water_surface_heights(wave);
    water_surface_draw(GL_ONE_MINUS_SRC_ALPHA, 0.8f);
    water_surface_normals();
    // Never set back: every later frame of the show runs with it.
    glDepthFunc(GL_LEQUAL);
    water_reflection(0.35f);
    water_leaf_shadows(wave, true);
    water_leaves(wave, std::nullopt);
    scene_band_end();
}
