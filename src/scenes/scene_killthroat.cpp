// The killer group as a flat silhouette with its shadow, and 6501 "leaf4"
// leaves running along a position path that widens towards its end.
#include "scenes/scene_killthroat.h"

#include <GL/gl.h>

#include <cmath>

#include "engine/tve_globals.h"
#include "scenes/globaldata.h"
#include "scenes/scene_blocks.h"
#include "scenes/scene_kill.h"
#include "scenes/scene_overlays.h"

std::array<TVector3, killthroat_leaves> killthroat_leaf_centre;

namespace {

// Written by the load only.
TCameraPath killthroat_path;
TCameraPath throat_path;  // only the eye positions of its samples are used
std::array<float, killthroat_leaves> killthroat_leaf_phase;
std::array<TVector3, killthroat_leaves> killthroat_leaf_offset;  // the spread at the path's end

float r_float(long double v) { return static_cast<float>(v); }

float spread() { return r_float((0.5L - globals_random()) * 350); }

// Positions only: every vertex takes the texture coordinate that the sky
// plane's last vertex left, so the group shows one flat colour of the sky.
void draw_silhouette() {
    texture_bind(texture_table, "flatsky");
    glPushMatrix();
        kill_killer_place();
        for (int32_t k = 0; k < meshset_killkiller.count; ++k)
            geox_draw(meshset_killkiller.meshes[static_cast<size_t>(k)]);
    glPopMatrix();
}

void draw_leaf_stream(float p) {
    texture_bind(texture_table, "leaf4");
    scene_leaf_setup(LeafTransparency::alpha_test);
    scene_leaf_kind(1, killthroat_leaves, [p](TLeafStep& leaf, int32_t, int32_t i) {
        const size_t k = static_cast<size_t>(i);
        const TVector3& c = killthroat_leaf_centre[k];
        leaf_translate(leaf, c.x, c.y, c.z);
        leaf_scale(leaf, 35, 35, 35);
        leaf_spin(leaf, i, i, 6500, p, killthroat_leaf_phase[k], 2520, 6500);
        const float g = r_float(0.5L * i / 6500 + 0.5L);
        leaf_colour(leaf, g, g, g, 1);
    });
    glColor4f(1, 1, 1, 1);
    scene_leaf_reset(LeafTransparency::alpha_test);
}

}  // namespace

void killthroat_place_leaves(float p) {
    const TCamera saved = global_camera;
    for (size_t i = 0; i < killthroat_leaf_centre.size(); ++i) {
        const long double x = p / 5.0L + killthroat_leaf_phase[i];
        const long double s = x - std::trunc(x);
        // u = s² speeds the leaf up along the path and widens the stream towards its end.
        const float u = r_float(s * s);
        camera_path_sample(global_camera, throat_path, u);
        const TVector3& eye = global_camera.position;
        const TVector3& d = killthroat_leaf_offset[i];
        killthroat_leaf_centre[i] = {r_float(eye.x + static_cast<long double>(u) * d.x),
                                     r_float(eye.y + static_cast<long double>(u) * d.y),
                                     r_float(eye.z + static_cast<long double>(u) * d.z)};
    }
    global_camera = saved;
}

void killthroat_load_draws() {
    for (size_t i = 0; i < killthroat_leaf_phase.size(); ++i) {
        killthroat_leaf_phase[i] = r_float(globals_random());
        // Three draws in x, y, z order: each component is drawn on its own line.
        const float x = spread();
        const float y = spread();
        const float z = spread();
        killthroat_leaf_offset[i] = {x, y, z};
    }
}

void tscene_killthroat::load() {
    killthroat_load_draws();
    camera_path_load(killthroat_path, "data\\killthroat.camera");
    camera_path_load(throat_path, "data\\throat.path");
}

void tscene_killthroat::draw(int32_t t) {
    const float p = scene_progress(*this, t);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    scene_band_begin();
    killthroat_place_leaves(p);
    camera_path_sample(global_camera, killthroat_path, r_float(0.88L * p));
    camera_apply(global_camera);
    glEnable(GL_DEPTH_TEST);

    scene_yard_backdrop();
    draw_silhouette();
    kill_killer_decal();
    draw_leaf_stream(p);
    scene_band_end();
}
