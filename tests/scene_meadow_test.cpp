// The meadow on the offscreen context: the build's random draws and the
// transforms frozen into its two lists, and the draw's layers, looks, fog,
// alpha test and the state it leaves.
#include "scenes/scene_meadow.h"

#include <GL/gl.h>
#include <GL/glu.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "engine/tve_globals.h"
#include "engine/tve_textures.h"
#include "scenes/globaldata.h"
#include "support/gl_feedback.h"
#include "support/gl_lists.h"
#include "support/solid_texture.h"
#include "support/test_support.h"

namespace {

using Matrix = std::array<GLfloat, 16>;

GLint get_int(GLenum name) {
    GLint v = 0;
    glGetIntegerv(name, &v);
    return v;
}

GLfloat get_float(GLenum name) {
    GLfloat v = 0;
    glGetFloatv(name, &v);
    return v;
}

std::array<GLfloat, 4> get_float4(GLenum name) {
    std::array<GLfloat, 4> v{};
    glGetFloatv(name, v.data());
    return v;
}

// The system's generator, written out again: one draw below a million per value.
double next_random(uint32_t& seed) {
    seed = seed * 134775813u + 1u;
    const uint32_t r = static_cast<uint32_t>((static_cast<uint64_t>(seed) * 1000000u) >> 32);
    return r / 1000000.0;
}

// One triangle with a corner at the mesh origin; the file axes (x, y, z) reach
// the GL as (x, z, y).
TGeoxData triangle_mesh(float size = 1) {
    TGeoxData mesh;
    mesh.vertices = {{0, 0, 0, 0, 0, 0, 0, 1}, {size, 0, 0, 1, 0, 0, 0, 1}, {0, 0, size, 0, 1, 0, 0, 1}};
    mesh.faces = {{0, 1, 2, 0, 0, 1}};
    mesh.vertexCount = 3;
    mesh.faceCount = 1;
    return mesh;
}

// A square over -h..h in the GL plane given by two axes, at offset d on the third.
TGeoxData square_mesh(float h, int normal_axis, float d) {
    TGeoxData mesh;
    const float c[4][2] = {{-h, -h}, {h, -h}, {h, h}, {-h, h}};
    for (const auto& p : c) {
        float gl[3];
        const int a = (normal_axis + 1) % 3, b = (normal_axis + 2) % 3;
        gl[normal_axis] = d;
        gl[a] = p[0];
        gl[b] = p[1];
        // back to the file axes
        mesh.vertices.push_back({gl[0], gl[2], gl[1], 0.5f, 0.5f, 0, 0, 1});
    }
    mesh.faces = {{0, 1, 2, 0, 0, 1}, {0, 2, 3, 0, 0, 1}};
    mesh.vertexCount = 4;
    mesh.faceCount = 2;
    return mesh;
}

// The feedback view: world x in [-w, w], y and z in [-1000, 1000], so a
// window position maps straight back to the world point.
float view_half_width = 1000;

void world_view(float w = 1000) {
    view_half_width = w;
    glViewport(0, 0, 640, 480);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-w, w, -1000, 1000, -1000, 1000);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

std::array<float, 3> world_of(const FeedbackVertex& v) {
    const float w = view_half_width;
    return {v.x / 640 * 2 * w - w, v.y / 480 * 2000 - 1000, 1000 - 2000 * v.z};
}

void expect_near3(const std::array<float, 3>& got, const std::array<float, 3>& want, float tol) {
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(got[k], want[k], tol) << "axis " << k;
}

class Meadow : public ::testing::Test {
protected:
    std::unique_ptr<ScopedDisplayLists> lists;
    void TearDown() override { lists.reset(); }
    void SetUp() override {
        // Feedback of the whole grass list runs Mesa's compiled vertex path,
        // whose thread-local data the leak checker of the sanitizer build
        // cannot walk at exit; the plain path gives the same vertices.
        setenv("DRAW_USE_LLVM", "0", 0);
        gl_test_context();
        lists = std::make_unique<ScopedDisplayLists>();
        texture_table_clear(texture_table);
        mesh_grass = TGeoxData{};
        mesh_tree = TGeoxData{};
        mesh_sphere = TGeoxData{};
        mesh_plane = TGeoxData{};
        glDisable(GL_FOG);
        glDisable(GL_ALPHA_TEST);
        glDisable(GL_BLEND);
        glEnable(GL_TEXTURE_2D);
        glColor4f(1, 1, 1, 1);
        random_seed = 0x34873137u;
    }
};

TEST_F(Meadow, BuildDrawsTuftsTreesAndHeightsInOrder) {
    uint32_t model = random_seed;
    TMeadow meadow;
    scene_meadow_layout(meadow);
    scene_meadow_build_lists(meadow);

    for (size_t i = 0; i < meadow.meadow_tufts.size(); ++i) {
        const float x = static_cast<float>((next_random(model) - 0.5) * 800);
        const float y = static_cast<float>((next_random(model) - 0.5) * 2 - 24);
        const float z = static_cast<float>((next_random(model) - 0.5) * 800);
        ASSERT_EQ(meadow.meadow_tufts[i][0], x) << "tuft " << i;
        ASSERT_EQ(meadow.meadow_tufts[i][1], y) << "tuft " << i;
        ASSERT_EQ(meadow.meadow_tufts[i][2], z) << "tuft " << i;
        ASSERT_TRUE(x >= -400 && x < 400 && y >= -25 && y < -23 && z >= -400 && z < 400);
    }
    int negated_x = 0, negated_z = 0;
    for (size_t i = 0; i < meadow.meadow_trees.size(); ++i) {
        float x = static_cast<float>(next_random(model) * 200 + 50);
        float z = static_cast<float>(next_random(model) * 200 + 50);
        if (next_random(model) > 0.5) x = -x, ++negated_x;
        if (next_random(model) > 0.5) z = -z, ++negated_z;
        EXPECT_EQ(meadow.meadow_trees[i][0], x) << "tree " << i;
        EXPECT_EQ(meadow.meadow_trees[i][1], 0) << "tree " << i;
        EXPECT_EQ(meadow.meadow_trees[i][2], z) << "tree " << i;
    }
    // Both signs turn up from this seed, so the sign draws are really in play.
    EXPECT_GT(negated_x + negated_z, 0);
    EXPECT_LT(negated_x + negated_z, 32);

    for (int i = 0; i < meadow_grass_draws; ++i) next_random(model);
    EXPECT_EQ(random_seed, model) << "the build makes exactly " << meadow_build_draws << " draws";
    EXPECT_EQ(meadow_build_draws, 27070);
    EXPECT_TRUE(glIsList(meadow.meadow_grass_list));
    EXPECT_TRUE(glIsList(meadow.meadow_tree_list));
    EXPECT_NE(meadow.meadow_grass_list, meadow.meadow_tree_list);
}

TEST_F(Meadow, TwoBuildsInARowGetDifferentLayoutsAndARerunTheSame) {
    TMeadow first, second;
    scene_meadow_layout(first);
    scene_meadow_build_lists(first);
    scene_meadow_layout(second);
    scene_meadow_build_lists(second);
    EXPECT_NE(first.meadow_tufts[0], second.meadow_tufts[0]);
    EXPECT_NE(first.meadow_trees[0], second.meadow_trees[0]);

    random_seed = 0x34873137u;
    TMeadow again;
    scene_meadow_layout(again);
    scene_meadow_build_lists(again);
    EXPECT_EQ(again.meadow_tufts, first.meadow_tufts);
    EXPECT_EQ(again.meadow_trees, first.meadow_trees);
}

TEST_F(Meadow, GrassListFreezesEachTuftsHeightAndTurn) {
    mesh_grass = triangle_mesh();
    TMeadow meadow;
    scene_meadow_build_tufts(meadow);
    uint32_t model = random_seed;
    scene_meadow_build_grass_turns(meadow);
    EXPECT_EQ(random_seed, [&] {
        uint32_t s = model;
        for (int i = 0; i < meadow_grass_draws; ++i) next_random(s);
        return s;
    }());
    // Compiled only: building the list draws nothing, on the screen or from the sequence.
    const uint32_t drawn = random_seed;
    EXPECT_TRUE(feedback_polygons([&] { scene_meadow_build_grass_list(meadow); }).empty());
    EXPECT_EQ(random_seed, drawn);

    // A strip of the field around x = 0 keeps the feedback small; the tufts
    // come back in list order, those outside the strip clipped away.
    world_view(60);
    const auto polygons = feedback_polygons([&] { glCallList(meadow.meadow_grass_list); });
    size_t next = 0, checked = 0;
    for (size_t i = 0; i < meadow.meadow_tufts.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "tuft " << i);
        const auto& tuft = meadow.meadow_tufts[i];
        const double a = next_random(model), b = next_random(model), c = next_random(model);
        // Mesh corners (1, 0, 0) and (0, 0, 1) of the file are GL (1, 0, 0) and (0, 1, 0).
        // The turn by c * 360 degrees about y acts first, then the scale (2, h, 2),
        // then the move to the tuft: (1, 0, 0) goes to 2 (cos, 0, -sin), (0, 1, 0) to (0, h, 0).
        const double h = static_cast<float>(a * b * 2 + 1);
        const double turn = static_cast<float>(c * 360) * 3.14159265358979323846 / 180;
        const float x = tuft[0], y = tuft[1], z = tuft[2];
        const std::array<std::array<float, 3>, 3> want = {
            std::array<float, 3>{x, y, z},
            {static_cast<float>(x + 2 * std::cos(turn)), y, static_cast<float>(z - 2 * std::sin(turn))},
            {x, static_cast<float>(y + h), z}};
        int touching = 0, well_inside = 0;
        for (const auto& v : want) touching += std::fabs(v[0]) < 60, well_inside += std::fabs(v[0]) < 59.9f;
        if (touching == 0) continue;
        if (well_inside < 3) {
            // Cut by the strip's edge: the GL may hand the cut triangle back in
            // pieces, all within the triangle's bounds.
            const auto within = [&](const FeedbackPolygon& q) {
                for (const FeedbackVertex& v : q) {
                    const auto w = world_of(v);
                    for (int k = 0; k < 3; ++k) {
                        const float lo = std::min({want[0][k], want[1][k], want[2][k]}) - 0.05f;
                        const float hi = std::max({want[0][k], want[1][k], want[2][k]}) + 0.05f;
                        if (w[k] < lo || w[k] > hi) return false;
                    }
                }
                return true;
            };
            while (next < polygons.size() && within(polygons[next])) ++next;
            continue;
        }
        ASSERT_LT(next, polygons.size());
        const FeedbackPolygon& got = polygons[next++];
        ASSERT_EQ(got.size(), 3u);
        for (int k = 0; k < 3; ++k) {
            expect_near3(world_of(got[static_cast<size_t>(k)]), want[static_cast<size_t>(k)], 0.02f);
            // Drawn textured: each corner keeps the mesh's texture coordinate.
            EXPECT_EQ(got[static_cast<size_t>(k)].s, mesh_grass.vertices[static_cast<size_t>(k)].u);
            EXPECT_EQ(got[static_cast<size_t>(k)].t, mesh_grass.vertices[static_cast<size_t>(k)].v);
        }
        ++checked;
        if (HasFailure()) break;
    }
    EXPECT_EQ(next, polygons.size());
    EXPECT_GT(checked, 300u);
}

