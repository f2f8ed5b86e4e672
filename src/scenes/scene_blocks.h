// The building blocks that many scene draws share: mesh sets, the yard
// backdrop, the additive ball of light planes, leaf fields, the leaf spin and
// drift, and the shadow decal. The scenes pass their numbers and per-item
// steps in.
#pragma once

#include <GL/gl.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/tve_camera.h"
#include "engine/tve_geox.h"
#include "scenes/globaldata.h"
#include "scenes/scene_leafbatch.h"

// Binds prefix + texture key and draws each mesh of the set, in order.
void scene_draw_mesh_set(const TGeoxScene& set, std::string_view prefix);

// The per-mesh transform form: each mesh gets its own matrix push, with
// transform(k) issued after the push and before the mesh is drawn.
template <typename Transform>
void scene_draw_mesh_set(const TGeoxScene& set, std::string_view prefix, Transform transform);

// The yard meshes and the far sky plane above them; leaves "flatsky" bound.
void scene_yard_backdrop();

// The "sky" texture on mesh_sphere scaled by 50 around the origin (the giorl
// and subbaken scenes; the meadow draws a dome of its own).
void scene_sky_dome();

// The turns of a ball of N planes, one random draw each (CPU only); then the
// ball compiled from them: each plane after its turn, with no matrix push
// inside the list, so the turns accumulate when it runs.
std::vector<float> scene_plane_ball_turns(int32_t n);
uint32_t scene_plane_ball_list_build(const std::vector<float>& turns);
// Adds the ball to the frame without writing depth; the blend function stays (ONE, ONE).
void scene_plane_ball_list_draw(uint32_t list, float s);
void scene_plane_ball_list_draw(uint32_t list, float x, float y, float z, float s);

// How leaves are kept from hiding each other: the alpha test keeps texels of
// alpha below one half; the blended form writes no depth.
enum class LeafTransparency { alpha_test, blended };
// Where the transparency set-up and reset run: once around the field, around
// every kind, or not at all (the scene issues them itself).
enum class LeafBracket { field, kind, none };

struct TLeafField {
    // The one texture of every kind, or null for "leaf" followed by the kind number.
    const char* texture = nullptr;
    int32_t kinds = 1;     // kind numbers run from 1 to kinds
    int32_t leaves = 0;    // per kind; leaf indices run from 0 to leaves - 1
    LeafTransparency transparency = LeafTransparency::alpha_test;
    LeafBracket bracket = LeafBracket::field;
    bool bind_before_setup = false;  // some scenes bind the texture before the set-up
};

void scene_leaf_setup(LeafTransparency transparency);
void scene_leaf_reset(LeafTransparency transparency);
// "leaf" followed by the kind number in decimal, for kinds 1 to 5.
const char* leaf_kind_texture(int32_t kind);

// Every leaf is the leaf mesh under the transforms (and colour) that
// step(leaf, kind, j) gives it through the leaf_ calls on `leaf`; leaves for
// which shown(kind, j) is false are left out. Each kind goes to the GL as one
// batch (see scene_leafbatch).
template <typename Step, typename Shown>
void scene_leaf_field(const TLeafField& field, Step step, Shown shown);
template <typename Step>
void scene_leaf_field(const TLeafField& field, Step step);
// The leaves of one kind under the texture already bound, without set-up or reset.
template <typename Step, typename Shown>
void scene_leaf_kind(int32_t kind, int32_t leaves, Step step, Shown shown);
template <typename Step>
void scene_leaf_kind(int32_t kind, int32_t leaves, Step step);

// One rotation that makes a leaf tumble; the parity of q picks the axis.
void leaf_spin(TLeafStep& leaf, int32_t q, int32_t i, int32_t n, float t, float ph, float f, int32_t m);

