// The atom scene: its own meadow under a wide sky, 3501 blended sprites that
// rise in bursts and, more of them as the scene goes on, circle on widening
// orbits; the eye trembles by a table offset that changes a thousand times.
#include "scenes/scene_atom.h"

#include <GL/gl.h>

#include <cmath>
#include <string>

#include "engine/tve_globals.h"
#include "engine/tve_textures.h"
#include "scenes/globaldata.h"
#include "scenes/scene_blocks.h"
#include "scenes/scene_overlays.h"
#include "scenes/scene_math.h"

TCameraPath atom_path;
std::array<TVector3, 1000> atom_jitter;
std::array<float, 3501> atom_sprite_phase;
std::array<TVector3, 3501> atom_sprite_offset;
TMeadow atom_meadow;

namespace {

constexpr int32_t sprites = 3501;
// Drawn after the sprite tables and never used.
constexpr int32_t unused_draws = 24;
// Made once, so that drawing a caption allocates nothing.
const std::string line_caption = "collapse me";

float jitter_component() { return static_cast<float>((globals_random() - 0.5L) / 3); }

void fill_tables() {
    for (TVector3& j : atom_jitter) {
        j.x = jitter_component();
        j.y = jitter_component();
        j.z = jitter_component();
    }
    for (size_t i = 0; i < sprites; ++i) {
        atom_sprite_phase[i] = static_cast<float>(globals_random());
        atom_sprite_offset[i].x = static_cast<float>((globals_random() - 0.5L) * 140);
        atom_sprite_offset[i].y = 0;
        atom_sprite_offset[i].z = static_cast<float>((globals_random() - 0.5L) * 140);
    }
    for (int32_t k = 0; k < unused_draws; ++k) globals_random();
}

void sprite(TLeafStep& leaf, float p, float rest, int32_t i) {
    const size_t n = static_cast<size_t>(i);
    leaf_rotate(leaf, static_cast<float>(i * 360.0L / 3500), 0, 1, 0);
    const float s = static_cast<float>(frac(p / 30.0L + atom_sprite_phase[n]));
    const TVector3 at = atom_sprite_path(p, rest, s);
    leaf_translate(leaf, at.x, at.y, at.z);
    leaf_translate(leaf, atom_sprite_offset[n].x, 0, atom_sprite_offset[n].z);
    leaf_spin(leaf, i, i, 3500, p, atom_sprite_phase[n], 160, 4500);
    leaf_scale(leaf, 155, 655, 155);
}

// Blended in index order without depth writes: the sprites never hide each
// other, only the meadow in front of them hides them.
void draw_sprites(float p, float rest) {
    glDepthMask(GL_FALSE);
    texture_bind(texture_table, "atom");
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    scene_leaf_kind(1, sprites, [p, rest](TLeafStep& leaf, int32_t, int32_t i) { sprite(leaf, p, rest, i); });
    scene_leaf_reset(LeafTransparency::blended);
}

void add_jitter(float p) {
    const TVector3& j = atom_jitter[static_cast<size_t>(std::trunc(1000.0L * p))];
    global_camera.position.x += j.x;
    global_camera.position.y += j.y;
    global_camera.position.z += j.z;
}

}  // namespace

// While s <= L the sprite climbs eight times from 0 to 300; past L it makes one
// backward turn on an ellipse 300 up whose horizontal half-axis widens with p.
TVector3 atom_sprite_path(float p, float rest, float s) {
    if (s <= rest) {
        return {0, static_cast<float>(300 * frac(8.0L * s / rest)), 0};
    } else {
        const long double u = (s - static_cast<long double>(rest)) / (1 - static_cast<long double>(rest));
        const float theta = static_cast<float>((1 - u) * 2 * pi);
        return {0, static_cast<float>(300 + std::cos(static_cast<long double>(theta)) * 0.15L * 370),
                static_cast<float>(-(600.0L * p + 370) * std::sin(static_cast<long double>(theta)))};
    }
}

void atom_load_draws() {
    fill_tables();
    scene_meadow_layout(atom_meadow);
}

void tscene_atom::load() {
    atom_load_draws();
    scene_meadow_build_lists(atom_meadow);
    camera_path_load(atom_path, "data\\atom.camera");
}

void tscene_atom::draw(int32_t t) {
    const float p = scene_progress(*this, t);
    const float rest = 1 - p;
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    scene_band_begin();
    camera_path_sample(global_camera, atom_path, static_cast<float>(0.88L * p));
    add_jitter(p);
    camera_apply(global_camera);

    glEnable(GL_DEPTH_TEST);
    scene_meadow_fog(1000);
    // No colour of its own: meadow and sprites take the one the last glow left.
    scene_meadow_draw(atom_meadow, MeadowVariant::colour_wide_sky);
    draw_sprites(p, rest);

    scene_band_end();
    glColor4f(1, 1, 1, 1);
    scene_caption(line_caption, 320, 160, 50, 50, 40, 1, 1, 1, 1);
    scene_brightness_quad(0.5f);
    scene_whiteout_quad(static_cast<float>(std::sqrt(std::sin(pi * p))));
    scene_cinema_frame();
    scene_end_glow(135, 0.75f);
}
