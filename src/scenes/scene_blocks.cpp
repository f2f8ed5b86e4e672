// The scene building blocks. Every block that pushes the modelview matrix pops
// it again; no block saves or restores any other state.
#include "scenes/scene_blocks.h"

#include <cmath>

#include "engine/tve_globals.h"
#include "engine/tve_textures.h"
#include "scenes/scene_math.h"

// The key is the mesh's entry in its set's filteredNames, and the prefix picks that folder's
// entries in texture_table (for example "yard." for the yard set, as the load registered them).
void scene_bind_mesh_texture(std::string_view prefix, std::string_view key) {
    texture_bind(texture_table, prefix, key);
}

void scene_draw_mesh_set(const TGeoxScene& set, std::string_view prefix) {
    // Mesh k is paired with texture key k, so filteredNames must hold at least count entries;
    // nothing is pushed, so whatever matrix the caller set applies to every mesh.
    for (int32_t k = 0; k < set.count; ++k) {
        scene_bind_mesh_texture(prefix, set.filteredNames[static_cast<size_t>(k)]);
        geox_draw_textured(set.meshes[static_cast<size_t>(k)]);
    }
}

void scene_yard_backdrop() {
    glPushMatrix();
        glTranslatef(0, 0, 1850);
        scene_draw_mesh_set(meshset_yard, "yard.");
    glPopMatrix();
    // The texture stays bound after the call.
    texture_bind(texture_table, "flatsky");
    glPushMatrix();
        glTranslatef(0, 5000, 0);
        glScalef(850, 0, 850);  // flattened to a plane: the y scale is 0
        geox_draw_textured(mesh_plane);
    glPopMatrix();
}

void scene_sky_dome() {
    texture_bind(texture_table, "sky");
    glPushMatrix();
        glScalef(50, 50, 50);
        geox_draw_textured(mesh_sphere);
    glPopMatrix();
}

// One draw from the shared sequence per plane, in index order, so every later draw of the load
// moves by n; each turn is that draw times 1440 degrees.
std::vector<float> scene_plane_ball_turns(int32_t n) {
    std::vector<float> turns;
    for (int32_t i = 0; i < n; ++i) turns.push_back(static_cast<float>(globals_random() * 1440));
    return turns;
}

uint32_t scene_plane_ball_list_build(const std::vector<float>& turns) {
    // The push and pop run at once; nothing inside the list pushes, so the
    // recorded turns accumulate plane after plane.
    glPushMatrix();
        const uint32_t list = glGenLists(1);
        glNewList(list, GL_COMPILE);
            for (const float angle : turns) {
                // All planes share one axis, so the angles add up: with turns 10 and 20, the
                // second plane ends up at 30 degrees.
                glRotatef(angle, 1, 0.7f, 1.2f);
                geox_draw_textured(mesh_plane);
            }
        glEndList();
    glPopMatrix();
    return list;
}

namespace {

// Additive blending with depth writes off: the planes brighten what lies behind them in any order
// and hide nothing drawn later, though the depth test can still hide them.
void ball_light_on() {
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE);
    glDepthMask(GL_FALSE);
    texture_bind(texture_table, "lightsphere");
}

// The blend function is left at (ONE, ONE); the next blended draw must set its own.
void ball_light_off() {
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
}

}  // namespace

void scene_plane_ball_list_draw(uint32_t list, float s) {
    ball_light_on();
    glPushMatrix();
        glScalef(s, s, s);
        glCallList(list);
    glPopMatrix();
    ball_light_off();
}

void scene_plane_ball_list_draw(uint32_t list, float x, float y, float z, float s) {
    ball_light_on();
    glPushMatrix();
        // Translating before scaling keeps x, y and z in unscaled units.
        glTranslatef(x, y, z);
        glScalef(s, s, s);
        glCallList(list);
    glPopMatrix();
    ball_light_off();
}

void scene_leaf_setup(LeafTransparency transparency) {
    // The two modes touch different state, so the same value must reach scene_leaf_reset to undo
    // exactly this set-up.
    if (transparency == LeafTransparency::alpha_test) {
        // The leaf textures keep the texels whose alpha is below one half.
        glEnable(GL_ALPHA_TEST);
        glAlphaFunc(GL_LESS, 0.5f);
    } else {
        glDepthMask(GL_FALSE);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    }
}

void scene_leaf_reset(LeafTransparency transparency) {
    if (transparency == LeafTransparency::alpha_test) {
        glAlphaFunc(GL_ALWAYS, 0);
        glDisable(GL_ALPHA_TEST);
    } else {
        glDisable(GL_BLEND);
        glDepthMask(GL_TRUE);
    }
}

const char* leaf_kind_texture(int32_t kind) {
    static const char* const names[] = {"leaf1", "leaf2", "leaf3", "leaf4", "leaf5"};
    // Kind 1 maps to index 0, so kind 3 gives "leaf3".
    return names[kind - 1];
}

void scene_bind_leaf_texture(const TLeafField& field, int32_t kind) {
    if (field.texture)
        texture_bind(texture_table, field.texture);
    else
        texture_bind(texture_table, leaf_kind_texture(kind));
}

void leaf_spin(TLeafStep& leaf, int32_t q, int32_t i, int32_t n, float t, float ph, float f, int32_t m) {
    // Formed in extended precision, handed to the GL as floats.
    const long double w = i * 2.12L / n + 1;
    const long double b = 1.17L * t * w + ph;
    if ((q & 1) == 0) {
        leaf_rotate(leaf, static_cast<float>(b * f), static_cast<float>(0.7259231L * w), 1, 0.52389467f);
    } else {
        // The odd axis weight has a divisor of its own, which differs in the atom scene.
        const long double wm = i * 2.12L / m + 1;
        // The odd branch reverses the angle and moves the w-dependent weight from the x to the z
        // component.
        leaf_rotate(leaf, static_cast<float>(-(b * f)), 0.7259231f, 1, static_cast<float>(0.52389468L * wm));
    }
}

void leaf_drift(TLeafStep& leaf, const TLeafDrift& drift, int32_t i, const TVector3& at, float phase, float p) {
    // w runs from 1 at i = 0 to 4 at i = n. The height clock runs six times slower than the tumble
    // clock, so for instance top 300, drop 300 and a height clock of 0.5 give a height of 150.
    const long double w = 3.0L * i / drift.n + 1;
    const long double u = leaf_drift_clock(w, p, phase);
    const float height = static_cast<float>(drift.top - drift.drop * leaf_drift_clock(w, p / 6.0L, phase));
    leaf_translate(leaf, at.x, height, at.z);
    leaf_scale(leaf, drift.scale, drift.scale, drift.scale);
    leaf_rotate(leaf, static_cast<float>(std::sin(6 * pi * u) * 0.2L * 360), 1, 0, 0.8f);
    leaf_rotate(leaf, static_cast<float>(drift.turn * u), 0, (i & 1) ? -1.0f : 1.0f, 0);
}

// Only the fraction remains: w = 2, p = 0.6 and phase 0.3 give 1.5, so the clock reads 0.5.
long double leaf_drift_clock(long double w, long double p, long double phase) { return frac(w * p + phase); }

void scene_shadow_decal_look(float a, bool shown) {
    texture_bind(texture_table, "bigshadow");
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // Blending is left on here; scene_shadow_decal turns it off after the plane is drawn.
    glColor4f(1, 1, 1, 0);
    if (shown) glColor4f(1, 1, 1, a);
}