// The height is the float of the whole double sum: a product a·b rounded to
// float first moves some tufts by one float step. With every tuft at the origin
// and a view whose factors are powers of two, the tip's window y is 256 h exactly
// (the GL keeps window positions to 1/65536, finer than a step of 256 h).
TEST_F(Meadow, GrassListHeightsAreTheFloatOfTheDoubleSum) {
    mesh_grass = triangle_mesh();
    TMeadow meadow;
    scene_meadow_build_tufts(meadow);
    for (auto& tuft : meadow.meadow_tufts) tuft = {0, 0, 0};
    uint32_t model = random_seed;
    scene_meadow_build_grass_turns(meadow);
    scene_meadow_build_grass_list(meadow);

    glViewport(0, -1024, 640, 2048);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-4, 4, -4, 4, -4, 4);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    const auto polygons = feedback_polygons([&] { glCallList(meadow.meadow_grass_list); });
    ASSERT_EQ(polygons.size(), meadow.meadow_tufts.size());
    bool float_product_differs = false;
    for (size_t i = 0; i < polygons.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "tuft " << i);
        const double a = next_random(model), b = next_random(model);
        next_random(model);  // the turn
        const float h = static_cast<float>(a * b * 2 + 1);
        float_product_differs |= h != static_cast<float>(static_cast<float>(a * b) * 2 + 1);
        float tip = 0;
        for (const FeedbackVertex& v : polygons[i]) tip = std::max(tip, v.y);
        ASSERT_EQ(tip, h * 256);
    }
    EXPECT_TRUE(float_product_differs) << "the seed gives no tuft where the rounding shows";
}

