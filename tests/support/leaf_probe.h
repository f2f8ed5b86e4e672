// A probe for leaf fields: the leaf mesh replaced by two triangles whose
// corners sit at the leaf's origin and at `size` along each of the GL's axes,
// every corner with a texture coordinate of its own. A feedback read-back
// finds every drawn leaf and where each of its four corners landed, and the
// corners are compared with the leaf's full transform composed here in
// double, so a wrong turn, order or scale moves a corner off its place.
#pragma once

#include <GL/gl.h>
#include <GL/glu.h>

#include <array>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/tve_geox.h"
#include "scenes/globaldata.h"
#include "support/gl_feedback.h"

// The corners' texture coordinates: origin, then the ends of x, y and z.
inline constexpr std::array<std::array<float, 2>, 4> probe_codes = {
    {{0.3125f, 0.6875f}, {0.8125f, 0.6875f}, {0.3125f, 0.1875f}, {0.8125f, 0.1875f}}};

// The probe in place of the show's leaf: its mesh (which the batch
// transforms) and its list compiled from it as the start-up compiles the leaf
// list (which the leaf-by-leaf reference calls). Gives back the list, for the
// test to delete.
inline GLuint install_probe_leaf(float size) {
    TGeoxData& m = mesh_leafsmall;
    m = TGeoxData{};
    // File axes: the GL gets (x, z, y), so the GL's z end is stored in y.
    const std::array<std::array<float, 3>, 4> at = {{{0, 0, 0}, {size, 0, 0}, {0, 0, size}, {0, size, 0}}};
    for (size_t k = 0; k < 4; ++k)
        m.vertices.push_back({at[k][0], at[k][1], at[k][2], probe_codes[k][0], probe_codes[k][1], 0.25f * k, 0, 1});
    m.faces = {{0, 1, 2, 0, 0, 0}, {3, 0, 1, 0, 0, 0}};
    m.vertexCount = 4;
    m.faceCount = 2;
    const GLuint list = glGenLists(1);
    glNewList(list, GL_COMPILE);
        geox_draw_flags(m, true, false, true);
    glEndList();
    m.displayList = static_cast<int32_t>(list);
    return list;
}

// One leaf read back: its corners in window coordinates, origin first.
struct ProbeLeaf {
    std::array<FeedbackVertex, 4> corner;
};

inline int probe_code(const FeedbackVertex& v) {
    for (size_t k = 0; k < 4; ++k)
        if (v.s == probe_codes[k][0] && v.t == probe_codes[k][1]) return static_cast<int>(k);
    return -1;
}

// Whole probe leaves in drawing order: the first triangle (origin, x, y)
// followed at once by the second (z, origin, x). A triangle the clipper cut
// carries other coordinates and drops its leaf.
inline std::vector<ProbeLeaf> probe_leaves(const std::vector<FeedbackPolygon>& polygons) {
    const auto is = [](const FeedbackPolygon& p, int a, int b, int c) {
        return p.size() == 3 && probe_code(p[0]) == a && probe_code(p[1]) == b && probe_code(p[2]) == c;
    };
    std::vector<ProbeLeaf> out;
    for (size_t k = 0; k + 1 < polygons.size(); ++k) {
        if (!is(polygons[k], 0, 1, 2) || !is(polygons[k + 1], 3, 0, 1)) continue;
        out.push_back({{polygons[k][0], polygons[k][1], polygons[k][2], polygons[k + 1][0]}});
        ++k;
    }
    return out;
}

// A transform built call by call as the GL's matrix stack builds it
// (translate, rotate, scale each multiplying on the right), but in double.
struct ProbeMatrix {
    std::array<double, 16> m{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};  // column-major

