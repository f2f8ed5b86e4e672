// The two water scenes on the offscreen context: the load's path and random
// draws, the wave heights written into the live set against a model, the
// normals, the layers in their order with their geometry, the blending seen in
// pixels and the GL state a frame leaves.
#include "scenes/scene_waterover.h"
#include "scenes/scene_waterunder.h"

#include <GL/gl.h>
#include <GL/glu.h>
#include <gtest/gtest.h>
#include <quadmath.h>

#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/tve_camera.h"
#include "engine/tve_geox.h"
#include "engine/tve_globals.h"
#include "engine/tve_textures.h"
#include "scenes/globaldata.h"
#include "scenes/scene_water.h"
#include "support/gl_feedback.h"
#include "support/solid_texture.h"
#include "support/test_support.h"

namespace {

// A flat grid over -half..half in the stored x and y, at stored height 0.
TGeoxData grid_mesh(int n, float half) {
    TGeoxData mesh;
    for (int j = 0; j <= n; ++j)
        for (int i = 0; i <= n; ++i) {
            const float x = -half + 2 * half * i / n, y = -half + 2 * half * j / n;
            mesh.vertices.push_back({x, y, 0, float(i) / n, float(j) / n, 0, 0, 0});
        }
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            const int a = j * (n + 1) + i;
            mesh.faces.push_back({a, a + 1, a + n + 2, 0, 0, 0});
            mesh.faces.push_back({a, a + n + 2, a + n + 1, 0, 0, 0});
        }
    mesh.vertexCount = static_cast<int32_t>(mesh.vertices.size());
    mesh.faceCount = static_cast<int32_t>(mesh.faces.size());
    return mesh;
}

// A leaf that is not flat, so that its shadow's flattening shows.
TGeoxData leaf_mesh(float x, float y) {
    TGeoxData mesh;
    mesh.vertices = {{x, y, 0.3f, 0, 0, 0, 0, 0},
                     {x + 1, y, 0.5f, 1, 0, 0, 0, 0},
                     {x, y + 1.5f, 0.1f, 0, 1, 0, 0, 0},
                     {x + 0.2f, y + 0.1f, 0.2f, 0, 0, 0, 0, 0}};  // unused by the face
    mesh.faces = {{0, 1, 2, 0, 0, 0}};
    mesh.vertexCount = 4;
    mesh.faceCount = 1;
    return mesh;
}

// A triangle under the middle of the pond, inside the view from above, once
// the bottom's transform, (16, -3, -16) and a sixth, has placed it at
// (-4, -2, -6), (4, -2, -6), (0, -2, 2): its stored height 6 lifts it by 1.
TGeoxData bottom_mesh() {
    TGeoxData mesh;
    mesh.vertices = {{-120, 60, 6, 0, 0, 0, 0, 0},
                     {-72, 60, 6, 1, 0, 0, 0, 0},
                     {-96, 108, 6, 0, 1, 0, 0, 0}};
    mesh.faces = {{0, 1, 2, 0, 0, 0}};
    mesh.vertexCount = 3;
    mesh.faceCount = 1;
    return mesh;
}

// A sloping square small enough that the sky plane's transform keeps it
// inside the view from below: only the y scale of 0 lays it flat at 30.
TGeoxData sky_plane_mesh() {
    TGeoxData mesh;
    mesh.vertices = {{-0.25f, -0.25f, 1, 0, 0, 0, 0, 0}, {0.25f, -0.25f, 2, 1, 0, 0, 0, 0},
                     {0.25f, 0.25f, 3, 1, 1, 0, 0, 0}, {-0.25f, 0.25f, 4, 0, 1, 0, 0, 0}};
    mesh.faces = {{0, 1, 2, 0, 0, 0}, {0, 2, 3, 0, 0, 0}};
    mesh.vertexCount = 4;
    mesh.faceCount = 2;
    return mesh;
}

void put_f32(std::vector<uint8_t>& b, float f) {
    uint8_t raw[4];
    std::memcpy(raw, &f, 4);
    b.insert(b.end(), raw, raw + 4);
}

// Six records whose eye moves along x, so that the sampled view follows the
// path parameter; record 0 is never sampled.
std::vector<uint8_t> path_bytes(float ex, float ey, float ez, float ux, float uy, float uz) {
    std::vector<uint8_t> b;
    for (int k = 0; k < 6; ++k) {
        for (float f : {60.0f, ex + 0.4f * k, ey, ez, 0.0f, 0.0f, 0.0f, ux, uy, uz}) put_f32(b, f);
    }
    return b;
}

// The wave the scenes must produce, in double precision; T is the stored float.
double model_wave(double amplitude, float wave_time, float a, float b) {
    return amplitude * (std::sin(a / 4.0 + 40.0 * wave_time) + std::sin(b / 4.0 + 35.0 * wave_time));
}