TEST_F(Meadow, TreeListScalesAndTurnsTreesByIndexAndSinksThem) {
    mesh_tree = triangle_mesh(100);  // large, so that a scale off by a hundredth shows
    TMeadow meadow;
    scene_meadow_build_trees(meadow);
    const uint32_t seed = random_seed;
    EXPECT_TRUE(feedback_polygons([&] { scene_meadow_build_tree_list(meadow); }).empty()) << "compiled only";
    EXPECT_EQ(random_seed, seed) << "the tree list draws nothing";

    world_view();
    const auto polygons = feedback_polygons([&] { glCallList(meadow.meadow_tree_list); });
    ASSERT_EQ(polygons.size(), 16u);
    // Tree i sinks 14, turns by 22.5 i degrees about y, takes the scale
    // (i/15 + 1, i/10 + 1, i/15 + 1), then moves to its place. Worked out by
    // hand for the mesh corners (0, 0, 0), (100, 0, 0) and GL (0, 100, 0):
    // (100, -14, 0) turned by a about y is (100 cos a, -14, -100 sin a).
    //   tree 0: (0, -14, 0), (100, -14, 0), (0, 86, 0)
    //   tree 6, scale (1.4, 1.6, 1.4), turn 135: (0, -22.4, 0), (-98.994949, -22.4, -98.994949), (0, 137.6, 0)
    //   tree 10, scale (5/3, 2, 5/3), turn 225: (0, -28, 0), (-117.851130, -28, 117.851130), (0, 172, 0)
    //   tree 15, scale (2, 2.5, 2), turn 337.5: (0, -35, 0), (184.775907, -35, 76.536686), (0, 215, 0)
    struct Case {
        size_t i;
        std::array<std::array<float, 3>, 3> corners;  // relative to the tree's place
    };
    const Case cases[] = {
        {0, {{{0, -14, 0}, {100, -14, 0}, {0, 86, 0}}}},
        {6, {{{0, -22.4f, 0}, {-98.994949f, -22.4f, -98.994949f}, {0, 137.6f, 0}}}},
        {10, {{{0, -28, 0}, {-117.85113f, -28, 117.85113f}, {0, 172, 0}}}},
        {15, {{{0, -35, 0}, {184.775907f, -35, 76.536686f}, {0, 215, 0}}}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << "tree " << k.i);
        const auto& tree = meadow.meadow_trees[k.i];
        for (size_t c = 0; c < 3; ++c) {
            expect_near3(world_of(polygons[k.i][c]),
                         {tree[0] + k.corners[c][0], k.corners[c][1], tree[2] + k.corners[c][2]}, 0.02f);
            EXPECT_EQ(polygons[k.i][c].s, mesh_tree.vertices[c].u) << "drawn textured";
            EXPECT_EQ(polygons[k.i][c].t, mesh_tree.vertices[c].v) << "drawn textured";
        }
    }

    // Under a turned view the scale and the turn about y, swapped, would round
    // otherwise: bit for bit what the GL gives for the calls in their order.
    glRotatef(30, 1, 1, 0);
    const auto turned = feedback_polygons([&] { glCallList(meadow.meadow_tree_list); });
    const auto in_order = feedback_polygons([&] {
        for (const auto& tree : meadow.meadow_trees) {
            const float i = static_cast<float>(&tree - meadow.meadow_trees.data());
            const float across = static_cast<float>(i / 15.0L + 1), up = static_cast<float>(i / 10.0L + 1);
            glPushMatrix();
                glTranslatef(tree[0], 0, tree[2]);
                glScalef(across, up, across);
                glRotatef(22.5f * i, 0, 1, 0);  // exact in float
                glTranslatef(0, -14, 0);
                geox_draw_textured(mesh_tree);
            glPopMatrix();
        }
    });
    ASSERT_EQ(turned.size(), 16u);
    ASSERT_EQ(in_order.size(), 16u);
    for (size_t i = 0; i < 16; ++i) expect_same_window_corners(turned[i], in_order[i], "tree " + std::to_string(i));
}

