// The falling body, the burst of 3505 leaves flying out along arcs from where
// it lands, and the shadow that grows under it. Each half of the progress
// plays the fall once.
#include "scenes/scene_killfall.h"

#include <GL/gl.h>

#include <array>
#include <cmath>

#include "engine/tve_camera.h"
#include "engine/tve_globals.h"
#include "scenes/globaldata.h"
#include "scenes/scene_blocks.h"
#include "scenes/scene_kill.h"
#include "scenes/scene_math.h"
#include "scenes/scene_overlays.h"

TKillfallTable killfall_leaf_angle;
TKillfallTable killfall_leaf_lift;
TKillfallTable killfall_leaf_distance;
TKillfallTable killfall_leaf_life;

namespace {

constexpr int32_t kinds = killfall_kinds;
constexpr int32_t kind_leaves = killfall_kind_leaves;
constexpr float landing = 0.0625f;  // the folded progress at which the body lands
using LeafTable = TKillfallTable;

// Written by the load only.
TCameraPath killfall_path_1;
TCameraPath killfall_path_2;
LeafTable killfall_leaf_tumble;
LeafTable killfall_leaf_turn;

float r_float(long double v) { return static_cast<float>(v); }

void draw_body(float p) {
    const long double h = p <= landing ? (1 - p / 0.0625L) * 4000 - 300 : -300.0L;
    glPushMatrix();
        glTranslatef(0, r_float(h), 0);
        glRotatef(r_float(260.0L * p), 0, 1, 0);  // it keeps turning after the landing
        glScalef(5, 5, 5);
        scene_draw_mesh_set(meshset_killdead, "killdead.");
    glPopMatrix();
}

// Every leaf leaves the landing point at q = 0 and ends its arc at q = life.
void draw_leaf_burst(float q) {
    const TLeafField field = kill_five_kinds(kind_leaves);
    scene_leaf_field(field, [q](TLeafStep& leaf, int32_t i, int32_t j) {
        const float g = r_float(0.6L * j / 700 + 0.4L);
        leaf_colour(leaf, g, g, g, 1);
        const size_t k = static_cast<size_t>(i - 1), l = static_cast<size_t>(j);
        long double s = q / static_cast<long double>(killfall_leaf_life[k][l]);
        if (s > 1) s = 1;
        s = std::sqrt(s);
        leaf_rotate(leaf, killfall_leaf_angle[k][l], 0, 1, 0);
        leaf_translate(leaf, 0, r_float(std::sin(pi * s) * killfall_leaf_lift[k][l] + 10),
                       r_float(killfall_leaf_distance[k][l] * s));
        leaf_rotate(leaf, r_float((1 - s) * killfall_leaf_tumble[k][l]), 1, 0.834562f, 0.37568274f);
        leaf_rotate(leaf, killfall_leaf_turn[k][l], 0, 1, 0);
        leaf_scale(leaf, 50, 50, 50);
    });
}

// Drawn on every frame, and it writes depth even while its alpha is 0.
void draw_growing_decal(float p) {
    const float a = p >= landing ? r_float(std::sqrt((p - 0.0625L) / 0.9375L)) : 0.0f;
    scene_shadow_decal(a, p >= landing, DecalDepth::writes_left_on, [] {
        glTranslatef(0, 19, 0);
        glScalef(350, 350, 350);
    });
}

}  // namespace

void killfall_load_draws() {
    for (size_t i = 0; i < kinds; ++i) {
        for (size_t j = 0; j < kind_leaves; ++j) {
            killfall_leaf_angle[i][j] = r_float(360.0L * globals_random());
            const long double lift = 600.0L * globals_random();
            killfall_leaf_lift[i][j] = r_float(lift * globals_random());
            killfall_leaf_distance[i][j] = r_float(1800.0L * globals_random());
            killfall_leaf_life[i][j] = r_float(globals_random() + 0.1L);
            killfall_leaf_tumble[i][j] = r_float(1800.0L * globals_random() + 200);
            killfall_leaf_turn[i][j] = r_float(360.0L * globals_random());
        }
    }
}

void tscene_killfall::load() {
    camera_path_load(killfall_path_1, "data\\killfall1.camera");
    camera_path_load(killfall_path_2, "data\\killfall2.camera");
    killfall_load_draws();
}

void tscene_killfall::draw(int32_t t) {
    const float raw = scene_progress(*this, t);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    scene_band_begin();
    const float p = kill_fold_camera(raw, killfall_path_1, 1.3L, killfall_path_2, 1.9L);
    camera_apply(global_camera);
    glEnable(GL_DEPTH_TEST);

    scene_yard_backdrop();
    draw_body(p);
    scene_leaf_setup(LeafTransparency::alpha_test);
    const float q = p - landing;
    if (q >= 0) draw_leaf_burst(q);
    scene_leaf_reset(LeafTransparency::alpha_test);
    glColor4f(1, 1, 1, 1);
    draw_growing_decal(p);
    scene_band_end();
}
