// The yard-flight steps written once for the sign, waterfilled and cup scenes;
// each scene passes its own path and progress factor.
#include "scenes/scene_yardflight.h"

#include <GL/gl.h>

#include "engine/tve_globals.h"
#include "scenes/globaldata.h"
#include "scenes/scene_blocks.h"
#include "scenes/scene_overlays.h"

float yardflight_begin(const tve_genericscene& scene, const TCameraPath& path, long double factor,
                       int32_t t, bool band) {
    const float p = scene_progress(scene, t);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (band) scene_band_begin();
    camera_path_sample(global_camera, path,
                       static_cast<float>(factor * p));
    camera_apply(global_camera);
    glEnable(GL_DEPTH_TEST);
    scene_yard_backdrop();
    return p;
}

void yardflight_cups_draw(const tve_genericscene& scene, const TCameraPath& path, long double factor,
                          int32_t t) {
    yardflight_begin(scene, path, factor, t, true);
    scene_draw_mesh_set(meshset_cup, "cup.", [](int32_t) { glTranslatef(0, 1900, -400); });
    scene_band_end();
}
