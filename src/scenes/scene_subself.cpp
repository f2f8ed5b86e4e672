// The subself scene: the killself figure in the yard, four times its size.
// Unlike the other yard flights it turns the depth test on before the camera.
#include "scenes/scene_subself.h"

#include <GL/gl.h>

#include "engine/tve_camera.h"
#include "engine/tve_globals.h"
#include "scenes/globaldata.h"
#include "scenes/scene_blocks.h"
#include "scenes/scene_overlays.h"

namespace {
TCameraPath subself_path;
}

void tscene_subself::load() { camera_path_load(subself_path, "data\\subself.camera"); }

void tscene_subself::draw(int32_t t) {
    const float p = scene_progress(*this, t);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    scene_band_begin();
    glEnable(GL_DEPTH_TEST);
    camera_path_sample(global_camera, subself_path, static_cast<float>(0.9L * p));
    camera_apply(global_camera);
    scene_yard_backdrop();

    glEnable(GL_TEXTURE_2D);
    glColor4f(1, 1, 1, 1);
    glPushMatrix();
        glTranslatef(0, 8, 0);
        glScalef(4, 4, 4);
        scene_draw_mesh_set(meshset_killself, "killself.");
    glPopMatrix();
    scene_band_end();
}
