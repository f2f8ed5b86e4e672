// The fixture of the two scenes whose leaves drift down and wrap, giorl and
// stair: the leaf probe in place of the leaf, their "leaf5" texture, every
// leaf parked out of sight, and where the drift puts a leaf, worked out in
// double from its motion.
#pragma once

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "engine/tve_camera.h"
#include "engine/tve_geox.h"
#include "engine/tve_textures.h"
#include "scenes/globaldata.h"
#include "support/leaf_probe.h"
#include "support/solid_texture.h"

// Leaf i of rate w = 3 i / n + 1 sinks from `top` by `drop` on the clock
// w p / 6 + phase and wraps, is scaled, tumbles about (1, 0, 0.8) by
// 72 sin(6 pi u) degrees and turns `turn` u degrees about y (about -y when i
// is odd), u being the fraction of the clock w p + phase.
struct DriftMotion {
    int n;
    double top, drop, scale, turn;
};

inline ProbeMatrix drift_model(const DriftMotion& m, int i, const TVector3& at, float phase, float p) {
    constexpr long double pi = 3.14159265358979323846264338327950288L;
    const auto fraction = [](long double x) { return x - std::trunc(x); };
    const long double w = 3.0L * i / m.n + 1;
    const long double u = fraction(w * p + phase);
    ProbeMatrix leaf;
    leaf.translate(at.x, static_cast<float>(m.top - m.drop * fraction(w * (p / 6.0L) + phase)), at.z)
        .scale(m.scale, m.scale, m.scale)
        .rotate(static_cast<float>(std::sin(6 * pi * u) * 0.2L * 360), 1, 0, 0.8)
        .rotate(static_cast<float>(m.turn * u), 0, i % 2 ? -1 : 1, 0);
    return leaf;
}

template <size_t N>
class DriftLeafScene : public ::testing::Test {
protected:
    DriftLeafScene(std::array<TVector3, N>& pos, std::array<float, N>& phase, float probe_size)
        : pos_(pos), phase_(phase), probe_size_(probe_size) {}

    void SetUp() override {
        texture_table_clear(texture_table);
        texture_table_add(texture_table, "leaf5", make_solid_texture(0, 255, 0, 0));
        probe_list_ = install_probe_leaf(probe_size_);
        mesh_sphere = TGeoxData{};
        for (TVector3& at : pos_) at = {100000, 0, 0};
        phase_.fill(0);
        glViewport(0, 0, 640, 480);
        // Not white: the stair takes the colour it finds (its container's glow
        // leaves this one), the giorl sets its own.
        glColor4f(1, 1, 1, 0.5f);
    }
    void TearDown() override { glDeleteLists(probe_list_, 1); }

    // The probe again, with its corners `size` from the leaf's origin.
    void use_probe(float size) {
        glDeleteLists(probe_list_, 1);
        probe_list_ = install_probe_leaf(size);
        probe_size_ = size;
    }

    // Every leaf of the tables `pos` and `phase` (put in place) where the
    // motion puts it at p, in `colour`.
    std::vector<ProbeExpect> every_leaf(const std::array<TVector3, N>& pos, const std::array<float, N>& phase,
                                        const DriftMotion& motion, float p, std::array<float, 4> colour) {
        pos_ = pos;
        phase_ = phase;
        std::vector<ProbeExpect> want;
        for (size_t i = 0; i < N; ++i)
            want.push_back({drift_model(motion, static_cast<int>(i), pos[i], phase[i], p), colour});
        return want;
    }

    std::array<TVector3, N>& pos_;
    std::array<float, N>& phase_;
    float probe_size_;
    GLuint probe_list_ = 0;
};
