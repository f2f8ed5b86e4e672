// The beacon scene: its own meadow, the beacon's meshes and from about a third
// of the way in a fountain of 2501 leaves falling from the lamp onto a ring.
#include "scenes/scene_baken.h"

#include <GL/gl.h>

#include <cmath>
#include <string>

#include "engine/tve_globals.h"
#include "engine/tve_textures.h"
#include "scenes/globaldata.h"
#include "scenes/scene_blocks.h"
#include "scenes/scene_overlays.h"
#include "scenes/scene_math.h"

TCameraPath baken_path;
TMeadow baken_meadow;
std::array<TVector3, 2501> baken_leaf_ring;
std::array<float, 2501> baken_leaf_phase;

namespace {

constexpr int32_t fountain_leaves = 2501;
// Made once, so that drawing a caption allocates nothing.
const std::string line_first = "black";
const std::string line_second = "filled";

// Four draws per leaf: angle, spread, the spread's share of the radius, phase.
void fill_fountain() {
    for (int32_t i = 0; i < fountain_leaves; ++i) {
        const float angle = static_cast<float>(globals_random() * 2 * pi);
        const long double spread = (globals_random() - 0.5L) * 30;
        const long double radius = spread * globals_random() + 110;
        baken_leaf_phase[static_cast<size_t>(i)] = static_cast<float>(globals_random());
        TVector3& ring = baken_leaf_ring[static_cast<size_t>(i)];
        ring.x = static_cast<float>(std::sin(static_cast<long double>(angle)) * radius);
        ring.y = 0;
        ring.z = static_cast<float>(std::cos(static_cast<long double>(angle)) * radius);
    }
}

// Where leaf i stands in its falling cycles; below 0 it has not started yet.
long double fountain_cycle(float p, int32_t i) {
    return 2.0L * p * (i / 2500.0L + 1) + baken_leaf_phase[static_cast<size_t>(i)] - 2.4L;
}

// From the lamp at (0, 242, 0) out to the ring point, the distance from the
// axis growing as sqrt(s) while the height falls as 1 - s^2.
void fountain_leaf(TLeafStep& leaf, float p, int32_t i) {
    const float s = static_cast<float>(frac(fountain_cycle(p, i)));
    const float q = static_cast<float>(std::sqrt(static_cast<long double>(s)));
    const TVector3& ring = baken_leaf_ring[static_cast<size_t>(i)];
    leaf_translate(leaf, static_cast<float>(static_cast<long double>(ring.x) * q),
                   static_cast<float>(242 - 242.0L * s * s),
                   static_cast<float>(static_cast<long double>(ring.z) * q));
    leaf_scale(leaf, 5, 10, 5);
    leaf_spin(leaf, i, i, 2500, p, baken_leaf_phase[static_cast<size_t>(i)], 2520, 2500);
}

void draw_fountain(float p) {
    TLeafField field;
    field.texture = "leaf5";
    field.leaves = fountain_leaves;
    field.transparency = LeafTransparency::alpha_test;
    field.bind_before_setup = true;
    scene_leaf_field(
        field, [p](TLeafStep& leaf, int32_t, int32_t i) { fountain_leaf(leaf, p, i); },
        [p](int32_t, int32_t i) { return fountain_cycle(p, i) >= 0; });
}

}  // namespace

void baken_load_draws() {
    fill_fountain();
    scene_meadow_layout(baken_meadow);
}

void tscene_baken::load() {
    baken_load_draws();
    scene_meadow_build_lists(baken_meadow);
    camera_path_load(baken_path, "data\\baken.camera");
}

void tscene_baken::draw(int32_t t) {
    const float p = scene_progress(*this, t);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    scene_band_begin();
    camera_path_sample(global_camera, baken_path, static_cast<float>(0.88L * p));
    camera_apply(global_camera);

    glEnable(GL_DEPTH_TEST);
    scene_meadow_fog(500);
    // No colour of its own: meadow, beacon and leaves take the one the last glow left.
    scene_meadow_draw(baken_meadow, MeadowVariant::colour);
    glPushMatrix();
        glTranslatef(0, -24, 0);
        scene_draw_mesh_set(meshset_baken, "baken.");
    glPopMatrix();
    draw_fountain(p);

    scene_band_end();
    scene_caption(line_first, 160, 220, 50, 50, 40, 0, 0, 0, 1);
    scene_caption(line_second, 160, 260, 50, 50, 40, 0, 0, 0, 1);
    scene_cinema_frame();
    scene_brightness_quad(static_cast<float>(0.71L * std::sin(pi * p)));
    scene_end_glow(135, 0.75f);
}