// The drift of the giorl and stair leaves: leaf i, at rate w = 3 i / n + 1,
// sinks from `top` by `drop` on the clock (w p / 6 + phase) and wraps, is
// scaled, tumbles about (1, 0, 0.8) and turns `turn` degrees about y, the
// other way for an odd leaf, per cycle of the clock (w p + phase).
struct TLeafDrift {
    int32_t n;
    long double top, drop;
    float scale;
    long double turn;
};
void leaf_drift(TLeafStep& leaf, const TLeafDrift& drift, int32_t i, const TVector3& at, float phase, float p);
// The fraction of its cycle a leaf of rate w and the given phase has made at
// progress p: frac(w p + phase), kept extended, since both turns are taken
// from it before rounding.
long double leaf_drift_clock(long double w, long double p, long double phase);

enum class DecalDepth { writes_off, writes_left_on };
// The "bigshadow" blot on mesh_plane; alpha a applies only when shown holds
// (otherwise the decal is drawn with alpha 0). transform() runs after the push.
template <typename Transform>
void scene_shadow_decal(float a, bool shown, DecalDepth depth, Transform transform);

// ---- definitions of the templates ----

void scene_bind_mesh_texture(std::string_view prefix, std::string_view key);
void scene_bind_leaf_texture(const TLeafField& field, int32_t kind);
void scene_shadow_decal_look(float a, bool shown);

template <typename Transform>
void scene_draw_mesh_set(const TGeoxScene& set, std::string_view prefix, Transform transform) {
    for (int32_t k = 0; k < set.count; ++k) {
        scene_bind_mesh_texture(prefix, set.filteredNames[static_cast<size_t>(k)]);
        glPushMatrix();
            transform(k);
            geox_draw_textured(set.meshes[static_cast<size_t>(k)]);
        glPopMatrix();
    }
}

template <typename Step, typename Shown>
void scene_leaf_kind(int32_t kind, int32_t leaves, Step step, Shown shown) {
    leaf_batch_begin(leaves);
    for (int32_t j = 0; j < leaves; ++j) {
        if (!shown(kind, j)) continue;
        TLeafStep& leaf = leaf_batch_next();
        step(leaf, kind, j);
        leaf_batch_add();
    }
    leaf_batch_end();
}

template <typename Step, typename Shown>
void scene_leaf_field(const TLeafField& field, Step step, Shown shown) {
    const bool per_field = field.bracket == LeafBracket::field;
    const bool per_kind = field.bracket == LeafBracket::kind;
    if (per_field && !field.bind_before_setup) scene_leaf_setup(field.transparency);
    for (int32_t kind = 1; kind <= field.kinds; ++kind) {
        const bool setup_now = per_kind || (per_field && field.bind_before_setup && kind == 1);
        if (setup_now && !field.bind_before_setup) scene_leaf_setup(field.transparency);
        scene_bind_leaf_texture(field, kind);
        if (setup_now && field.bind_before_setup) scene_leaf_setup(field.transparency);
        scene_leaf_kind(kind, field.leaves, step, shown);
        if (per_kind) scene_leaf_reset(field.transparency);
    }
    if (per_field) scene_leaf_reset(field.transparency);
}

template <typename Step>
void scene_leaf_kind(int32_t kind, int32_t leaves, Step step) {
    scene_leaf_kind(kind, leaves, step, [](int32_t, int32_t) { return true; });
}

template <typename Step>
void scene_leaf_field(const TLeafField& field, Step step) {
    scene_leaf_field(field, step, [](int32_t, int32_t) { return true; });
}

template <typename Transform>
void scene_shadow_decal(float a, bool shown, DecalDepth depth, Transform transform) {
    if (depth == DecalDepth::writes_off) glDepthMask(GL_FALSE);
    glPushMatrix();
        scene_shadow_decal_look(a, shown);
        transform();
        geox_draw_textured(mesh_plane);
        glDisable(GL_BLEND);
    glPopMatrix();
    if (depth == DecalDepth::writes_off) glDepthMask(GL_TRUE);
}
