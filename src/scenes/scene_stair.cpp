// The stair scene. It sets no colour of its own: inside its container the
// meshes and leaves take the colour the previous frame's glow left, so the
// leaves' alpha test sees half their texture alpha.
#include "scenes/scene_stair.h"

#include <GL/gl.h>

#include "engine/tve_globals.h"
#include "scenes/globaldata.h"
#include "scenes/scene_blocks.h"
#include "scenes/scene_overlays.h"

TCameraPath stair_path;
uint32_t stair_ball_list = 0;
std::array<TVector3, stair_leaf_count> stair_leaf_pos;
std::array<float, stair_leaf_count> stair_leaf_phase;

namespace {

float f32(long double x) { return static_cast<float>(x); }

// Each leaf drifts from 300 down to -100 on a clock of w/6, tumbles, and
// turns once per cycle of w; odd leaves turn the other way.
void draw_leaves(float p) {
    static constexpr TLeafDrift drift{2500, 300, 400, 10, 360};
    TLeafField field;
    field.texture = "leaf5";
    field.leaves = stair_leaf_count;
    scene_leaf_field(field, [p](TLeafStep& leaf, int32_t, int32_t i) {
        const size_t k = static_cast<size_t>(i);
        leaf_drift(leaf, drift, i, stair_leaf_pos[k], stair_leaf_phase[k], p);
    });
}

}  // namespace

std::vector<float> stair_load_draws() {
    for (int32_t i = 0; i < stair_leaf_count; ++i) {
        const float x = f32((globals_random() - 0.5L) * 250);
        const float z = f32((globals_random() - 0.5L) * 250);
        const float phase = f32(globals_random());
        stair_leaf_pos[static_cast<size_t>(i)] = {x, 0, z};
        stair_leaf_phase[static_cast<size_t>(i)] = phase;
    }
    return scene_plane_ball_turns(stair_ball_planes);
}

void tscene_stair::load() {
    stair_ball_list = scene_plane_ball_list_build(stair_load_draws());
    camera_path_load(stair_path, "data\\stair.camera");
}

void tscene_stair::draw(int32_t t) {
    const float p = scene_progress(*this, t);
    glClearColor(1, 1, 1, 0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    scene_band_begin();
    camera_path_sample(global_camera, stair_path, f32(0.95L * p));
    camera_apply(global_camera);
    glEnable(GL_DEPTH_TEST);

    glPushMatrix();
        glRotatef(90, 0, 1, 0);
        scene_draw_mesh_set(meshset_stair, "stair.");
    glPopMatrix();
    draw_leaves(p);
    camera_apply(global_camera);
    scene_plane_ball_list_draw(stair_ball_list, 0, 300, 0, 70);
    scene_band_end();
}