// The wave worked out in quadruple precision and rounded to the nearest float;
// `near_tie` where it lies so near the midpoint of two floats that a result
// good to extended precision may round either way (its arguments, up to about
// 40, are rounded to 64 bits: an error of up to 2e-18).
struct TrueWave {
    float nearest;
    bool near_tie;
};
TrueWave true_wave(long double amplitude, float wave_time, float a, float b) {
    const __float128 t = wave_time;
    const __float128 w = static_cast<__float128>(amplitude) *
                         (sinq(static_cast<__float128>(a) / 4 + 40 * t) + sinq(static_cast<__float128>(b) / 4 + 35 * t));
    const float f = static_cast<float>(w);
    const float other = w > f ? std::nextafter(f, INFINITY) : std::nextafter(f, -INFINITY);
    const __float128 gap = fabsq(w - (static_cast<__float128>(f) + other) / 2);
    return {f, gap < static_cast<__float128>(4e-18)};
}

struct SceneKind {
    const char* name;
    long double amplitude;
    std::function<float(float)> wave_time;   // from the progress
    std::function<float(float)> camera_at;   // the path parameter, from the progress
    const char* path_file;
    std::function<tve_genericscene*()> scene;
};

tscene_waterover over_scene;
tscene_waterunder under_scene;

// The path parameters 0.8T and T, each rounded to float once.
const SceneKind over{"waterover", 0.23L, [](float p) { return p / 2; },
                     [](float p) { return float(0.8L * (p / 2)); }, "data\\waterover.camera",
                     [] { return &over_scene; }};
const SceneKind under{"waterunder", 0.42L, [](float p) { return float(p / 2.5L); },
                      [](float p) { return float(p / 2.5L); }, "data\\waterunder.camera",
                      [] { return &under_scene; }};

class WaterScenes : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        gl_test_context();
        dir = std::make_unique<ScopedTempDir>();
        write_bytes(dir->file("data/waterover.camera"), path_bytes(0, 12, 9, 0, 1, 0));
        write_bytes(dir->file("data/waterunder.camera"), path_bytes(0, -14, 0, 0, 0, -1));
        ScopedChdir in(dir->path());
        over_scene.load();
        under_scene.load();
        for (tve_genericscene* s : {static_cast<tve_genericscene*>(&over_scene),
                                    static_cast<tve_genericscene*>(&under_scene)}) {
            s->start_time = 0;
            s->end_time = 100000;
        }
    }
    static void TearDownTestSuite() { dir.reset(); }

    void SetUp() override {
        texture_table_clear(texture_table);
        meshset_waterleafs = TGeoxScene{};
        meshset_waterleafs.meshes = {grid_mesh(4, 4), leaf_mesh(1, 1), leaf_mesh(-3, 0.5f)};
        meshset_waterleafs.filteredNames = {"water", "leaf", "leaf"};
        meshset_waterleafs.count = 3;
        make_live_copy();
        meshset_dno = TGeoxScene{1, {bottom_mesh()}, {"sand"}};
        mesh_plane = sky_plane_mesh();
        glColor4f(1, 1, 1, 0.5f);  // as the glow of the frame before leaves it
        glDepthFunc(GL_LESS);
        glDisable(GL_DEPTH_TEST);
    }

    // The live copy starts off with heights that must all be overwritten.
    static void make_live_copy() {
        meshset_waterleafs_live = meshset_waterleafs;
        for (TGeoxData& m : meshset_waterleafs_live.meshes)
            for (TGeoxVertex& v : m.vertices) v.z = 99;
        waterleaf_centers = {};
        for (int32_t k = 1; k < meshset_waterleafs.count; ++k) {
            const TGeoxData& m = meshset_waterleafs.meshes[size_t(k)];
            double sx = 0, sy = 0, sz = 0;
            for (const TGeoxVertex& v : m.vertices) sx += v.x, sy += v.y, sz += v.z;
            const double n = m.vertexCount;
            waterleaf_centers[size_t(k)] = {float(sx / n), float(sz / n), float(sy / n)};
        }
    }

    static void surface_only() {
        meshset_waterleafs.meshes.resize(1);
        meshset_waterleafs.filteredNames.resize(1);
        meshset_waterleafs.count = 1;
        make_live_copy();
    }

    static std::unique_ptr<ScopedTempDir> dir;
};

std::unique_ptr<ScopedTempDir> WaterScenes::dir;

uint32_t lcg_advance(uint32_t seed, int steps) {
    for (int i = 0; i < steps; ++i) seed = seed * 134775813u + 1u;
    return seed;
}

TEST_F(WaterScenes, LoadReadsThePathAndSkipsItsDraws) {
    ScopedChdir in(dir->path());
    for (const SceneKind* kind : {&over, &under}) {
        SCOPED_TRACE(kind->name);
        random_seed = 0x34873137;
        kind->scene()->load();
        EXPECT_EQ(random_seed, lcg_advance(0x34873137, 3020));
    }
    // At progress 0 each camera stands at the path's first sampled record.
    const struct {
        const SceneKind* kind;
        float eye_y;
    } starts[] = {{&over, 12}, {&under, -14}};
    for (const auto& s : starts) {
        SCOPED_TRACE(s.kind->name);
        s.kind->scene()->draw(0);
        EXPECT_FLOAT_EQ(global_camera.position.x, 0.4f);
        EXPECT_FLOAT_EQ(global_camera.position.y, s.eye_y);
        EXPECT_FLOAT_EQ(global_camera.fov, 60);
    }
}

