// The killer group and the dead group in the yard, the dead lying on 1505
// leaves. Everything stands still; only the camera moves.
#include "scenes/scene_killme.h"

#include <GL/gl.h>

#include <array>

#include "engine/tve_camera.h"
#include "engine/tve_globals.h"
#include "scenes/globaldata.h"
#include "scenes/scene_blocks.h"
#include "scenes/scene_kill.h"
#include "scenes/scene_overlays.h"

namespace {

// Draws the killme sub-scene. The load fills three per-leaf tables from globals_random and loads
// the camera path. Each frame clears, samples the path at 0.95·p, and draws the yard backdrop, the
// killer group with its shadow, the dead group, its leaf scatter and its shadow. Only the camera
// depends on progress.
constexpr int32_t groups = 5;
constexpr int32_t group_leaves = 301;
using LeafTable = std::array<std::array<float, group_leaves>, groups>;  // [group - 1][leaf]

// Written by the load only.
TCameraPath killme_path;
LeafTable killme_leaf_angle;
LeafTable killme_leaf_distance;
LeafTable killme_leaf_turn;

void draw_dead_group() {
    glPushMatrix();
        glTranslatef(-100, 0, 300);
        glScalef(4, 4, 4);
        scene_draw_mesh_set(meshset_killdead, "killdead.");
    glPopMatrix();
}

void draw_leaf_scatter() {
    TLeafField field;
    field.texture = "leaf5";  // one texture for all five groups
    field.kinds = groups;
    field.leaves = group_leaves;
    scene_leaf_field(field, [](TLeafStep& leaf, int32_t i, int32_t j) {
        // The grey rises with the leaf index, from 0 at leaf 0 to 1 at leaf 300.
        const float g = static_cast<float>(j / 300.0L);
        leaf_colour(leaf, g, g, g, 1);
        // The tables are indexed [group − 1][leaf], so the group number i is shifted down by one.
        const size_t k = static_cast<size_t>(i - 1), l = static_cast<size_t>(j);
        // Each leaf starts at the dead group's spot, turns by its angle, moves out by its distance
        // along the turned z at height 10, then turns again on its own axis.
        leaf_translate(leaf, -100, 0, 300);
        leaf_rotate(leaf, killme_leaf_angle[k][l], 0, 1, 0);
        leaf_translate(leaf, 0, 10, killme_leaf_distance[k][l]);
        leaf_rotate(leaf, killme_leaf_turn[k][l], 0, 1, 0);
        leaf_scale(leaf, 50, 125, 50);
    });
    // Resets the colour, so the last leaf's grey does not tint the decal drawn next.
    glColor4f(1, 1, 1, 1);
}

void draw_dead_decal() {
    scene_shadow_decal(0.61f, true, DecalDepth::writes_off, [] {
        glTranslatef(-100, 19, 300);
        glScalef(35, 35, 35);
    });
}

}  // namespace

void killme_load_draws() {
    for (size_t i = 0; i < groups; ++i) {
        for (size_t j = 0; j < group_leaves; ++j) {
            killme_leaf_angle[i][j] = static_cast<float>(360.0L * globals_random());
            // Each leaf takes seven draws, three kept and four discarded. Changing any count
            // shifts every value drawn after it, including later loads.
            kill_discard_draws(2);
            killme_leaf_distance[i][j] = static_cast<float>(1800.0L * globals_random());
            kill_discard_draws(2);
            killme_leaf_turn[i][j] = static_cast<float>(360.0L * globals_random());
        }
    }
}

void tscene_killme::load() {
    killme_load_draws();
    camera_path_load(killme_path, "data\\killme1.camera");
}

void tscene_killme::draw(int32_t t) {
    const float p = scene_progress(*this, t);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    scene_band_begin();
    // With p in [0, 1), the last 5 % of the path is never reached.
    camera_path_sample(global_camera, killme_path, static_cast<float>(0.95L * p));
    camera_apply(global_camera);
    glEnable(GL_DEPTH_TEST);

    scene_yard_backdrop();
    glPushMatrix();
        kill_killer_place();
        scene_draw_mesh_set(meshset_killkiller, "killme.");
    glPopMatrix();
    kill_killer_decal();
    draw_dead_group();
    draw_leaf_scatter();
    draw_dead_decal();
    scene_band_end();
}
