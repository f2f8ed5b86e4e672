// The greet scene: the grass half of a meadow drawn black under a greying sky,
// a black figure, a fixed line and one growing, pulsing greeting per sixteenth.
#include "scenes/scene_greet.h"

#include <GL/gl.h>

#include <cmath>

#include "engine/tve_camera.h"
#include "engine/tve_geox.h"
#include "engine/tve_globals.h"
#include "engine/tve_textures.h"
#include "scenes/globaldata.h"
#include "scenes/scene_meadow.h"
#include "scenes/scene_overlays.h"
#include "scenes/scene_math.h"

const std::array<std::string, 16> greet_names = {
    "",         "orchard", "lowfield", "brine",   "kettle",  "mothwing",
    "quarry",   "nettle",  "larkspur", "cinder",  "hollow",  "tallow",
    "sorrel",   "fernway", "hv11 visitors", "",
};

TMeadow greet_meadow;

namespace {

TCameraPath greet_path;

const std::string line_fixed = "we have no vornet for";

void draw_sky(float p) {
    const float g = static_cast<float>(0.81L * (1 - p));
    glColor4f(g, g, g, 1);
    texture_bind(texture_table, "skybw");
    glPushMatrix();
        glScalef(50, 50, 50);
        geox_draw_textured(mesh_sphere);
    glPopMatrix();
}

void draw_ground() {
    glColor4f(0, 0, 0, 1);
    camera_apply(global_camera);
    texture_bind(texture_table, "grassbottombw");
    glPushMatrix();
        glScalef(64, 1, 64);
        glTranslatef(0, -24, 0);
        geox_draw_textured(mesh_plane);
    glPopMatrix();
}

void draw_grass() {
    // Each tuft pushes and pops inside the list, so the call needs no push.
    glColor4f(0, 0, 0, 1);
    camera_apply(global_camera);
    texture_bind(texture_table, "grassbw");
    glEnable(GL_ALPHA_TEST);
    glAlphaFunc(GL_GREATER, 0.5f);
    glCallList(greet_meadow.meadow_grass_list);
    glAlphaFunc(GL_ALWAYS, 0);
    glDisable(GL_ALPHA_TEST);
}

void draw_figure() {
    // Positions only, under the black colour: a silhouette.
    glColor4f(0, 0, 0, 1);
    glPushMatrix();
        glScalef(0.2f, 0.2f, 0.2f);
        glTranslatef(0, -72, 0);
        geox_draw(mesh_dead);
    glPopMatrix();
}

}  // namespace

void greet_load_draws() {
    scene_meadow_build_tufts(greet_meadow);
    scene_meadow_build_grass_turns(greet_meadow);
}

void tscene_greet::load() {
    camera_path_load(greet_path, "data\\dead.camera");
    greet_load_draws();
    scene_meadow_build_grass_list(greet_meadow);
}

void tscene_greet::draw(int32_t t) {
    const float p = scene_progress(*this, t);
    glEnable(GL_DEPTH_TEST);
    const long double sixteen_p = 16.0L * p;
    const int32_t k = static_cast<int32_t>(std::trunc(sixteen_p));
    const long double f = sixteen_p - k;

    glClearColor(0, 0, 1, 0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    scene_band_begin();
    camera_path_sample(global_camera, greet_path, static_cast<float>(0.85L * p));
    camera_apply(global_camera);
    draw_sky(p);
    draw_ground();
    draw_grass();
    draw_figure();
    scene_band_end();
    glColor4f(1, 1, 1, 1);

    const auto to_f = [](long double v) { return static_cast<float>(v); };
    scene_caption(line_fixed, 320, 210, 14, 14, 12, 1, 1, 1, to_f(0.6L * (1 - p)));
    // A progress outside [0, 1) has no entry; it shows the empty one.
    const std::string& name = k >= 0 && k < 16 ? greet_names[static_cast<size_t>(k)] : greet_names[0];
    scene_caption(name, 320, 240, to_f(40 + 10 * f),
                  to_f(40 + 10 * f), to_f(30 + 15 * f), 1, 1, 1,
                  to_f(std::fabs(std::sin(16 * pi * p))));
    // The first half comes out of white.
    if (p < 0.5f) scene_whiteout_quad(to_f(std::sqrt(std::sqrt(std::sin(pi * p)))));
    scene_cinema_frame();
    scene_end_glow(135, 0.5f);
}