TEST_F(WaterScenes, CameraRunsAtTwoFifthsOfTheProgress) {
    // Both paths move the eye by 0.4 per record over 4 segments; 0.4p of the
    // path lies 1.6p records in, and the Hermite curve of evenly spaced
    // records is the straight line, so the eye's x is 0.4 + 0.64p.
    // To the bit, the camera is the path sampled at that parameter; at t = 77006
    // a single-precision 0.8f T would be one float step larger.
    for (const SceneKind* kind : {&over, &under})
        for (int32_t t : {25000, 62500, 77006, 99999}) {
            SCOPED_TRACE(std::string(kind->name) + " at " + std::to_string(t));
            kind->scene()->draw(t);
            const double p = t / 100000.0;
            EXPECT_NEAR(global_camera.position.x, 0.4 + 0.64 * p, 1e-5);

            TCameraPath path;
            {
                ScopedChdir in(dir->path());
                camera_path_load(path, kind->path_file);
            }
            TCamera want;
            camera_path_sample(want, path, kind->camera_at(scene_progress(*kind->scene(), t)));
            EXPECT_EQ(std::memcmp(&global_camera, &want, sizeof want), 0);
        }
}

TEST_F(WaterScenes, MissingCameraPathEndsTheProgram) {
    ScopedTempDir empty;
    ScopedChdir in(empty.path());
    EXPECT_EXIT(over_scene.load(), ::testing::ExitedWithCode(1), "waterover\\.camera");
    EXPECT_EXIT(under_scene.load(), ::testing::ExitedWithCode(1), "waterunder\\.camera");
}

TEST_F(WaterScenes, LiveHeightsFollowTheWavesWhileRestAndCentresStay) {
    const TGeoxScene rest_before = meshset_waterleafs;
    const auto centres_before = waterleaf_centers;
    for (const SceneKind* kind : {&over, &under})
        for (int32_t t : {0, 31250, 77777, 99999}) {
            SCOPED_TRACE(std::string(kind->name) + " at " + std::to_string(t));
            make_live_copy();
            kind->scene()->draw(t);
            const float wt = kind->wave_time(scene_progress(*kind->scene(), t));
            const auto wave = [&](float a, float b) { return model_wave(kind->amplitude, wt, a, b); };
            const auto exact = [&](float a, float b) { return true_wave(kind->amplitude, wt, a, b); };
            const TGeoxData& rest0 = meshset_waterleafs.meshes[0];
            const TGeoxData& live0 = meshset_waterleafs_live.meshes[0];
            for (size_t v = 0; v < rest0.vertices.size(); ++v) {
                const TGeoxVertex& r = rest0.vertices[v];
                EXPECT_NEAR(live0.vertices[v].z, 5 * wave(r.x, r.y), 4e-6) << "surface vertex " << v;
                // To the bit: the wave rounded to float, five times it, rounded once more.
                const TrueWave w = exact(r.x, r.y);
                if (!w.near_tie) {
                    EXPECT_EQ(live0.vertices[v].z, float(5.0L * w.nearest)) << "surface vertex " << v;
                }
                EXPECT_EQ(live0.vertices[v].x, r.x);
                EXPECT_EQ(live0.vertices[v].y, r.y);
            }
            // Shadows lie flat on the wave, whatever the leaf's own heights.
            for (size_t k = 1; k < 3; ++k)
                for (size_t v = 0; v < 4; ++v) {
                    const TGeoxVertex& r = meshset_waterleafs.meshes[k].vertices[v];
                    EXPECT_NEAR(meshset_waterleafs_live.meshes[k].vertices[v].z, wave(r.x, r.y) + 0.08,
                                2e-6)
                        << "shadow " << k << " vertex " << v;
                    const TrueWave w = exact(r.x, r.y);
                    if (!w.near_tie) {
                        EXPECT_EQ(meshset_waterleafs_live.meshes[k].vertices[v].z, float(w.nearest + 0.08L))
                            << "shadow " << k << " vertex " << v;
                    }
                }
            // The leaves' lift, from the wave at their centres.
            for (int32_t k = 1; k < 3; ++k) {
                const TVector3& c = waterleaf_centers[size_t(k)];
                const TrueWave w = exact(c.x, c.z);
                if (!w.near_tie) {
                    EXPECT_EQ(water_leaf_lift({kind->amplitude, wt}, k), float(w.nearest + 0.16L)) << "leaf " << k;
                }
            }
            for (size_t k = 0; k < 3; ++k)
                for (size_t v = 0; v < rest_before.meshes[k].vertices.size(); ++v)
                    EXPECT_EQ(meshset_waterleafs.meshes[k].vertices[v].z,
                              rest_before.meshes[k].vertices[v].z);
            for (size_t i = 0; i < waterleaf_centers.size(); ++i) {
                EXPECT_EQ(waterleaf_centers[i].x, centres_before[i].x);
                EXPECT_EQ(waterleaf_centers[i].y, centres_before[i].y);
                EXPECT_EQ(waterleaf_centers[i].z, centres_before[i].z);
            }
        }
    // At progress 0 the heights are 5A(sin(x/4) + sin(y/4)).
    over_scene.draw(0);
    const TGeoxVertex& corner = meshset_waterleafs_live.meshes[0].vertices[0];
    EXPECT_NEAR(corner.z, 5 * 0.23 * 2 * std::sin(-1.0), 4e-6);
}