// Sky, ground, grass and tree textures of distinct colours for both looks.
struct Look {
    uint32_t sky, skybw, ground, groundbw, grass, grassbw, tree, treebw;
};

Look register_look_textures() {
    Look l{};
    l.sky = make_solid_texture(0, 0, 255, 255);
    l.skybw = make_solid_texture(100, 100, 100, 255);
    l.ground = make_solid_texture(0, 255, 0, 255);
    l.groundbw = make_solid_texture(40, 40, 40, 255);
    l.grass = make_solid_texture(255, 0, 0, 255);
    l.grassbw = make_solid_texture(200, 200, 200, 255);
    l.tree = make_solid_texture(255, 255, 0, 255);
    l.treebw = make_solid_texture(10, 10, 10, 255);
    texture_table_add(texture_table, "sky", l.sky);
    texture_table_add(texture_table, "skybw", l.skybw);
    texture_table_add(texture_table, "grassbottom", l.ground);
    texture_table_add(texture_table, "grassbottombw", l.groundbw);
    texture_table_add(texture_table, "grass", l.grass);
    texture_table_add(texture_table, "grassbw", l.grassbw);
    texture_table_add(texture_table, "tree", l.tree);
    texture_table_add(texture_table, "treebw", l.treebw);
    return l;
}

