// The giorl scene: the sky dome, the giorl meshes with the swing and the girl
// turning about the branch, the leaf fall, the burn fading in, and the frame's
// overlays. The colour is reset to white after the glow, unlike other scenes.
#include "scenes/scene_giorl.h"

#include <GL/gl.h>

#include <cmath>

#include "engine/tve_globals.h"
#include "engine/tve_textures.h"
#include "scenes/globaldata.h"
#include "scenes/scene_blocks.h"
#include "scenes/scene_overlays.h"
#include "scenes/scene_math.h"

TCameraPath giorl_path;
std::array<TVector3, giorl_leaf_count> giorl_leaf_pos;
std::array<float, giorl_leaf_count> giorl_leaf_phase;

namespace {

float f32(long double x) { return static_cast<float>(x); }

// Meshes 0 and 1 (the swing and the girl) turn about the line through
// (0, 16.9, 0) along x, shifted 0.2 down; only the "tree" mesh is alpha-tested.
void draw_giorl_meshes(float p) {
    const float swing = f32(45 * std::sin(16 * pi * p));
    for (int32_t k = 0; k < meshset_giorl.count; ++k) {
        const std::string& key = meshset_giorl.filteredNames[static_cast<size_t>(k)];
        glPushMatrix();
            if (k < 2) {
                glTranslatef(0, 16.7f, 0);
                glRotatef(swing, 1, 0, 0);
                glTranslatef(0, -16.9f, 0);
            }
            glColor4f(1, 1, 1, 1);
            scene_bind_mesh_texture("giorl.", key);
            if (key == "tree") {
                glEnable(GL_ALPHA_TEST);
                glAlphaFunc(GL_GREATER, 0.5f);
            }
            geox_draw_textured(meshset_giorl.meshes[static_cast<size_t>(k)]);
            glAlphaFunc(GL_ALWAYS, 0);
            glDisable(GL_ALPHA_TEST);
        glPopMatrix();
    }
}

// Each leaf falls from 40 to 5 on a clock of w/6, tumbles and spins three
// times per cycle of w; odd leaves spin the other way.
void draw_leaves(float p) {
    static constexpr TLeafDrift fall{11000, 40, 35, 1, 1080};
    TLeafField field;
    field.texture = "leaf5";
    field.leaves = giorl_leaf_count;
    scene_leaf_field(field, [p](TLeafStep& leaf, int32_t, int32_t i) {
        const size_t k = static_cast<size_t>(i);
        leaf_drift(leaf, fall, i, giorl_leaf_pos[k], giorl_leaf_phase[k], p);
    });
}

// The burn fades from transparent to opaque; it writes depth all along.
void draw_burn(float p) {
    glColor4f(1, 1, 1, 1);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glColor4f(1, 1, 1, p);
    scene_draw_mesh_set(meshset_burn, "burn.");
}

}  // namespace

void giorl_load_draws() {
    for (int32_t i = 0; i < giorl_leaf_count; ++i) {
        const float x = f32((globals_random() - 0.5L) * 80);
        const float z = f32((globals_random() - 0.5L) * 80);
        const float phase = f32(globals_random());
        giorl_leaf_pos[static_cast<size_t>(i)] = {x, 0, z};
        giorl_leaf_phase[static_cast<size_t>(i)] = phase;
    }
}

void tscene_giorl::load() {
    camera_path_load(giorl_path, "data\\giorl.camera");
    giorl_load_draws();
}

void tscene_giorl::draw(int32_t t) {
    const float p = scene_progress(*this, t);
    glClearColor(0, 0, 1, 0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    scene_band_begin();
    camera_path_sample(global_camera, giorl_path, f32(0.95L * p));
    camera_apply(global_camera);
    glColor4f(1, 1, 1, 1);
    glDepthMask(GL_TRUE);
    glEnable(GL_DEPTH_TEST);

    scene_sky_dome();
    glDisable(GL_FOG);
    glColor4f(1, 1, 1, 1);
    draw_giorl_meshes(p);
    draw_leaves(p);
    draw_burn(p);
    glDisable(GL_BLEND);
    glColor4f(1, 1, 1, 1);
    glDisable(GL_FOG);

    scene_band_end();
    scene_brightness_quad(f32(0.99L * std::sqrt(std::sin(pi * p))));
    scene_cinema_frame();
    scene_end_glow(135, 0.5f);
    glColor4f(1, 1, 1, 1);
}