TEST_F(WaterScenes, SurfaceNormalsComeFromTheUnscaledHeights) {
    for (const SceneKind* kind : {&over, &under}) {
        SCOPED_TRACE(kind->name);
        kind->scene()->draw(43210);
        const TGeoxData& live = meshset_waterleafs_live.meshes[0];
        std::vector<double> sum(live.vertices.size() * 3, 0);
        std::vector<int> uses(live.vertices.size(), 0);
        for (const TGeoxFace& f : live.faces) {
            // GL axes: (x, z, y) of the stored vertex.
            const auto gl = [&](int32_t i) {
                const TGeoxVertex& v = live.vertices[size_t(i)];
                return std::array<double, 3>{v.x, v.z, v.y};
            };
            const auto p0 = gl(f.a), p1 = gl(f.b), p2 = gl(f.c);
            const double u[3] = {p1[0] - p0[0], p1[1] - p0[1], p1[2] - p0[2]};
            const double w[3] = {p2[0] - p0[0], p2[1] - p0[1], p2[2] - p0[2]};
            double n[3] = {u[1] * w[2] - u[2] * w[1], u[2] * w[0] - u[0] * w[2], u[0] * w[1] - u[1] * w[0]};
            const double len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
            for (double& c : n) c /= len;
            EXPECT_NEAR(f.nx, n[0], 1e-5);
            EXPECT_NEAR(f.ny, n[1], 1e-5);
            EXPECT_NEAR(f.nz, n[2], 1e-5);
            for (int32_t i : {f.a, f.b, f.c}) {
                for (int c = 0; c < 3; ++c) sum[size_t(i) * 3 + size_t(c)] += n[c];
                ++uses[size_t(i)];
            }
        }
        for (size_t v = 0; v < live.vertices.size(); ++v) {
            EXPECT_NEAR(live.vertices[v].nx, sum[v * 3] / uses[v], 1e-5) << "vertex " << v;
            EXPECT_NEAR(live.vertices[v].ny, sum[v * 3 + 1] / uses[v], 1e-5) << "vertex " << v;
            EXPECT_NEAR(live.vertices[v].nz, sum[v * 3 + 2] / uses[v], 1e-5) << "vertex " << v;
        }
    }
}

// What one layer of the frame must look like in feedback: its colour, its
// polygon count and, where given, the GL position of corner c of face f. A
// layer without corners may reach past the view, where clipping cuts its
// triangles into several: it takes every polygon of its colour that comes next.
struct Layer {
    const char* name;
    float grey, alpha;
    int polygons;
    std::function<std::array<double, 3>(int f, int c)> corner;
    std::function<std::array<double, 2>(int f, int c)> texcoord = nullptr;  // where given
};

struct Camera {
    double modelview[16], projection[16];
    int viewport[4];
};

bool coloured(const FeedbackPolygon& poly, const Layer& layer) {
    return std::fabs(poly[0].r - layer.grey) < 0.005f && std::fabs(poly[0].g - layer.grey) < 0.005f &&
           std::fabs(poly[0].b - layer.grey) < 0.005f && std::fabs(poly[0].a - layer.alpha) < 0.005f;
}

// The GL may start a triangle at any of its corners, so each corner is looked
// for among the polygon's vertices.
void check_corners(const FeedbackPolygon& poly, const Layer& layer, int f, const Camera& cam) {
    ASSERT_EQ(poly.size(), 3u) << "polygon " << f << " was clipped";
    for (int c = 0; c < 3; ++c) {
        const auto p = layer.corner(f, c);
        double wx = 0, wy = 0, wz = 0;
        gluProject(p[0], p[1], p[2], cam.modelview, cam.projection, cam.viewport, &wx, &wy, &wz);
        const FeedbackVertex* found = nullptr;
        for (const FeedbackVertex& v : poly)
            if (std::fabs(v.x - wx) < 0.02 && std::fabs(v.y - wy) < 0.02) found = &v;
        EXPECT_TRUE(found) << "polygon " << f << " corner " << c << " expected at " << wx << ", " << wy;
        if (!found || !layer.texcoord) continue;
        const auto st = layer.texcoord(f, c);
        EXPECT_NEAR(found->s, st[0], 1e-4) << "polygon " << f << " corner " << c;
        EXPECT_NEAR(found->t, st[1], 1e-4) << "polygon " << f << " corner " << c;
    }
}