    ProbeMatrix& multiply(const std::array<double, 16>& b) {
        std::array<double, 16> r{};
        for (int col = 0; col < 4; ++col)
            for (int row = 0; row < 4; ++row)
                for (int k = 0; k < 4; ++k) r[col * 4 + row] += m[k * 4 + row] * b[col * 4 + k];
        m = r;
        return *this;
    }
    ProbeMatrix& translate(double x, double y, double z) {
        return multiply({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, y, z, 1});
    }
    ProbeMatrix& scale(double x, double y, double z) {
        return multiply({x, 0, 0, 0, 0, y, 0, 0, 0, 0, z, 0, 0, 0, 0, 1});
    }
    // Degrees about the axis (x, y, z), counter-clockwise looking down the axis.
    ProbeMatrix& rotate(double degrees, double x, double y, double z) {
        const double len = std::sqrt(x * x + y * y + z * z);
        x /= len, y /= len, z /= len;
        const double a = degrees * 3.14159265358979323846 / 180;
        const double c = std::cos(a), s = std::sin(a), t = 1 - c;
        return multiply({t * x * x + c, t * x * y + s * z, t * x * z - s * y, 0,
                         t * x * y - s * z, t * y * y + c, t * y * z + s * x, 0,
                         t * x * z + s * y, t * y * z - s * x, t * z * z + c, 0, 0, 0, 0, 1});
    }
    std::array<double, 4> apply(double x, double y, double z) const {
        std::array<double, 4> r{};
        for (int row = 0; row < 4; ++row) r[row] = m[row] * x + m[4 + row] * y + m[8 + row] * z + m[12 + row];
        return r;
    }
};

// The camera and projection the GL holds now, and the window.
struct ProbeView {
    ProbeMatrix model, projection;
    std::array<GLint, 4> viewport{};
};

inline ProbeView probe_view() {
    ProbeView v;
    glGetDoublev(GL_MODELVIEW_MATRIX, v.model.m.data());
    glGetDoublev(GL_PROJECTION_MATRIX, v.projection.m.data());
    glGetIntegerv(GL_VIEWPORT, v.viewport.data());
    return v;
}

// What one leaf should show: its own transform (the camera comes from the
// view) and its colour, compared exactly.
struct ProbeExpect {
    ProbeMatrix leaf;
    std::array<float, 4> colour;
};

struct ProbeCorner {
    double x, y;     // window
    bool inside;     // well within the window and between the near and far planes
};

// Where the probe's four corners of a leaf land under the view.
inline std::array<ProbeCorner, 4> probe_corners(const ProbeView& view, const ProbeMatrix& leaf, float size) {
    ProbeMatrix full = view.projection;
    full.multiply(view.model.m).multiply(leaf.m);
    const std::array<std::array<double, 3>, 4> at = {{{0, 0, 0}, {size, 0, 0}, {0, size, 0}, {0, 0, size}}};
    std::array<ProbeCorner, 4> out{};
    for (size_t k = 0; k < 4; ++k) {
        const auto c = full.apply(at[k][0], at[k][1], at[k][2]);
        const double w = c[3];
        // A margin on the window's edges only: depth in clip space crowds
        // towards the far plane, so one there would rule out every far leaf.
        out[k].inside = w > 0 && std::fabs(c[0]) < 0.98 * w && std::fabs(c[1]) < 0.98 * w && std::fabs(c[2]) < w;
        out[k].x = view.viewport[0] + (c[0] / w + 1) * view.viewport[2] / 2;
        out[k].y = view.viewport[1] + (c[1] / w + 1) * view.viewport[3] / 2;
    }
    return out;
}

