// The fixture of the four kill scenes' tests: camera path files written by the
// test, marker meshes whose polygons can be told apart in GL feedback, the
// system's generator written out again, and the leaf probe.
#pragma once

#include <GL/gl.h>
#include <GL/glu.h>
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "engine/tve_camera.h"
#include "engine/tve_frame.h"
#include "engine/tve_globals.h"
#include "engine/tve_textures.h"
#include "scenes/globaldata.h"
#include "support/gl_feedback.h"
#include "support/leaf_probe.h"
#include "support/scene_fixture.h"
#include "support/solid_texture.h"
#include "support/test_support.h"

namespace kill_test {

// Texture coordinates that mark whose polygon a feedback polygon is.
constexpr float figure_u = 0.5f, figure_v = 0.125f;

inline double next_random(uint32_t& seed) {
    seed = seed * 134775813u + 1u;
    const uint32_t r = static_cast<uint32_t>((static_cast<uint64_t>(seed) * 1000000u) >> 32);
    return static_cast<double>(static_cast<long double>(r) / 1000000.0L);
}

// A triangle with its first vertex at the origin, every vertex carrying (u, v).
// File axes: the GL gets (x, z, y).
inline TGeoxData marker_triangle(float u, float v, float size = 1) {
    TGeoxData mesh;
    mesh.vertices = {{0, 0, 0, u, v, 0, 1, 0}, {size, 0, 0, u, v, 0, 1, 0}, {0, size, 0, u, v, 0, 1, 0}};
    mesh.faces = {{0, 1, 2, 0, 1, 0}};
    mesh.vertexCount = 3;
    mesh.faceCount = 1;
    return mesh;
}

inline TGeoxScene marker_set(int count) {
    TGeoxScene set;
    set.count = count;
    for (int k = 0; k < count; ++k) {
        set.meshes.push_back(marker_triangle(figure_u, figure_v));
        set.filteredNames.push_back("part" + std::string(1, char('a' + k)));
    }
    return set;
}

// A square over -1..1 in the GL's x and z at height 0; its last vertex has
// texture coordinate (0, 1).
inline TGeoxData square_mesh() {
    TGeoxData mesh;
    mesh.vertices = {{-1, -1, 0, 0, 0, 0, 1, 0}, {1, -1, 0, 1, 0, 0, 1, 0},
                     {1, 1, 0, 1, 1, 0, 1, 0}, {-1, 1, 0, 0, 1, 0, 1, 0}};
    mesh.faces = {{0, 1, 2, 0, 1, 0}, {0, 2, 3, 0, 1, 0}};
    mesh.vertexCount = 4;
    mesh.faceCount = 2;
    return mesh;
}

// A path of n keys over one far view of the whole yard, told apart by its
// field of view (fov0 + key index), so that the sampled camera shows which
// path was sampled at which parameter.
inline TCameraPath view_path(int n, float fov0) {
    TCameraPath path{};
    path.count = n;
    for (int k = 0; k < n; ++k) {
        TCamera& c = path.cameras[static_cast<size_t>(k)];
        c.fov = fov0 + static_cast<float>(k);
        c.position = {0, 2000, 9000};
        c.target = {0, 500, 0};
        c.up = {0, 1, 0};
    }
    return path;
}

// A path of n keys that all hold one camera with a 60 degree view: a close
// look at part of a field, where a turn of a degree moves a leaf's corner by
// about a pixel.
inline TCameraPath close_path(TVector3 eye, TVector3 target, int n = 10) {
    TCameraPath path{};
    path.count = n;
    for (int k = 0; k < n; ++k) path.cameras[static_cast<size_t>(k)] = TCamera{60, eye, target, {0, 1, 0}};
    return path;
}

inline void write_path(const std::string& file, const TCameraPath& path) {
    std::vector<uint8_t> bytes(static_cast<size_t>(path.count) * sizeof(TCamera));
    std::memcpy(bytes.data(), path.cameras.data(), bytes.size());
    write_bytes(file, bytes);
}

inline TCamera sampled(const TCameraPath& path, float t) {
    TCamera c{};
    camera_path_sample(c, path, t);
    return c;
}

inline bool same_camera(const TCamera& a, const TCamera& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

struct Point {
    double x, y, z;
};

// What glRotatef(degrees, 0, 1, 0) does to a point.
inline Point turn_y(double degrees, const Point& p) {
    const double a = degrees * 3.14159265358979323846 / 180;
    return {p.x * std::cos(a) + p.z * std::sin(a), p.y, -p.x * std::sin(a) + p.z * std::cos(a)};
}

inline Point plus(const Point& a, const Point& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }

// World point to window coordinates with the matrices that are current now.
inline Point project(const Point& world) {
    std::array<GLdouble, 16> model{}, proj{};
    std::array<GLint, 4> viewport{};
    glGetDoublev(GL_MODELVIEW_MATRIX, model.data());
    glGetDoublev(GL_PROJECTION_MATRIX, proj.data());
    glGetIntegerv(GL_VIEWPORT, viewport.data());
    Point w{};
    gluProject(world.x, world.y, world.z, model.data(), proj.data(), viewport.data(), &w.x, &w.y, &w.z);
    return w;
}

inline bool marked(const FeedbackPolygon& p, float u, float v) {
    return !p.empty() && std::fabs(p[0].s - u) < 1e-6f && std::fabs(p[0].t - v) < 1e-6f;
}

inline std::vector<FeedbackPolygon> marked_polygons(const std::vector<FeedbackPolygon>& all, float u, float v) {
    std::vector<FeedbackPolygon> out;
    for (const FeedbackPolygon& p : all)
        if (marked(p, u, v)) out.push_back(p);
    return out;
}

// The scenes' shared media replaced by markers, an offscreen context and a
// working folder for the path files.
class KillScene : public ::testing::Test {
protected:
    void SetUp() override {
        gl_test_context();
        static bool effects_made = false;
        if (!effects_made) {
            frame_capture_texture = texture_create_empty(1024, 512);
            frame_small_texture = texture_create_empty(256, 256);
            frame_glow_texture = texture_create_empty(128, 128);
            effects_made = true;
        }
        texture_table_clear(texture_table);
        mesh_plane = square_mesh();
        meshset_yard = TGeoxScene{};
        meshset_killkiller = marker_set(2);
        meshset_killdead = marker_set(1);
        meshset_killself = marker_set(1);
        use_probe(1);
        glViewport(0, 0, 640, 480);
        glDisable(GL_CULL_FACE);
        glDisable(GL_ALPHA_TEST);
        glDisable(GL_BLEND);
        glDepthMask(GL_TRUE);
        glColor4f(1, 1, 1, 1);
    }

    void TearDown() override { glDeleteLists(probe_list, 1); }

    // The leaf probe with its corners `size` from the leaf's origin.
    void use_probe(float size) {
        if (probe_list) glDeleteLists(probe_list, 1);
        probe_list = install_probe_leaf(size);
        probe_size = size;
    }

    // The leaves of a frame against what they should show, under the camera
    // now applied; gives back how many matched.
    size_t expect_leaves(const std::vector<FeedbackPolygon>& polygons, const std::vector<ProbeExpect>& want) const {
        return expect_probe_leaves(polygons, want, probe_size);
    }

    GLuint probe_list = 0;
    float probe_size = 1;

    void write(const std::string& name, const TCameraPath& path) { write_path(dir.file("data/" + name), path); }

    ScopedTempDir dir;
    ScopedChdir in_dir{dir.path()};
};

// The current colour and a few switches, as the draw leaves them.
inline std::array<float, 4> current_colour() {
    std::array<float, 4> c{};
    glGetFloatv(GL_CURRENT_COLOR, c.data());
    return c;
}

inline GLint get_int(GLenum name) {
    GLint v = 0;
    glGetIntegerv(name, &v);
    return v;
}

// What every kill scene leaves: white with the given alpha, no alpha test or
// blending, depth test and texturing on, depth writes on.
inline void expect_state_after_draw(float alpha) {
    const auto c = current_colour();
    for (int k = 0; k < 3; ++k) EXPECT_FLOAT_EQ(c[static_cast<size_t>(k)], 1) << "colour " << k;
    EXPECT_FLOAT_EQ(c[3], alpha) << "colour alpha";
    EXPECT_FALSE(glIsEnabled(GL_ALPHA_TEST));
    EXPECT_EQ(get_int(GL_ALPHA_TEST_FUNC), GL_ALWAYS);
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
    GLboolean depth_writes = GL_FALSE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depth_writes);
    EXPECT_TRUE(depth_writes);
}

// What a frame drawn for real (not in feedback) left under a world point,
// with the matrices now current.
struct Under {
    Rgb colour;
    float depth;
    float depth_of_point;  // the point's own window depth
};

inline Under under(const Point& world) {
    const Point w = project(world);
    const int x = static_cast<int>(w.x), y = static_cast<int>(w.y);
    float depth = 0;
    glReadPixels(x, y, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
    return {read_pixel(x, y), depth, static_cast<float>(w.z)};
}

// How many pixels of the frame show mostly blue and how many mostly red.
struct Tints {
    int blue = 0, red = 0;
};

inline Tints frame_tints() {
    std::vector<uint8_t> px(640 * 480 * 3);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, 640, 480, GL_RGB, GL_UNSIGNED_BYTE, px.data());
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    Tints t;
    for (size_t k = 0; k < px.size(); k += 3) {
        t.blue += px[k + 2] > px[k] + 60;
        t.red += px[k] > px[k + 2] + 60;
    }
    return t;
}

// A path of ten keys whose field of view swings by two million from key to
// key, so that a path parameter one float step off gives another camera.
inline TCameraPath steep_path() {
    TCameraPath path = view_path(10, 0);
    for (int k = 0; k < 10; ++k) path.cameras[static_cast<size_t>(k)].fov = k % 2 ? 1e6f : -1e6f;
    return path;
}

// The progress at music time t of a window [0, 100000).
inline float progress_at(int32_t t) { return static_cast<float>(t / 100000.0L); }

// Times over which a camera follows `path` at factor · (p - minus); draw(t)
// samples global_camera as the scene does at time t.
struct CameraStretch {
    const char* what;
    std::function<void(int32_t)> draw;
    const TCameraPath* path;
    std::vector<int32_t> times;
    long double factor;
    float minus;
};

// At every time the camera must be the sample at the parameter formed in
// extended precision and rounded once; some of the times must tell it from
// the parameter formed in float, float(factor) · p.
inline void expect_parameter_rounded_once(const CameraStretch& c) {
    bool told = false;
    for (const int32_t t : c.times) {
        c.draw(t);
        const float p = progress_at(t) - c.minus;
        EXPECT_TRUE(same_camera(global_camera, sampled(*c.path, static_cast<float>(c.factor * p))))
            << c.what << ", t = " << t;
        told = told || !same_camera(global_camera, sampled(*c.path, static_cast<float>(c.factor) * p));
    }
    EXPECT_TRUE(told) << c.what << ": no time tells a float parameter apart";
}

// 48 times spread over [from, to).
inline std::vector<int32_t> spread_times(int32_t from, int32_t to) {
    std::vector<int32_t> times;
    for (int k = 0; k < 48; ++k) times.push_back(from + (k * 7919 + 7) % (to - from));
    return times;
}

inline void expect_window_point(const FeedbackVertex& got, const Point& world, const std::string& what) {
    const Point want = project(world);
    EXPECT_NEAR(got.x, want.x, 0.05) << what;
    EXPECT_NEAR(got.y, want.y, 0.05) << what;
}

}  // namespace kill_test