// The sphere-map coordinates of a surface vertex at `at` (in the world, the
// surface's scale applied) with the normal n, drawn under the camera times
// glScalef(1, 0.2, 1), by the GL's rule: u the unit vector to the vertex in eye
// space, n' the normal through the inverse transpose, not normalised,
// r = u - 2 n' (n' . u), m = 2 sqrt(rx^2 + ry^2 + (rz + 1)^2), (s, t) = r / m + 1/2.
std::array<double, 2> sphere_map_coords(const double* camera, const std::array<double, 3>& at,
                                        const std::array<double, 3>& n) {
    double e[3], m[3][3], cof[3][3];
    const double scale[3] = {1, 0.2f, 1};
    for (int i = 0; i < 3; ++i) {
        e[i] = camera[i] * at[0] + camera[4 + i] * at[1] + camera[8 + i] * at[2] + camera[12 + i];
        for (int j = 0; j < 3; ++j) m[i][j] = camera[j * 4 + i] * scale[j];
    }
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            cof[i][j] = m[(i + 1) % 3][(j + 1) % 3] * m[(i + 2) % 3][(j + 2) % 3] -
                        m[(i + 1) % 3][(j + 2) % 3] * m[(i + 2) % 3][(j + 1) % 3];
    const double det = m[0][0] * cof[0][0] + m[0][1] * cof[0][1] + m[0][2] * cof[0][2];
    const double len = std::sqrt(e[0] * e[0] + e[1] * e[1] + e[2] * e[2]);
    double ne[3], u[3], dot = 0;
    for (int i = 0; i < 3; ++i) {
        ne[i] = (cof[i][0] * n[0] + cof[i][1] * n[1] + cof[i][2] * n[2]) / det;
        u[i] = e[i] / len;
        dot += ne[i] * u[i];
    }
    double r[3];
    for (int i = 0; i < 3; ++i) r[i] = u[i] - 2 * ne[i] * dot;
    const double mm = 2 * std::sqrt(r[0] * r[0] + r[1] * r[1] + (r[2] + 1) * (r[2] + 1));
    return {r[0] / mm + 0.5, r[1] / mm + 0.5};
}

void check_layers(const std::vector<FeedbackPolygon>& polygons, const std::vector<Layer>& layers,
                  const Camera& cam) {
    size_t at = 0;
    for (const Layer& layer : layers) {
        SCOPED_TRACE(layer.name);
        if (!layer.corner) {
            ASSERT_LT(at, polygons.size()) << "the frame ends early";
            ASSERT_TRUE(coloured(polygons[at], layer)) << "layer missing at polygon " << at;
            while (at < polygons.size() && coloured(polygons[at], layer)) ++at;
            continue;
        }
        for (int f = 0; f < layer.polygons; ++f, ++at) {
            ASSERT_LT(at, polygons.size()) << "the frame ends early";
            const FeedbackPolygon& poly = polygons[at];
            ASSERT_TRUE(coloured(poly, layer)) << "polygon " << f << " has colour " << poly[0].r << ", "
                                               << poly[0].a;
            check_corners(poly, layer, f, cam);
        }
    }
    EXPECT_EQ(at, polygons.size()) << "more polygons than layers";
}