// The eye at the origin looking down -z: the sky is a wall at depth S (the
// sphere mesh is a square at -1 scaled by S), the ground a floor at -24.
void horizon_view(float fog_end) {
    glViewport(0, 0, 640, 480);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(60, 1.33333333333, 0.1, 99999);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    scene_meadow_fog(fog_end);
}

// The eye at the origin looking straight down at the ground, no fog to speak of.
void down_view() {
    horizon_view(1e6f);
    gluLookAt(0, 0, 0, 0, -1, 0, 0, 0, -1);
}

void expect_rgb(Rgb got, Rgb want, const char* where) {
    EXPECT_NEAR(got.r, want.r, 3) << where;
    EXPECT_NEAR(got.g, want.g, 3) << where;
    EXPECT_NEAR(got.b, want.b, 3) << where;
}

struct LookCase {
    MeadowVariant variant;
    Rgb sky, ground;
    bool wide;
};

TEST_F(Meadow, EachLookBindsItsTexturesAndSkyScale) {
    register_look_textures();
    mesh_sphere = square_mesh(3, 2, -1);
    mesh_plane = square_mesh(10, 1, 0);
    TMeadow meadow;
    scene_meadow_layout(meadow);  // empty grass and tree meshes: the lists draw nothing
    scene_meadow_build_lists(meadow);
    const LookCase cases[] = {
        {MeadowVariant::colour, {0, 0, 255}, {0, 255, 0}, false},
        {MeadowVariant::colour_wide_sky, {0, 0, 255}, {0, 255, 0}, true},
        {MeadowVariant::colour_set_white, {0, 0, 255}, {0, 255, 0}, false},
        {MeadowVariant::black_and_white, {100, 100, 100}, {40, 40, 40}, false},
    };
    for (const LookCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "variant " << static_cast<int>(c.variant));
        // Read back with a dome small enough to stay in view: its corners at S times the mesh's.
        mesh_sphere = square_mesh(0.2f, 2, -1);
        horizon_view(1e6f);
        const auto polygons = feedback_polygons([&] { scene_meadow_draw(meadow, c.variant); });
        ASSERT_GE(polygons.size(), 2u);
        const double S = c.wide ? 150 : 50;
        for (size_t k = 0; k < 2; ++k)
            for (const FeedbackVertex& v : polygons[k]) {
                bool at_corner = false;
                for (double x : {-0.2 * S, 0.2 * S})
                    for (double y : {-0.2 * S, 0.2 * S}) {
                        GLdouble model[16], projection[16], wx, wy, wz;
                        GLint viewport[4];
                        glGetDoublev(GL_MODELVIEW_MATRIX, model);
                        glGetDoublev(GL_PROJECTION_MATRIX, projection);
                        glGetIntegerv(GL_VIEWPORT, viewport);
                        gluProject(x, y, -S, model, projection, viewport, &wx, &wy, &wz);
                        // Seen from the dome's centre a scale moves no corner on screen, only in depth.
                        at_corner = at_corner || (std::fabs(v.x - wx) < 0.02 && std::fabs(v.y - wy) < 0.02 &&
                                                  std::fabs(v.z - wz) < 1e-5);
                    }
                EXPECT_TRUE(at_corner) << "sky corner at " << v.x << "," << v.y << "," << v.z;
            }
        mesh_sphere = square_mesh(3, 2, -1);
        horizon_view(1e6f);
        scene_meadow_draw(meadow, c.variant);
        expect_rgb(read_pixel(320, 470), c.sky, "top");
        expect_rgb(read_pixel(320, 5), c.ground, "bottom");
        // 15 degrees below the horizon the floor lies nearer than a wall at 150
        // but farther than one at 50.
        expect_rgb(read_pixel(320, 128), c.wide ? c.ground : c.sky, "15 degrees down");
    }

    // The ground is moved down 24 and then stretched 64 times across: a triangle at
    // GL (0, 0, -5), (1, 0, -5), (0, 0, -6) lands at (0, -24, -320), (64, -24, -320), (0, -24, -384).
    mesh_sphere = TGeoxData{};
    mesh_plane.vertices = {{0, -5, 0, 0.5f, 0.5f, 0, 0, 1}, {1, -5, 0, 0.5f, 0.5f, 0, 0, 1},
                           {0, -6, 0, 0.5f, 0.5f, 0, 0, 1}};
    mesh_plane.faces = {{0, 1, 2, 0, 0, 1}};
    mesh_plane.vertexCount = 3;
    mesh_plane.faceCount = 1;
    horizon_view(1e6f);
    const auto ground = feedback_polygons([&] { scene_meadow_draw(meadow, MeadowVariant::colour); });
    ASSERT_EQ(ground.size(), 1u);
    GLdouble model[16], projection[16];
    GLint viewport[4];
    glGetDoublev(GL_MODELVIEW_MATRIX, model);
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    glGetIntegerv(GL_VIEWPORT, viewport);
    const double world[3][3] = {{0, -24, -320}, {64, -24, -320}, {0, -24, -384}};
    for (int k = 0; k < 3; ++k) {
        GLdouble wx, wy, wz;
        gluProject(world[k][0], world[k][1], world[k][2], model, projection, viewport, &wx, &wy, &wz);
        bool found = false;
        for (const FeedbackVertex& v : ground[0])
            found = found || (std::fabs(v.x - wx) < 0.02 && std::fabs(v.y - wy) < 0.02 && std::fabs(v.z - wz) < 1e-5);
        EXPECT_TRUE(found) << "ground corner " << k;
    }
}

