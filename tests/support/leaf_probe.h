// A probe for leaf fields: a leaf list that draws one tiny triangle with its
// first corner at the leaf's origin and a texture coordinate nothing else
// uses, so a feedback read-back finds every drawn leaf and where it landed.
#pragma once

#include <GL/gl.h>
#include <GL/glu.h>

#include <array>
#include <cmath>
#include <vector>

#include "support/gl_feedback.h"

inline constexpr float probe_s = 0.3f;
inline constexpr float probe_t = 0.7f;

// Compiles the probe triangle into a list; 0.01 units wide, so even a leaf
// scaled by several hundred stays a speck that no clip plane cuts.
inline GLuint make_probe_leaf_list() {
    const GLuint list = glGenLists(1);
    glNewList(list, GL_COMPILE);
        glBegin(GL_TRIANGLES);
            glTexCoord2f(probe_s, probe_t);
            glVertex3f(0, 0, 0);
            glVertex3f(0.01f, 0, 0);
            glVertex3f(0, 0.01f, 0);
        glEnd();
    glEndList();
    return list;
}

inline bool is_probe(const FeedbackPolygon& polygon) {
    if (polygon.size() != 3) return false;
    for (const FeedbackVertex& v : polygon)
        if (std::fabs(v.s - probe_s) > 1e-6f || std::fabs(v.t - probe_t) > 1e-6f) return false;
    return true;
}

// The first corner of every probe triangle, in drawing order.
inline std::vector<FeedbackVertex> probe_origins(const std::vector<FeedbackPolygon>& polygons) {
    std::vector<FeedbackVertex> out;
    for (const FeedbackPolygon& p : polygons)
        if (is_probe(p)) out.push_back(p[0]);
    return out;
}

// The first corner of every probe triangle in drawing order, leaving out any
// wider than `max_extent` window units across its two legs: a later untextured
// quad that sets no texture coordinate inherits the probe's, and its triangles
// are told apart by their size.
inline std::vector<FeedbackVertex> small_probe_origins(const std::vector<FeedbackPolygon>& polygons,
                                                       float max_extent = 50) {
    std::vector<FeedbackVertex> out;
    for (const FeedbackPolygon& p : polygons)
        if (is_probe(p) && std::fabs(p[1].x - p[0].x) + std::fabs(p[2].y - p[0].y) < max_extent)
            out.push_back(p[0]);
    return out;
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