TEST_F(WaterScenes, LayersReachTheGlInOrderWithTheirGeometry) {
    for (const bool leaves : {true, false})
        for (const SceneKind* kind : {&over, &under}) {
            SCOPED_TRACE(std::string(kind->name) + (leaves ? " with leaves" : " surface only"));
            SetUp();
            if (!leaves) surface_only();
            // The GL generates no sphere-map coordinates without a texture.
            texture_table_add(texture_table, "flatsky", make_solid_texture(0, 255, 0, 255));
            const int32_t t = 58000;
            const auto polygons = feedback_polygons([&] { kind->scene()->draw(t); });
            Camera cam;
            glGetDoublev(GL_MODELVIEW_MATRIX, cam.modelview);
            glGetDoublev(GL_PROJECTION_MATRIX, cam.projection);
            glGetIntegerv(GL_VIEWPORT, cam.viewport);

            const float wt = kind->wave_time(scene_progress(*kind->scene(), t));
            const auto wave = [&](float a, float b) { return model_wave(kind->amplitude, wt, a, b); };
            const auto corner_of = [](const TGeoxData& m, int f, int c) -> const TGeoxVertex& {
                const TGeoxFace& face = m.faces[size_t(f)];
                return m.vertices[size_t(c == 0 ? face.a : c == 1 ? face.b : face.c)];
            };
            const TGeoxData& rest0 = meshset_waterleafs.meshes[0];
            // The surface is drawn at a fifth of its stored height: the wave itself.
            const auto surface = [&](int f, int c) {
                const TGeoxVertex& v = corner_of(rest0, f, c);
                return std::array<double, 3>{v.x, wave(v.x, v.y), v.y};
            };
            // Face f of the leaf layers is the one face of leaf f + 1.
            const auto shadow = [&](int f, int c) {
                const TGeoxVertex& v = corner_of(meshset_waterleafs.meshes[size_t(f + 1)], 0, c);
                return std::array<double, 3>{v.x, wave(v.x, v.y) + 0.08, v.y};
            };
            const auto leaf = [&](int f, int c) {
                const TVector3& centre = waterleaf_centers[size_t(f + 1)];
                const TGeoxVertex& v = corner_of(meshset_waterleafs.meshes[size_t(f + 1)], 0, c);
                return std::array<double, 3>{v.x, v.z + wave(centre.x, centre.z) + 0.16, v.y};
            };
            const TGeoxData& bottom = meshset_dno.meshes[0];
            const auto bed = [&](int f, int c) {
                const TGeoxVertex& v = corner_of(bottom, f, c);
                return std::array<double, 3>{16 + v.x / 6.0, -3 + v.z / 6.0, -16 + v.y / 6.0};
            };
            // The reflection takes the sky by the normals of this frame's heights.
            const TGeoxData& live0 = meshset_waterleafs_live.meshes[0];
            const auto reflected = [&](int f, int c) {
                const TGeoxVertex& n = corner_of(live0, f, c);
                return sphere_map_coords(cam.modelview, surface(f, c), {n.nx, n.ny, n.nz});
            };
            // The sky plane at 30 above the pond, 45 times wider, its heights flattened.
            const auto sky = [&](int f, int c) {
                const TGeoxVertex& v = corner_of(mesh_plane, f, c);
                return std::array<double, 3>{45.0 * v.x, 30, 45.0 * v.y};
            };
            const int s = rest0.faceCount, l = leaves ? 2 : 0;
            std::vector<Layer> layers;
            if (kind == &over)
                layers = {{"bottom", 1, 0.5f, 1, bed},
                          {"surface", 1, 0.8f, s, surface},
                          {"reflection", 1, 0.35f, s, surface, reflected},
                          {"shadows", 1, 1, l, shadow},
                          {"leaves", 1, 1, l, leaf}};
            else
                layers = {{"sky plane", 1, 0.5f, 2, sky},
                          {"dark leaves", 0.11f, 1, l, leaf},
                          {"shadows", 1, 1, l, shadow},
                          {"surface", 1, 0.75f, s, surface},
                          {"reflection", 1, 0.15f, s, surface, reflected}};
            check_layers(polygons, layers, cam);
        }
}

GLint get_int(GLenum name) {
    GLint v = 0;
    glGetIntegerv(name, &v);
    return v;
}

TEST_F(WaterScenes, FrameLeavesLessOrEqualDepthAndPlainState) {
    for (const SceneKind* kind : {&over, &under}) {
        SCOPED_TRACE(kind->name);
        SetUp();
        const GLint stack = get_int(GL_MODELVIEW_STACK_DEPTH);
        kind->scene()->draw(12345);
        EXPECT_EQ(get_int(GL_DEPTH_FUNC), GL_LEQUAL);
        EXPECT_EQ(get_int(GL_MODELVIEW_STACK_DEPTH), stack);
        EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
        EXPECT_FALSE(glIsEnabled(GL_BLEND));
        EXPECT_FALSE(glIsEnabled(GL_ALPHA_TEST));
        EXPECT_FALSE(glIsEnabled(GL_TEXTURE_GEN_S));
        EXPECT_FALSE(glIsEnabled(GL_TEXTURE_GEN_T));
        EXPECT_EQ(get_int(GL_ALPHA_TEST_FUNC), GL_ALWAYS);
        GLfloat ref = 1;
        glGetFloatv(GL_ALPHA_TEST_REF, &ref);
        EXPECT_EQ(ref, 0);
        GLboolean writes = GL_FALSE;
        glGetBooleanv(GL_DEPTH_WRITEMASK, &writes);
        EXPECT_EQ(writes, GL_TRUE);
        GLfloat colour[4] = {};
        glGetFloatv(GL_CURRENT_COLOR, colour);
        for (GLfloat c : colour) EXPECT_EQ(c, 1);
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }
}

// The middle of the picture, where only the bottom or the sky lies behind the
// surface, shows the blending of each scene; a corner, the clear colour.
TEST_F(WaterScenes, BottomShowsThroughAndSurfaceOnlyAddsFromBelow) {
    texture_table_add(texture_table, "dno.sand", make_solid_texture(255, 0, 0, 255));
    texture_table_add(texture_table, "waterleafs", make_solid_texture(0, 0, 255, 255));
    texture_table_add(texture_table, "flatsky", make_solid_texture(0, 255, 0, 255));
    texture_table_add(texture_table, "leaf5shadow", make_solid_texture(0, 0, 0, 128));
    texture_table_add(texture_table, "leaf3", make_solid_texture(200, 200, 200, 0));
    const struct {
        const SceneKind* kind;
        Rgb want;
    } cases[] = {
        // red bottom, 0.8 of the blue surface over it, 0.35 of the green sky added
        {&over, {51, 89, 204}},
        // green sky plane, 0.75 blue added, then 0.15 green (already full)
        {&under, {0, 255, 191}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind->name);
        glColor4f(1, 1, 1, 1);
        c.kind->scene()->draw(20000);
        glFinish();
        const Rgb got = read_pixel(320, 240);
        EXPECT_NEAR(got.r, c.want.r, 3);
        EXPECT_NEAR(got.g, c.want.g, 3);
        EXPECT_NEAR(got.b, c.want.b, 3);
        // Nothing lies in the window's corner: the frame was cleared to black.
        const Rgb corner = read_pixel(2, 2);
        EXPECT_EQ(corner.r + corner.g + corner.b, 0);
    }
}

