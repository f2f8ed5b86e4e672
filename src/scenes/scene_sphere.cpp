// The sphere scene: the glyph sphere, 7505 leaves flying out of its centre and
// darkening as they go, the light ball and the black caption, on eight beats.
#include "scenes/scene_sphere.h"

#include <GL/gl.h>

#include <cmath>
#include <string>

#include "engine/tve_globals.h"
#include "engine/tve_textures.h"
#include "scenes/globaldata.h"
#include "scenes/scene_blocks.h"
#include "scenes/scene_overlays.h"
#include "scenes/scene_math.h"

TCameraPath sphere_path;
uint32_t sphere_ball_list = 0;
std::array<std::array<float, sphere_leaves>, sphere_kinds> sphere_leaf_phase;
std::array<std::array<TVector3, sphere_leaves>, sphere_kinds> sphere_leaf_dir;

namespace {

const std::string caption_text = "closer";  // made once: a frame allocates nothing for it

// Each sign is drawn whether or not it flips the component.
float random_sign(float v) { return globals_random() > 0.5 ? -v : v; }

void fill_leaf_tables() {
    for (size_t i = 0; i < static_cast<size_t>(sphere_kinds); ++i) {
        for (size_t j = 0; j < static_cast<size_t>(sphere_leaves); ++j) {
            sphere_leaf_phase[i][j] = static_cast<float>(globals_random());
            TVector3 d;
            d.x = static_cast<float>(100.0L * globals_random());
            d.y = static_cast<float>(100.0L * globals_random());
            d.z = static_cast<float>(100.0L * globals_random());
            d.x = random_sign(d.x);
            d.y = random_sign(d.y);
            d.z = random_sign(d.z);
            sphere_leaf_dir[i][j] = d;
        }
    }
}

void draw_sphere() {
    texture_bind(texture_table, "font");
    glPushMatrix();
        glScalef(0.85f, 0.85f, 0.85f);
        glRotatef(337.5f, 1, 2, 3);
        geox_draw_textured(mesh_sphere);
        glDisable(GL_BLEND);
    glPopMatrix();
}

// A leaf goes from white at the centre to black 100 s units out, then restarts.
void leaf_step(TLeafStep& leaf, int32_t kind, int32_t j, float pw) {
    const size_t k = static_cast<size_t>(kind - 1);
    const size_t i = static_cast<size_t>(j);
    const float s = static_cast<float>(frac(static_cast<long double>(pw) + sphere_leaf_phase[k][i]));
    const TVector3& d = sphere_leaf_dir[k][i];
    const float grey = 1 - s;
    leaf_colour(leaf, grey, grey, grey, 1);
    leaf_translate(leaf, s * d.x, s * d.y, s * d.z);
    leaf_rotate(leaf, sphere_leaf_turn(pw, j), 2, 1, 1.5f);
    leaf_scale(leaf, 2, 4, 2);
}

void draw_leaves(float pw) {
    for (int32_t kind = 1; kind <= sphere_kinds; ++kind) {
        texture_bind(texture_table, leaf_kind_texture(kind));
        scene_leaf_setup(LeafTransparency::alpha_test);
        glDisable(GL_BLEND);
        scene_leaf_kind(kind, sphere_leaves,
                        [pw](TLeafStep& leaf, int32_t q, int32_t j) { leaf_step(leaf, q, j, pw); });
        glDisable(GL_BLEND);
        scene_leaf_reset(LeafTransparency::alpha_test);
    }
}

}  // namespace

TSphereClock sphere_clock(float p) {
    TSphereClock c;
    c.e = static_cast<float>(frac(8.0L * p));
    c.pw = static_cast<float>(p - std::sin(2 * pi * c.e) / 60);
    return c;
}

float sphere_camera_at(const TSphereClock& c) {
    return static_cast<float>(frac(0.8L * c.pw + c.e / 45.0L));
}

float sphere_brightness(const TSphereClock& c) {
    return static_cast<float>(std::fabs(std::sin(pi * std::sqrt(frac(8.0L * c.pw)))));
}

float sphere_leaf_turn(float pw, int32_t j) {
    // 750j is the integer product; the sum is rounded once, to the float handed over.
    return static_cast<float>(1440.0L * pw + (750 * j) / 7.0L);
}

float sphere_glow_mix(const TSphereClock& c) {
    return static_cast<float>(0.75L * std::sqrt(static_cast<long double>(c.e)));
}

std::vector<float> sphere_load_draws() {
    for (int32_t i = 0; i < 501; ++i) globals_random();  // unused, but they advance the generator
    std::vector<float> ball_turns = scene_plane_ball_turns(10);
    fill_leaf_tables();
    return ball_turns;
}

void tscene_sphere::load() {
    // The load runs once for each of the three objects; only the newest ball is
    // drawn, and the older ones stay with the context like every other list.
    sphere_ball_list = scene_plane_ball_list_build(sphere_load_draws());
    camera_path_load(sphere_path, "data\\sphere1.camera");
}

void tscene_sphere::draw(int32_t t) {
    const float p = scene_progress(*this, t);
    const TSphereClock c = sphere_clock(p);

    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    scene_band_begin();
    glDisable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
    camera_path_sample(global_camera, sphere_path, sphere_camera_at(c));
    camera_apply(global_camera);

    // No colour of its own: the last glow pass left red, green and blue at 1.
    draw_sphere();
    glColor4f(1, 1, 1, 1);
    camera_apply(global_camera);
    draw_leaves(c.pw);

    glColor4f(1, 1, 1, 1);
    camera_apply(global_camera);
    scene_plane_ball_list_draw(sphere_ball_list, 10);

    scene_band_end();
    scene_caption(caption_text, 160, 240, 50, 50, 40, 0, 0, 0, 1);
    glColor4f(1, 1, 1, 1);
    scene_brightness_quad(sphere_brightness(c));
    scene_cinema_frame();
    scene_end_glow(135, sphere_glow_mix(c));
}