TEST_F(Meadow, SkyIsNeverFoggedWhileTheGroundFadesToWhite) {
    register_look_textures();
    mesh_sphere = square_mesh(3, 2, -1);
    mesh_plane = square_mesh(10, 1, 0);
    TMeadow meadow;
    scene_meadow_layout(meadow);
    scene_meadow_build_lists(meadow);
    glFogfv(GL_FOG_COLOR, std::array<GLfloat, 4>{0, 0, 0, 1}.data());
    horizon_view(1);  // everything past one unit is all fog
    scene_meadow_draw(meadow, MeadowVariant::colour);
    expect_rgb(read_pixel(320, 470), {0, 0, 255}, "sky");
    expect_rgb(read_pixel(320, 5), {255, 255, 255}, "ground");
}

// A sign draw negates only above one half. The generator is run backwards from
// the seed that gives the first tree's x-sign draw: 2^31 gives exactly 0.5,
// 2147487943 gives 0.500001 (the high 32 bits of seed times a million).
TEST_F(Meadow, TreeSignDrawsNegateOnlyAboveOneHalf) {
    constexpr uint32_t multiplier_inverse = 3645876429u;
    ASSERT_EQ(134775813u * multiplier_inverse, 1u);
    struct Case {
        const char* name;
        uint32_t sign_seed;  // the seed the x-sign draw takes
        bool negated;
    };
    for (const Case& c : {Case{"exactly one half keeps the sign", 0x80000000u, false},
                          Case{"0.500001 turns it", 2147487943u, true}}) {
        SCOPED_TRACE(c.name);
        uint32_t seed = c.sign_seed;
        for (int k = 0; k < 3; ++k) seed = (seed - 1u) * multiplier_inverse;  // before x, z and the sign
        random_seed = seed;
        TMeadow meadow;
        scene_meadow_build_trees(meadow);
        uint32_t check = seed;
        const float x = static_cast<float>(next_random(check) * 200 + 50);
        EXPECT_EQ(meadow.meadow_trees[0][0], c.negated ? -x : x);
    }
}

