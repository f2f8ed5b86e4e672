// The pond of the two water scenes. The live set is rewritten from the resting
// set on every frame, so nothing builds up between frames and both scenes can
// share it.
#include "scenes/scene_water.h"

#include <cmath>

#include "engine/tve_engine.h"
#include "engine/tve_geox.h"
#include "engine/tve_globals.h"
#include "engine/tve_textures.h"
#include "scenes/globaldata.h"
#include "scenes/scene_blocks.h"

namespace {

// Draws the load makes and throws away: 5 x 151 x 4.
constexpr int32_t water_unused_draws = 3020;

// Both copies are read from the same list, which the start-up refuses when it
// holds no water surface: the same meshes, with the same vertices, in both.
TGeoxData& live_surface() { return meshset_waterleafs_live.meshes[0]; }

template <typename Height>
void rewrite_heights(const TGeoxData& rest, TGeoxData& live, Height height) {
    for (size_t v = 0; v < rest.vertices.size(); ++v) live.vertices[v].z = height(rest.vertices[v]);
}

}  // namespace

float water_wave(const TWaterWave& wave, float a, float b) {
    // In double, which is several times cheaper than extended precision, as
    // long as the float it rounds to is certain to be the extended result's.
    // The two results differ by less than eps: both sines and their sum are
    // within a few double ulps of exact, arguments included; only near a
    // rounding boundary between two floats, and so near 0 above all, does
    // the extended form decide.
    const double t = wave.wave_time;
    const double amplitude = static_cast<double>(wave.amplitude);
    const double x1 = a / 4.0 + 40 * t;
    const double x2 = b / 4.0 + 35 * t;
    const double d = amplitude * (std::sin(x1) + std::sin(x2));
    const double eps = 1e-15 * std::fabs(amplitude) * (2 + std::fabs(x1) + std::fabs(x2));
    const float low = static_cast<float>(d - eps);
    if (low == static_cast<float>(d + eps)) return low;
    return water_wave_extended(wave, a, b);
}

float water_wave_extended(const TWaterWave& wave, float a, float b) {
    const long double t = wave.wave_time;
    const long double first = std::sin(a / 4.0L + 40 * t);
    const long double second = std::sin(b / 4.0L + 35 * t);
    return static_cast<float>(wave.amplitude * (first + second));
}

void water_load_draws() {
    for (int32_t i = 0; i < water_unused_draws; ++i) globals_random();
}

void water_load(TCameraPath& path, const std::string& file_name) {
    camera_path_load(path, file_name);
    water_load_draws();
}

void water_surface_heights(const TWaterWave& wave) {
    rewrite_heights(meshset_waterleafs.meshes[0], live_surface(), [&](const TGeoxVertex& r) {
        return static_cast<float>(5.0 * water_wave(wave, r.x, r.y));  // five times a float is exact in double
    });
}

void water_shadow_heights(const TWaterWave& wave, int32_t k) {
    const size_t i = static_cast<size_t>(k);
    rewrite_heights(meshset_waterleafs.meshes[i], meshset_waterleafs_live.meshes[i],
                    [&](const TGeoxVertex& r) {
                        return static_cast<float>(water_wave(wave, r.x, r.y) + 0.08L);
                    });
}

float water_leaf_lift(const TWaterWave& wave, int32_t k) {
    // The centre is in GL axes: its first and third parts are the stored x and y.
    const TVector3& c = waterleaf_centers[static_cast<size_t>(k)];
    return static_cast<float>(water_wave(wave, c.x, c.z) + 0.16L);
}

void water_surface_draw(GLenum dst_factor, float a) {
    texture_bind(texture_table, "waterleafs");
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, dst_factor);
    glColor4f(1, 1, 1, a);
    glPushMatrix();
        glScalef(1, 0.2f, 1);
        geox_draw_textured(live_surface());
    glPopMatrix();
    glDisable(GL_BLEND);
}

void water_surface_normals() {
    geox_face_normals(live_surface());
    geox_vertex_normals(live_surface());
}

void water_reflection(float a) {
    texture_bind(texture_table, "flatsky");
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    glColor4f(1, 1, 1, a);
    engine_sphere_map(true);
    glPushMatrix();
        glScalef(1, 0.2f, 1);
        geox_draw_smooth(live_surface());
    glPopMatrix();
    engine_sphere_map(false);
    glDisable(GL_BLEND);
    glColor4f(1, 1, 1, 1);
}

void water_leaf_shadows(const TWaterWave& wave, bool depth_writes) {
    if (!depth_writes) glDepthMask(GL_FALSE);
    texture_bind(texture_table, "leaf5shadow");
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE_MINUS_SRC_ALPHA, GL_SRC_ALPHA);
    for (int32_t k = 1; k < meshset_waterleafs.count; ++k) {
        water_shadow_heights(wave, k);
        geox_draw_textured(meshset_waterleafs_live.meshes[static_cast<size_t>(k)]);
    }
    glDisable(GL_BLEND);
    if (!depth_writes) glDepthMask(GL_TRUE);
}

void water_leaves(const TWaterWave& wave, std::optional<float> grey) {
    texture_bind(texture_table, "leaf3");
    if (grey) glColor4f(*grey, *grey, *grey, 1);
    scene_leaf_setup(LeafTransparency::alpha_test);
    for (int32_t k = 1; k < meshset_waterleafs.count; ++k) {
        glPushMatrix();
            glTranslatef(0, water_leaf_lift(wave, k), 0);
            geox_draw_textured(meshset_waterleafs.meshes[static_cast<size_t>(k)]);
        glPopMatrix();
    }
    scene_leaf_reset(LeafTransparency::alpha_test);
    if (grey) glColor4f(1, 1, 1, 1);
}