// Compares the leaves read back with the expected ones in drawing order.
// Every expected leaf whose corners lie well inside the window and between
// the near and far planes must come back with each corner within `tolerance`
// pixels and its colour exact; one that reaches an edge may be missing. Gives back how many matched
// and the first mismatch in `why`.
inline size_t probe_match(const std::vector<ProbeLeaf>& got, const std::vector<ProbeExpect>& want,
                          const ProbeView& view, float size, double tolerance, std::string& why) {
    const auto differs = [&](const ProbeLeaf& g, const ProbeExpect& e, const std::array<ProbeCorner, 4>& at,
                             std::ostringstream* say) {
        for (size_t k = 0; k < 4; ++k) {
            const FeedbackVertex& v = g.corner[k];
            const double dx = v.x - at[k].x, dy = v.y - at[k].y;
            if (std::fabs(dx) > tolerance || std::fabs(dy) > tolerance) {
                if (say) *say << "corner " << k << " at (" << v.x << ", " << v.y << "), expected (" << at[k].x
                              << ", " << at[k].y << ")";
                return true;
            }
            if (v.r != e.colour[0] || v.g != e.colour[1] || v.b != e.colour[2] || v.a != e.colour[3]) {
                if (say) *say << "colour (" << v.r << ", " << v.g << ", " << v.b << ", " << v.a << "), expected ("
                              << e.colour[0] << ", " << e.colour[1] << ", " << e.colour[2] << ", " << e.colour[3] << ")";
                return true;
            }
        }
        return false;
    };
    size_t g = 0;
    for (size_t n = 0; n < want.size(); ++n) {
        const auto at = probe_corners(view, want[n].leaf, size);
        if (g < got.size() && !differs(got[g], want[n], at, nullptr)) {
            ++g;
            continue;
        }
        const bool inside = at[0].inside && at[1].inside && at[2].inside && at[3].inside;
        if (!inside) continue;
        std::ostringstream say;
        say << "expected leaf " << n << ": ";
        if (g < got.size())
            differs(got[g], want[n], at, &say);
        else
            say << "missing";
        why = say.str();
        return g;
    }
    if (g != got.size()) why = std::to_string(got.size() - g) + " leaves read back beyond the expected ones";
    return g;
}

// Checks the leaves of a read-back against the expected ones under the
// matrices now loaded (the scene's camera: apply it again after a frame).
// Gives back how many matched.
inline size_t expect_probe_leaves(const std::vector<FeedbackPolygon>& polygons, const std::vector<ProbeExpect>& want,
                                  float size, double tolerance = 0.01) {
    std::string why;
    const size_t n = probe_match(probe_leaves(polygons), want, probe_view(), size, tolerance, why);
    EXPECT_EQ(why, "");
    return n;
}

// A world point in window coordinates under the matrices now loaded.
struct ProjectedPoint {
    double x, y;
};
inline ProjectedPoint project_point(double x, double y, double z) {
    std::array<GLdouble, 16> model{}, projection{};
    std::array<GLint, 4> viewport{};
    glGetDoublev(GL_MODELVIEW_MATRIX, model.data());
    glGetDoublev(GL_PROJECTION_MATRIX, projection.data());
    glGetIntegerv(GL_VIEWPORT, viewport.data());
    GLdouble wx = 0, wy = 0, wz = 0;
    gluProject(x, y, z, model.data(), projection.data(), viewport.data(), &wx, &wy, &wz);
    return {wx, wy};
}

// The leaf spin as the building block defines it: weight w = 2.12 i / N + 1,
// angle (1.17 t w + ph) F about (0.7259231 w, 1, 0.52389467) for an even q,
// the opposite angle about (0.7259231, 1, 0.52389468 (2.12 i / M + 1)) for an
// odd one; formed in extended precision and handed over as floats.
inline ProbeMatrix& probe_spin(ProbeMatrix& m, int q, int i, int n, float t, float ph, float f, int mm) {
    const long double w = i * 2.12L / n + 1;
    const long double b = 1.17L * t * w + ph;
    if (q % 2 == 0) return m.rotate(static_cast<float>(b * f), static_cast<float>(0.7259231L * w), 1, 0.52389467f);
    const long double wm = i * 2.12L / mm + 1;
    return m.rotate(static_cast<float>(-(b * f)), 0.7259231f, 1, static_cast<float>(0.52389468L * wm));
}
