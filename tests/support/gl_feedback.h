// Runs GL drawing in feedback mode and hands back the polygons it produced,
// with window position, colour and texture coordinates of every vertex.
#pragma once

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

struct FeedbackVertex {
    float x, y, z;     // window coordinates, origin bottom-left
    float r, g, b, a;  // colour
    float s, t;        // texture coordinates
};

using FeedbackPolygon = std::vector<FeedbackVertex>;

template <typename Draw>
std::vector<FeedbackPolygon> feedback_polygons(Draw draw) {
    static std::vector<GLfloat> buffer(1 << 20);
    glFeedbackBuffer(static_cast<GLsizei>(buffer.size()), GL_3D_COLOR_TEXTURE, buffer.data());
    glRenderMode(GL_FEEDBACK);
    draw();
    const GLint used = glRenderMode(GL_RENDER);
    if (used < 0) throw std::runtime_error("feedback buffer overflow");

    constexpr int vertex_floats = 3 + 4 + 4;
    const auto vertex_at = [&](GLint at) {
        const GLfloat* f = &buffer[static_cast<size_t>(at)];
        return FeedbackVertex{f[0], f[1], f[2], f[3], f[4], f[5], f[6], f[7], f[8]};
    };
    std::vector<FeedbackPolygon> polygons;
    for (GLint i = 0; i < used;) {
        const GLint token = static_cast<GLint>(buffer[static_cast<size_t>(i++)]);
        if (token == GL_POLYGON_TOKEN) {
            const GLint n = static_cast<GLint>(buffer[static_cast<size_t>(i++)]);
            FeedbackPolygon polygon;
            for (GLint k = 0; k < n; ++k, i += vertex_floats) polygon.push_back(vertex_at(i));
            polygons.push_back(polygon);
        } else if (token == GL_PASS_THROUGH_TOKEN) {
            i += 1;
        } else if (token == GL_LINE_TOKEN || token == GL_LINE_RESET_TOKEN) {
            i += 2 * vertex_floats;
        } else {  // points, bitmaps and pixel rectangles carry one vertex
            i += vertex_floats;
        }
    }
    return polygons;
}

// The vertices of the first polygons of the list, in order.
inline std::vector<FeedbackVertex> feedback_vertices(const std::vector<FeedbackPolygon>& polygons) {
    std::vector<FeedbackVertex> out;
    for (const FeedbackPolygon& p : polygons) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// Window positions compared bit for bit, corner by corner: against the same
// mesh drawn under the transform calls in their required order, this sees a
// swap of two calls that commute in exact arithmetic but round differently.
inline void expect_same_window_corners(const FeedbackPolygon& got, const FeedbackPolygon& want,
                                       const std::string& what) {
    ASSERT_EQ(got.size(), want.size()) << what;
    for (size_t k = 0; k < got.size(); ++k) {
        EXPECT_EQ(got[k].x, want[k].x) << what << ", corner " << k;
        EXPECT_EQ(got[k].y, want[k].y) << what << ", corner " << k;
        EXPECT_EQ(got[k].z, want[k].z) << what << ", corner " << k;
    }
}

// The first vertex at window position (x, y) among the given vertices, or null.
inline const FeedbackVertex* feedback_find(const std::vector<FeedbackVertex>& vertices, float x,
                                           float y) {
    for (const FeedbackVertex& v : vertices)
        if (std::fabs(v.x - x) < 0.01f && std::fabs(v.y - y) < 0.01f) return &v;
    return nullptr;
}

// Three directional lights along +X, +Y and +Z in red, green and blue and no
// ambient term: a normal handed to the GL comes back in feedback as the colour
// of its positive components. (The show itself never lights anything.)
inline void light_normals_as_colours() {
    const GLfloat zero[] = {0, 0, 0, 1};
    const GLfloat one[] = {1, 1, 1, 1};
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, zero);
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, zero);
    glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, zero);
    glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, zero);
    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, one);
    const GLfloat directions[3][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};
    const GLfloat colours[3][4] = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}};
    for (int i = 0; i < 3; ++i) {
        glLightfv(GL_LIGHT0 + i, GL_POSITION, directions[i]);
        glLightfv(GL_LIGHT0 + i, GL_DIFFUSE, colours[i]);
        glLightfv(GL_LIGHT0 + i, GL_SPECULAR, zero);
        glLightfv(GL_LIGHT0 + i, GL_AMBIENT, zero);
        glEnable(GL_LIGHT0 + i);
    }
    glEnable(GL_LIGHTING);
}