// One frame over solid textures, read back whole: a red bottom, a blue surface,
// a green sky, shadows and leaves of the given alphas. `arrange` changes the
// pond after the fixture's set-up.
std::vector<uint8_t> water_frame(const SceneKind& kind, int32_t t, int shadow_alpha, int leaf_alpha,
                                 const std::function<void()>& arrange) {
    arrange();
    texture_table_clear(texture_table);
    texture_table_add(texture_table, "dno.sand", make_solid_texture(255, 0, 0, 255));
    texture_table_add(texture_table, "waterleafs", make_solid_texture(0, 0, 255, 255));
    texture_table_add(texture_table, "flatsky", make_solid_texture(0, 255, 0, 255));
    texture_table_add(texture_table, "leaf5shadow", make_solid_texture(0, 0, 0, uint8_t(shadow_alpha)));
    texture_table_add(texture_table, "leaf3", make_solid_texture(200, 200, 200, uint8_t(leaf_alpha)));
    glColor4f(1, 1, 1, 1);
    kind.scene()->draw(t);
    std::vector<uint8_t> rgb(640 * 480 * 3);
    glReadPixels(0, 0, 640, 480, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
    return rgb;
}

// The shadows darken by their texture's transparency: a shadow texel of alpha
// 1 leaves the picture as it is without leaves (nor does it keep the surface
// from under it), one of alpha 0 blackens. The leaves themselves are cut away.
TEST_F(WaterScenes, ShadowsDarkenByTheirTransparencyAndHideNothing) {
    const auto frame = [this](const SceneKind& kind, int shadow_alpha, bool leaves) {
        return water_frame(kind, 20000, shadow_alpha, 255, [&] {
            SetUp();
            if (!leaves) surface_only();
        });
    };
    const auto sum = [](const std::vector<uint8_t>& rgb) {
        long n = 0;
        for (uint8_t c : rgb) n += c;
        return n;
    };
    for (const SceneKind* kind : {&over, &under}) {
        SCOPED_TRACE(kind->name);
        const auto bare = frame(*kind, 255, false);
        const auto clear = frame(*kind, 255, true);
        int differ = 0;
        for (size_t k = 0; k < bare.size(); ++k) differ += bare[k] != clear[k];
        EXPECT_EQ(differ, 0);
        EXPECT_LT(sum(frame(*kind, 0, true)), sum(bare) - 100000);
    }
}

// A leaf of three corners, given by stored x and y, all at the stored height z.
TGeoxData flat_leaf(std::array<std::array<float, 2>, 3> corners, float z) {
    TGeoxData mesh;
    for (const auto& c : corners) mesh.vertices.push_back({c[0], c[1], z, 0, 0, 0, 0, 0});
    mesh.faces = {{0, 1, 2, 0, 0, 0}};
    mesh.vertexCount = 3;
    mesh.faceCount = 1;
    return mesh;
}

// The shadows, invisible here (texture alpha 1), still take part in the depth
// test: from above they are drawn with depth writes, so a leaf hanging between
// the water and its shadow stays hidden; from below they write none, so the
// surface drawn after them shows where its crest rises above a wide shadow.
TEST_F(WaterScenes, ShadowDepthHidesALeafBeneathFromAboveAndNothingFromBelow) {
    struct Case {
        const char* name;
        const SceneKind* kind;
        int32_t t;
        TGeoxData leaf;
        int leaf_alpha;
        std::array<float, 2> probe;  // stored x and y of the point read back
        float height_over_wave;      // its height above the wave there
        bool shows;                  // the frame differs from the bare pond there
    };
    // Outside the surface, where the wave of waterover at t = 20000 slopes by at
    // most 0.022 across the leaf: a leaf 0.12 under its lift lies 0.04 above the
    // wave, below its shadow at 0.08; 0.12 over its lift, above it.
    const std::array<std::array<float, 2>, 3> small = {{{5.2f, -0.3f}, {5.8f, -0.3f}, {5.5f, 0.3f}}};
    // At t = 9817 the wave of waterunder crests near the surface's middle
    // vertex, 0.83 high, while the shadow stretched from (-6, -6), (6, -6),
    // (0, 6) passes under it at 0.33.
    const std::array<std::array<float, 2>, 3> wide = {{{-6, -6}, {6, -6}, {0, 6}}};
    const Case cases[] = {
        {"a leaf between the water and its shadow, from above", &over, 20000, flat_leaf(small, -0.12f), 0,
         {5.5f, -0.1f}, 0.04f, false},
        {"the same leaf over its shadow, from above", &over, 20000, flat_leaf(small, 0.12f), 0, {5.5f, -0.1f},
         0.28f, true},
        {"the surface's crest over a wide shadow, from below", &under, 9817, flat_leaf(wide, 0), 255, {0, 0}, 0,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto bare = water_frame(*c.kind, c.t, 255, c.leaf_alpha, [this] {
            SetUp();
            surface_only();
        });
        const auto with_leaf = water_frame(*c.kind, c.t, 255, c.leaf_alpha, [&] {
            SetUp();
            meshset_waterleafs.meshes = {meshset_waterleafs.meshes[0], c.leaf};
            meshset_waterleafs.filteredNames = {"water", "leaf"};
            meshset_waterleafs.count = 2;
            make_live_copy();
        });
        double modelview[16], projection[16];
        int viewport[4];
        glGetDoublev(GL_MODELVIEW_MATRIX, modelview);
        glGetDoublev(GL_PROJECTION_MATRIX, projection);
        glGetIntegerv(GL_VIEWPORT, viewport);
        const float wt = c.kind->wave_time(scene_progress(*c.kind->scene(), c.t));
        const double y = model_wave(c.kind->amplitude, wt, c.probe[0], c.probe[1]) + c.height_over_wave;
        double wx = 0, wy = 0, wz = 0;
        gluProject(c.probe[0], y, c.probe[1], modelview, projection, viewport, &wx, &wy, &wz);
        const size_t at = (size_t(wy) * 640 + size_t(wx)) * 3;
        ASSERT_LT(at + 2, bare.size()) << "the point lies outside the window";
        const bool differs = bare[at] != with_leaf[at] || bare[at + 1] != with_leaf[at + 1] ||
                             bare[at + 2] != with_leaf[at + 2];
        EXPECT_EQ(differs, c.shows) << "at " << wx << ", " << wy << ": " << int(with_leaf[at]) << " "
                                    << int(with_leaf[at + 1]) << " " << int(with_leaf[at + 2]);
    }
}

// --- the wave in double against the extended form ---

uint32_t bits(float f) {
    uint32_t u;
    std::memcpy(&u, &f, 4);
    return u;
}

// Points and times where the plain double formula rounds to a neighbouring
// float (found by a search over the pond's range): the extended form must decide.
TEST(WaterWave, PointsWherePlainDoubleMissesKeepTheExtendedHeight) {
    struct Case {
        long double amplitude;
        float wave_time, a, b;
    };
    const Case cases[] = {
        {0.42L, 0x1.49e6d8p-3F, -0x1.00e218p+5F, 0x1.0f8b9p+5F},
        {0.23L, 0x1.c3d2c2p-2F, -0x1.7b714p+0F, -0x1.e5b538p+4F},
        {0.42L, 0x1.d63accp-2F, -0x1.b4e2f8p+5F, -0x1.cff208p+5F},
        {0.23L, 0x1.b843fep-3F, -0x1.a9ec54p+5F, 0x1.381ca4p+5F},
        {0.23L, 0x1.7dde98p-2F, -0x1.caa1p+4F, 0x1.55498p+5F},  // not near 0: a rounding tie
        {0.42L, 0x1.4312bap-4F, -0x1.c6c3d4p+5F, -0x1.1151bp+4F},
        {0.23L, 0.475784987f, -53.75f, -38.75f},
        // The extended sum rounded to double first lands on a tie between two floats.
        {0.42L, 0x1.bc6a8ap-3F, -0x1.d8p+1F, -0x1.e9ap+4F},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hexfloat << c.wave_time << " " << c.a << " " << c.b);
        // Near ties all, so closer than the extended form can be sure of in
        // general; at these points it gives the true nearest float.
        const float expected = true_wave(c.amplitude, c.wave_time, c.a, c.b).nearest;
        const double plain = static_cast<double>(c.amplitude) *
                             (std::sin(c.a / 4.0 + 40.0 * c.wave_time) + std::sin(c.b / 4.0 + 35.0 * c.wave_time));
        EXPECT_NE(bits(static_cast<float>(plain)), bits(expected)) << "a case plain double gets right";
        EXPECT_EQ(bits(water_wave({c.amplitude, c.wave_time}, c.a, c.b)), bits(expected));
    }
}

// A sweep of frames of both scenes over a grid the size of the pond: the
// double form with its fallback gives the extended form's float every time.
TEST(WaterWave, SweepOfFramesGivesTheExtendedHeightsBitForBit) {
    int64_t differ = 0, evaluated = 0;
    for (int32_t t = 0; t < 100000; t += 1999) {
        const float p = t / 100000.0f;
        for (const TWaterWave wave : {TWaterWave{0.23L, p / 2}, TWaterWave{0.42L, static_cast<float>(p / 2.5L)}})
            for (float a = -64; a <= 64; a += 1.37f)
                for (float b = -64; b <= 64; b += 0.91f) {
                    ++evaluated;
                    if (bits(water_wave(wave, a, b)) != bits(water_wave_extended(wave, a, b)))
                        ++differ;
                }
    }
    EXPECT_EQ(differ, 0) << "of " << evaluated;
}

}  // namespace