// Each look cuts out its own grass and tree textures: one tuft and one tree
// under an eye that looks straight down, the tree above the grass.
TEST_F(Meadow, EachLookCutsOutItsOwnGrassAndTrees) {
    register_look_textures();
    mesh_plane = square_mesh(10, 1, 0);
    mesh_grass = square_mesh(100, 1, 4);
    mesh_tree = square_mesh(5, 1, 4);
    TMeadow meadow;
    for (auto& tuft : meadow.meadow_tufts) tuft = {5000, -24, 0};
    meadow.meadow_tufts[0] = {0, -24, 0};
    for (auto& tree : meadow.meadow_trees) tree = {5000, 0, 0};
    meadow.meadow_trees[0] = {0, 0, 0};
    scene_meadow_build_grass_turns(meadow);
    scene_meadow_build_grass_list(meadow);
    scene_meadow_build_tree_list(meadow);
    struct Case {
        MeadowVariant variant;
        Rgb tree, grass;
    };
    const Case cases[] = {
        {MeadowVariant::colour, {255, 255, 0}, {255, 0, 0}},
        {MeadowVariant::colour_wide_sky, {255, 255, 0}, {255, 0, 0}},
        {MeadowVariant::colour_set_white, {255, 255, 0}, {255, 0, 0}},
        {MeadowVariant::black_and_white, {10, 10, 10}, {200, 200, 200}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "variant " << static_cast<int>(c.variant));
        down_view();
        glColor4f(1, 1, 1, 1);
        scene_meadow_draw(meadow, c.variant);
        expect_rgb(read_pixel(320, 240), c.tree, "tree");
        expect_rgb(read_pixel(20, 240), c.grass, "grass");
    }
}

struct CutoutCase {
    uint8_t texture_alpha;
    float colour_alpha;
    bool grass_shows;
};

