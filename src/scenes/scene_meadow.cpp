// The meadow: its build from the shared random sequence and its draw under the
// caller's camera and fog.
#include "scenes/scene_meadow.h"

#include <GL/gl.h>

#include "engine/tve_engine.h"
#include "engine/tve_geox.h"
#include "engine/tve_globals.h"
#include "engine/tve_textures.h"
#include "scenes/globaldata.h"

namespace {

struct TMeadowLook {
    const char* sky;
    const char* ground;
    const char* grass;
    const char* tree;
    float sky_scale;
    bool set_white;
};

// colour and any value without its own case fall through to the closing return: colour textures
// and a sky scale of 50; colour_wide_sky differs only in its scale of 150.
TMeadowLook meadow_look(MeadowVariant variant) {
    switch (variant) {
    case MeadowVariant::colour_wide_sky:
        return {"sky", "grassbottom", "grass", "tree", 150, false};
    case MeadowVariant::colour_set_white:
        return {"sky", "grassbottom", "grass", "tree", 50, true};
    case MeadowVariant::black_and_white:
        return {"skybw", "grassbottombw", "grassbw", "treebw", 50, false};
    case MeadowVariant::colour:
        break;
    }
    return {"sky", "grassbottom", "grass", "tree", 50, false};
}

// The grass and the trees let only the opaque half of their texels through.
void cutout_on() {
    glEnable(GL_ALPHA_TEST);
    glAlphaFunc(GL_GREATER, 0.5f);
}

// The alpha function goes back to always with reference 0, the GL's initial setting, before the
// test is switched off.
void cutout_off() {
    glAlphaFunc(GL_ALWAYS, 0);
    glDisable(GL_ALPHA_TEST);
}

}  // namespace

// Three draws per tuft, in x, y, z order, as meadow_tuft_draws counts; a draw of 0.75 gives x =
// 200 and y = -23.5, so the tufts lie in a thin band around y = -24.
void scene_meadow_build_tufts(TMeadow& meadow) {
    for (auto& tuft : meadow.meadow_tufts) {
        tuft[0] = static_cast<float>((globals_random() - 0.5) * 800);
        tuft[1] = static_cast<float>((globals_random() - 0.5) * 2 - 24);
        tuft[2] = static_cast<float>((globals_random() - 0.5) * 800);
    }
}

// Four draws per tree, as meadow_tree_draws counts: a draw of 0.5 gives a magnitude of 150, and a
// later draw above 0.5 flips its sign; y stays 0.
void scene_meadow_build_trees(TMeadow& meadow) {
    for (auto& tree : meadow.meadow_trees) {
        float x = static_cast<float>(globals_random() * 200 + 50);
        float z = static_cast<float>(globals_random() * 200 + 50);
        // Both sign draws are made whatever they decide.
        if (globals_random() > 0.5) x = 0 - x;
        if (globals_random() > 0.5) z = 0 - z;
        tree = {x, 0, z};
    }
}

// Three draws per tuft: heights a·b·2 + 1, so draws of 0.5 and 0.5 give 1.5.
void scene_meadow_build_grass_turns(TMeadow& meadow) {
    for (size_t i = 0; i < meadow.meadow_tufts.size(); ++i) {
        const double a = globals_random();
        const double b = globals_random();
        meadow.meadow_tuft_height[i] = static_cast<float>(a * b * 2 + 1);
        meadow.meadow_tuft_turn[i] = static_cast<float>(globals_random() * 360);
    }
}

void scene_meadow_build_grass_list(TMeadow& meadow) {
    // The list name lands in the meadow, so a GL context must be current and the layout already
    // filled.
    meadow.meadow_grass_list = glGenLists(1);
    glNewList(meadow.meadow_grass_list, GL_COMPILE);
        for (size_t i = 0; i < meadow.meadow_tufts.size(); ++i) {
            const auto& tuft = meadow.meadow_tufts[i];
            glPushMatrix();
                glTranslatef(tuft[0], tuft[1], tuft[2]);
                glScalef(2, meadow.meadow_tuft_height[i], 2);
                glRotatef(meadow.meadow_tuft_turn[i], 0, 1, 0);
                geox_draw_textured(mesh_grass);
            glPopMatrix();
        }
    glEndList();
}

void scene_meadow_build_tree_list(TMeadow& meadow) {
    meadow.meadow_tree_list = glGenLists(1);
    glNewList(meadow.meadow_tree_list, GL_COMPILE);
        // Tree i grows by i/15 + 1 across and i/10 + 1 upwards and turns by 22.5·i degrees; tree
        // 15 is scaled 2 by 2.5 and turned 337.5 degrees.
        for (int32_t i = 0; i < 16; ++i) {
            const auto& tree = meadow.meadow_trees[static_cast<size_t>(i)];
            glPushMatrix();
                glTranslatef(tree[0], 0, tree[2]);
                glScalef(static_cast<float>(i / 15.0L + 1), static_cast<float>(i / 10.0L + 1),
                         static_cast<float>(i / 15.0L + 1));
                glRotatef(static_cast<float>(i * 360 / 16.0L), 0, 1, 0);
                // Applied after the scale, so the drop is scaled too: tree 10 sinks 28 units, not
                // 14.
                glTranslatef(0, -14, 0);
                geox_draw_textured(mesh_tree);
            glPopMatrix();
        }
    glEndList();
}

// The steps draw from one shared random sequence in this order; reordering them changes every
// later number and so every layout.
void scene_meadow_layout(TMeadow& meadow) {
    scene_meadow_build_tufts(meadow);
    scene_meadow_build_trees(meadow);
    scene_meadow_build_grass_turns(meadow);
}

void scene_meadow_build_lists(TMeadow& meadow) {
    scene_meadow_build_grass_list(meadow);
    scene_meadow_build_tree_list(meadow);
}

void scene_meadow_fog(float fog_end) {
    // The mode goes in as the float value of its enumerant.
    glFogf(GL_FOG_MODE, static_cast<GLfloat>(GL_LINEAR));
    glFogf(GL_FOG_START, 0);
    glFogf(GL_FOG_END, fog_end);
}

void scene_meadow_draw(const TMeadow& meadow, MeadowVariant variant) {
    const TMeadowLook look = meadow_look(variant);
    if (look.set_white) glColor4f(1, 1, 1, 1);

    // The sky comes before the fog is on, so it is never fogged.
    texture_bind(texture_table, look.sky);
    glPushMatrix();
        glScalef(look.sky_scale, look.sky_scale, look.sky_scale);
        geox_draw_textured(mesh_sphere);
    glPopMatrix();

    const GLfloat white[4] = {1, 1, 1, 1};
    // Only the fog colour is set here; mode, start and end come from the caller, for instance
    // through scene_meadow_fog.
    glFogfv(GL_FOG_COLOR, white);
    glEnable(GL_FOG);

    texture_bind(texture_table, look.ground);
    glPushMatrix();
        glScalef(64, 1, 64);
        // With a y scale of 1 the ground plane sits at y = -24, under the tufts' band.
        glTranslatef(0, -24, 0);
        geox_draw_textured(mesh_plane);
    glPopMatrix();

    texture_bind(texture_table, look.grass);
    cutout_on();
    glCallList(meadow.meadow_grass_list);
    cutout_off();

    texture_bind(texture_table, look.tree);
    cutout_on();
    engine_call_list(meadow.meadow_tree_list);
    cutout_off();

    // Fog is switched off again, so the caller's later draws are unfogged unless it turns fog back
    // on.
    glDisable(GL_FOG);
}
