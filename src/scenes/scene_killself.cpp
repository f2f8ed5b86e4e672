// The killself figure in front of the blurred yard, and 2505 leaves of five
// kinds falling in arcs from high above it. Each half of the progress has its
// own camera path; the leaves come from progress 0.1875 of each half.
#include "scenes/scene_killself.h"

#include <GL/gl.h>

#include <array>
#include <cmath>

#include "engine/tve_camera.h"
#include "engine/tve_globals.h"
#include "scenes/globaldata.h"
#include "scenes/scene_blocks.h"
#include "scenes/scene_kill.h"
#include "scenes/scene_overlays.h"
#include "scenes/scene_math.h"

namespace {

constexpr int32_t kinds = 5;
constexpr int32_t kind_leaves = 501;
using LeafTable = std::array<std::array<float, kind_leaves>, kinds>;  // [kind - 1][leaf]

// Written by the load only.
TCameraPath killself_path_1;
TCameraPath killself_path_2;
LeafTable killself_leaf_reach;
LeafTable killself_leaf_phase;

float r_float(long double v) { return static_cast<float>(v); }

void draw_figure() {
    glPushMatrix();
        glTranslatef(0, 8, 0);
        glScalef(4, 4, 4);
        glRotatef(180, 0, 1, 0);
        scene_draw_mesh_set(meshset_killself, "killself.");
    glPopMatrix();
}

void draw_falling_leaves(float p) {
    const TLeafField field = kill_five_kinds(kind_leaves);
    scene_leaf_setup(LeafTransparency::alpha_test);
    scene_leaf_field(field, [p](TLeafStep& leaf, int32_t i, int32_t j) {
        const size_t k = static_cast<size_t>(i - 1), l = static_cast<size_t>(j);
        const float phase = killself_leaf_phase[k][l];
        const TVector3 at = killself_leaf_arc(p, phase, killself_leaf_reach[k][l]);
        leaf_translate(leaf, at.x, at.y, at.z);
        // The kind, not the leaf, picks the way it turns.
        leaf_spin(leaf, i, j, 500, p, phase, 2520, 500);
        leaf_scale(leaf, 5, 5, 5);
        const float g = r_float(0.6L * j / 500 + 0.4L);
        leaf_colour(leaf, g, g, g, 1);
    });
}

}  // namespace

TVector3 killself_leaf_arc(float p, float phase, float reach) {
    const long double x = 2.0L * p + phase;
    const long double f = x - std::trunc(x);  // where the leaf is along its arc
    return {r_float(3 * reach * f - 47.2L),
            r_float(290 * (std::cos(pi * f / 2) - 1) + 258), 195.2f};
}

void killself_load_draws() {
    for (size_t i = 0; i < kinds; ++i) {
        for (size_t j = 0; j < kind_leaves; ++j) {
            killself_leaf_reach[i][j] = r_float(150.0L * globals_random() + 80);
            kill_discard_draws(2);
            killself_leaf_phase[i][j] = r_float(globals_random());
        }
    }
    kill_discard_draws(kinds * kind_leaves * 3);
}

void tscene_killself::load() {
    killself_load_draws();
    camera_path_load(killself_path_1, "data\\killself1.camera");
    camera_path_load(killself_path_2, "data\\killself2.camera");
}

void tscene_killself::draw(int32_t t) {
    const float raw = scene_progress(*this, t);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    const float p = kill_fold_camera(raw, killself_path_1, 1.85L, killself_path_2, 1.85L);
    camera_apply(global_camera);

    scene_yard_backdrop();
    // M(0): the yard is replaced by its blurred copy, and nothing of it can
    // hide the figure drawn after the depth clear.
    scene_mid_blur(0);
    scene_band_begin();
    glEnable(GL_TEXTURE_2D);
    glColor4f(1, 1, 1, 1);
    draw_figure();
    if (p >= 0.1875f) draw_falling_leaves(p);
    scene_leaf_reset(LeafTransparency::alpha_test);
    glColor4f(1, 1, 1, 1);
    scene_band_end();
}