TEST_F(Meadow, GrassPassesOnlyWhereTextureTimesColourAlphaExceedsOneHalf) {
    // A wide flat tuft 4 units above the ground under an eye that looks straight down.
    mesh_plane = square_mesh(10, 1, 0);
    mesh_grass = square_mesh(100, 1, 4);
    TMeadow meadow;
    // One tuft under the eye, the others far out of view.
    for (auto& tuft : meadow.meadow_tufts) tuft = {5000, -24, 0};
    meadow.meadow_tufts[0] = {0, -24, 0};
    scene_meadow_build_grass_turns(meadow);
    scene_meadow_build_grass_list(meadow);
    scene_meadow_build_tree_list(meadow);

    const CutoutCase cases[] = {
        {255, 1, true},
        {255, 0.5f, false},    // exactly one half fails: a frame after a glow pass with mix 0.5
        {255, 0.75f, true},
        {160, 0.75f, false},   // 0.627 * 0.75 < 0.5
        {192, 0.75f, true},    // 0.753 * 0.75 > 0.5
        {129, 1, true},        // 0.506 > 0.5: the bound is one half, not a little above
    };
    for (const CutoutCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "texture alpha " << int(c.texture_alpha) << ", colour alpha "
                                        << c.colour_alpha);
        texture_table_clear(texture_table);
        texture_table_add(texture_table, "grassbottom", make_solid_texture(0, 255, 0, 255));
        texture_table_add(texture_table, "grass", make_solid_texture(255, 0, 0, c.texture_alpha));
        down_view();
        glColor4f(1, 1, 1, c.colour_alpha);
        scene_meadow_draw(meadow, MeadowVariant::colour);
        const Rgb centre = read_pixel(320, 240);
        if (c.grass_shows)
            expect_rgb(centre, {255, 0, 0}, "grass");
        else
            expect_rgb(centre, {0, 255, 0}, "ground");
    }
}

struct StateCase {
    MeadowVariant variant;
    const char* tree_texture;
    std::array<GLfloat, 4> colour_after;
};

TEST_F(Meadow, DrawLeavesFogAndAlphaTestOffTheTreeTextureBoundAndTheMatrixAsFound) {
    register_look_textures();
    mesh_sphere = triangle_mesh();
    mesh_plane = triangle_mesh();
    mesh_grass = triangle_mesh();
    mesh_tree = triangle_mesh();
    TMeadow meadow;
    scene_meadow_layout(meadow);
    scene_meadow_build_lists(meadow);
    const StateCase cases[] = {
        {MeadowVariant::colour, "tree", {0.25f, 0.5f, 0.75f, 0.75f}},
        {MeadowVariant::colour_wide_sky, "tree", {0.25f, 0.5f, 0.75f, 0.75f}},
        {MeadowVariant::colour_set_white, "tree", {1, 1, 1, 1}},
        {MeadowVariant::black_and_white, "treebw", {0.25f, 0.5f, 0.75f, 0.75f}},
    };
    for (const StateCase& c : cases) {
        SCOPED_TRACE(c.tree_texture);
        horizon_view(500);
        glTranslatef(1, 2, 3);
        Matrix before{}, after{};
        glGetFloatv(GL_MODELVIEW_MATRIX, before.data());
        const GLint depth = get_int(GL_MODELVIEW_STACK_DEPTH);
        glFogfv(GL_FOG_COLOR, std::array<GLfloat, 4>{0, 0, 0, 0}.data());
        glColor4f(0.25f, 0.5f, 0.75f, 0.75f);
        scene_meadow_draw(meadow, c.variant);

        EXPECT_FALSE(glIsEnabled(GL_FOG));
        EXPECT_FALSE(glIsEnabled(GL_ALPHA_TEST));
        EXPECT_EQ(get_int(GL_ALPHA_TEST_FUNC), GL_ALWAYS);
        EXPECT_EQ(get_float(GL_ALPHA_TEST_REF), 0);
        EXPECT_EQ(get_int(GL_FOG_MODE), GL_LINEAR);
        EXPECT_EQ(get_float(GL_FOG_START), 0);
        EXPECT_EQ(get_float(GL_FOG_END), 500);
        const auto fog = get_float4(GL_FOG_COLOR);
        EXPECT_EQ(fog[0], 1);
        EXPECT_EQ(fog[1], 1);
        EXPECT_EQ(fog[2], 1);
        EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
        EXPECT_EQ(static_cast<uint32_t>(get_int(GL_TEXTURE_BINDING_2D)),
                  texture_find(texture_table, c.tree_texture));
        EXPECT_EQ(get_float4(GL_CURRENT_COLOR), c.colour_after);
        EXPECT_EQ(get_int(GL_MODELVIEW_STACK_DEPTH), depth);
        glGetFloatv(GL_MODELVIEW_MATRIX, after.data());
        EXPECT_EQ(after, before);
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }
}

}  // namespace
