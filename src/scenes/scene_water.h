// The pond shared by the two water scenes: the crossing waves that move the
// live copy of the water set, the surface, its sky reflection, the leaves'
// shadows and the floating leaves. Each scene passes its own numbers.
#pragma once

#include <GL/gl.h>

#include <cstdint>
#include <optional>
#include <string>

#include "engine/tve_camera.h"

// The numbers of one draw's waves: amplitude A and wave time T.
struct TWaterWave {
    long double amplitude;
    float wave_time;
};

// A·(sin(a/4 + 40T) + sin(b/4 + 35T)) in extended precision, rounded to
// float; a and b are the stored x and y of one point.
float water_wave_extended(const TWaterWave& wave, float a, float b);
// The same float, mostly computed in double (the extended form settles the
// values that double cannot).
float water_wave(const TWaterWave& wave, float a, float b);

// Reads the scene's camera path; the draws that follow are part of every run's
// fixed sequence of random values, though nothing uses them.
void water_load(TCameraPath& path, const std::string& file_name);
// Those draws, on the CPU only: every draw of either water scene's load.
void water_load_draws();

// Mesh 0 of the live set: five times the wave, so that the surface drawn at a
// fifth of its height shows the wave itself.
void water_surface_heights(const TWaterWave& wave);
// Live leaf mesh k flattened onto the wave, just above it.
void water_shadow_heights(const TWaterWave& wave, int32_t k);
// The height by which resting leaf k rides the wave at its centre.
float water_leaf_lift(const TWaterWave& wave, int32_t k);

// The textured surface, blended with (GL_SRC_ALPHA, dst_factor) at alpha a.
void water_surface_draw(GLenum dst_factor, float a);
// Face and then vertex normals of the live surface, from its unscaled heights.
void water_surface_normals();
// The sphere-mapped sky over the surface's triangles, added at alpha a; needs
// the less-or-equal depth test to pass over the surface drawn before it.
void water_reflection(float a);
// Every leaf's shadow, each rewritten just before it is drawn.
void water_leaf_shadows(const TWaterWave& wave, bool depth_writes);
// The resting leaves lifted by the wave, alpha-tested; given a grey, they are
// drawn in it and the colour is white again afterwards.
void water_leaves(const TWaterWave& wave, std::optional<float> grey);
