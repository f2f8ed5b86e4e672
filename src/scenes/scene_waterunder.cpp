// The pond from below. The leaves and shadows come before the surface, which
// only adds light, so nothing behind it is darkened.
#include "scenes/scene_waterunder.h"

#include <GL/gl.h>

#include "engine/tve_camera.h"
#include "engine/tve_geox.h"
#include "engine/tve_globals.h"
#include "engine/tve_textures.h"
#include "scenes/globaldata.h"
#include "scenes/scene_water.h"
#include "scenes/scene_overlays.h"

namespace {
TCameraPath waterunder_path;
}

void tscene_waterunder::load() { water_load(waterunder_path, "data\\waterunder.camera"); }

void tscene_waterunder::draw(int32_t t) {
    const float p = scene_progress(*this, t);
    const TWaterWave wave{0.42L, static_cast<float>(p / 2.5L)};
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    scene_band_begin();
    camera_path_sample(global_camera, waterunder_path, wave.wave_time);
    camera_apply(global_camera);
    glEnable(GL_DEPTH_TEST);

    texture_bind(texture_table, "flatsky");
    glPushMatrix();
        glTranslatef(0, 30, 0);
        glScalef(45, 0, 45);  // flattened to a plane: the y scale is 0
        geox_draw_textured(mesh_plane);
    glPopMatrix();

    water_leaves(wave, 0.11f);
    water_leaf_shadows(wave, false);
    water_surface_heights(wave);
    water_surface_draw(GL_ONE, 0.75f);
    water_surface_normals();
    // Never set back: every later frame of the show runs with it.
    glDepthFunc(GL_LEQUAL);
    water_reflection(0.15f);
    scene_band_end();
}
