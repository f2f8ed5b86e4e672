// The subbaken scene: the baken meshes, lowered by 24, under the sky dome. It
// sets no colour and uses neither blending nor alpha test, so the colour its
// container's glow leaves changes nothing in its picture.
#include "scenes/scene_subbaken.h"

#include <GL/gl.h>

#include "engine/tve_globals.h"
#include "scenes/globaldata.h"
#include "scenes/scene_blocks.h"
#include "scenes/scene_overlays.h"

TCameraPath subbaken_path;

void tscene_subbaken::load() { camera_path_load(subbaken_path, "data\\subbaken.camera"); }

void tscene_subbaken::draw(int32_t t) {
    const float p = scene_progress(*this, t);
    glClearColor(0, 0, 1, 0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    scene_band_begin();
    camera_path_sample(global_camera, subbaken_path, static_cast<float>(0.9L * p));
    camera_apply(global_camera);
    glEnable(GL_DEPTH_TEST);

    scene_sky_dome();
    glPushMatrix();
        glTranslatef(0, -24, 0);
        scene_draw_mesh_set(meshset_baken, "baken.");
    glPopMatrix();
    scene_band_end();
}
