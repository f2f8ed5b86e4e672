// The greet scene on the offscreen context: its load's draws, and per frame
// the sky's grey, the greeting shown with its size and alpha, and the
// white-out of the first half, read back through GL feedback.
#include "scenes/scene_greet.h"

#include <GL/gl.h>
#include <GL/glu.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <vector>

#include "engine/tve_camera.h"
#include "engine/tve_frame.h"
#include "engine/tve_globals.h"
#include "engine/tve_textures.h"
#include "scenes/globaldata.h"
#include "support/gl_feedback.h"
#include "support/gl_lists.h"
#include "support/glow_probe.h"
#include "support/post_steps_probe.h"
#include "support/scene_fixture.h"
#include "support/solid_texture.h"
#include "support/test_support.h"

namespace {

uint32_t advanced(uint32_t seed, int draws) {
    for (int i = 0; i < draws; ++i) seed = seed * 134775813u + 1u;
    return seed;
}

// A small triangle straight ahead of the eye, so the sky's polygon comes back first.
TGeoxData ahead_triangle() {
    TGeoxData mesh;
    mesh.vertices = {{-0.1f, -1, -0.1f, 0, 0, 0, 0, 1}, {0.1f, -1, -0.1f, 1, 0, 0, 0, 1},
                     {0, -1, 0.1f, 0, 1, 0, 0, 1}};
    mesh.faces = {{0, 1, 2, 0, 0, 1}};
    mesh.vertexCount = 3;
    mesh.faceCount = 1;
    return mesh;
}

void write_dead_path() {
    std::vector<TCamera> cameras(2, TCamera{60, {0, 0, 0}, {0, 0, -1}, {0, 1, 0}});
    write_cameras("data/dead.camera", cameras);
}

class GreetScene : public ::testing::Test {
protected:
    std::unique_ptr<ScopedDisplayLists> lists;
    void TearDown() override { lists.reset(); }
    void SetUp() override {
        gl_test_context();
        lists = std::make_unique<ScopedDisplayLists>();
        make_frame_textures_once();
        globals_init();
        random_seed = 0x34873137u;
        texture_table_clear(texture_table);
        texture_table_add(texture_table, "font", make_solid_texture(255, 255, 255, 255));
        texture_table_add(texture_table, "skybw", make_solid_texture(255, 255, 255, 255));
        // The colour meadow's sky, which this scene must not take.
        texture_table_add(texture_table, "sky", make_solid_texture(255, 0, 0, 255));
        mesh_sphere = ahead_triangle();
        mesh_plane = TGeoxData{};
        mesh_grass = TGeoxData{};
        mesh_dead = TGeoxData{};
        greet.start_time = 253568;
        greet.end_time = 289792;
    }

    // Music time at progress p of the window.
    int32_t at(double p) const { return greet.start_time + static_cast<int32_t>(std::lround(p * 36224)); }

    tscene_greet greet;
};

TEST_F(GreetScene, LoadReadsThePathAndBuildsTheGrassHalfOnly) {
    ScopedTempDir dir;
    ScopedChdir in(dir.path());
    std::filesystem::create_directory("data");
    write_dead_path();
    const uint32_t seed = random_seed;
    greet.load();
    EXPECT_EQ(random_seed, advanced(seed, 27006));

    std::filesystem::remove("data/dead.camera");
    const uint32_t before = random_seed;
    EXPECT_EXIT(greet.load(), ::testing::ExitedWithCode(1), "dead\\.camera");
    EXPECT_EQ(random_seed, before);
}

TEST_F(GreetScene, NamesHoldTheEmptyEndsAndTheVisitorsLast) {
    EXPECT_EQ(greet_names[0], "");
    EXPECT_EQ(greet_names[14], "hv11 visitors");
    EXPECT_EQ(greet_names[15], "");
    for (size_t k = 1; k <= 13; ++k) EXPECT_FALSE(greet_names[k].empty()) << "entry " << k;
}

// The glyph quads of the greeting line (centred 240 from the top, so 240 from
// the bottom too), as polygons of the given cell width.
struct Line {
    size_t cells = 0;  // polygons; a quad may come back as two triangles
    size_t corners = 4;
    float width = 0, alpha = -1;
};

Line greeting_line(const std::vector<FeedbackPolygon>& polygons) {
    Line line;
    for (const FeedbackPolygon& p : polygons) {
        float x0 = 1e9f, x1 = -1e9f, y0 = 1e9f, y1 = -1e9f;
        for (const FeedbackVertex& v : p) {
            x0 = std::min(x0, v.x), x1 = std::max(x1, v.x);
            y0 = std::min(y0, v.y), y1 = std::max(y1, v.y);
        }
        const float w = x1 - x0, h = y1 - y0;
        const bool cell = std::fabs(w - h) < 0.01f && w >= 39.9f && w <= 50.1f;
        if (cell && std::fabs((y0 + y1) / 2 - 240) < 0.01f) {
            ++line.cells;
            line.width = w;
            line.alpha = p[0].a;
            line.corners = p.size();
        }
    }
    return line;
}

struct GreetingCase {
    double p;
    size_t entry;
    float size, alpha;
};

TEST_F(GreetScene, EachSixteenthShowsOneEntryGrowingAndPulsing) {
    ScopedTempDir dir;
    ScopedChdir in(dir.path());
    std::filesystem::create_directory("data");
    write_dead_path();
    greet.load();
    const GreetingCase cases[] = {
        {2.5 / 16, 2, 45, 1},      // the middle of a sixteenth
        {3.5 / 16, 3, 45, 1},      // an odd one, where sin(16 pi p) is -1
        {14.5 / 16, 14, 45, 1},    // "hv11 visitors"
        {14.25 / 16, 14, 42.5f, static_cast<float>(std::sqrt(0.5))},
        {15.5 / 16, 15, 0, 0},     // the empty last entry draws no cell
        {0, 0, 0, 0},              // nor the empty first
    };
    for (const GreetingCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "p = " << c.p);
        glViewport(0, 0, 640, 480);
        const int32_t t = at(c.p);
        const float p = scene_progress(greet, t);
        const auto polygons = feedback_polygons([&] { greet.draw(t); });
        const Line line = greeting_line(polygons);
        const size_t per_cell = line.corners == 3 ? 2 : 1;
        EXPECT_EQ(line.cells / per_cell, greet_names[c.entry].size());
        if (line.cells == 0) continue;
        const double f = 16.0 * p - std::trunc(16.0 * p);
        EXPECT_NEAR(line.width, 40 + 10 * f, 0.01);
        EXPECT_NEAR(line.width, c.size, 0.1);
        EXPECT_NEAR(line.alpha, c.alpha, 0.01);
    }
}

TEST_F(GreetScene, SkyGreysDownAndTheWhiteOutOnlyCoversTheFirstHalf) {
    ScopedTempDir dir;
    ScopedChdir in(dir.path());
    std::filesystem::create_directory("data");
    write_dead_path();
    greet.load();
    // Full-screen polygons of the frame: the white-out adds one in the first half.
    const auto full_screen = [](const std::vector<FeedbackPolygon>& polygons) {
        int n = 0;
        for (const FeedbackPolygon& p : polygons) {
            float x0 = 1e9f, x1 = -1e9f, y0 = 1e9f, y1 = -1e9f;
            for (const FeedbackVertex& v : p) {
                x0 = std::min(x0, v.x), x1 = std::max(x1, v.x);
                y0 = std::min(y0, v.y), y1 = std::max(y1, v.y);
            }
            if (x1 - x0 > 639 && y1 - y0 > 479) ++n;
        }
        return n;
    };
    const auto count_at = [&](double p) {
        glViewport(0, 0, 640, 480);
        return full_screen(feedback_polygons([&] { greet.draw(at(p)); }));
    };
    const int second_half = count_at(0.75);
    EXPECT_EQ(count_at(0.5), second_half);
    EXPECT_GT(count_at(0.499), second_half);
    EXPECT_EQ(count_at(0.25), count_at(0.499));
    struct Case {
        double p;
        float grey;
        bool whiteout;
    };
    for (const Case& c : {Case{0, 0.81f, true}, Case{0.25, 0.6075f, true}, Case{0.499, 0.40581f, true},
                          Case{0.5, 0.405f, false}, Case{0.75, 0.2025f, false}}) {
        SCOPED_TRACE(testing::Message() << "p = " << c.p);
        glViewport(0, 0, 640, 480);
        const int32_t t = at(c.p);
        const float p = scene_progress(greet, t);
        const auto polygons = feedback_polygons([&] { greet.draw(t); });
        ASSERT_FALSE(polygons.empty());
        EXPECT_NEAR(polygons[0][0].r, c.grey, 1e-3) << "the sky comes first";
        EXPECT_EQ(polygons[0][0].r, polygons[0][0].b);
        if (c.whiteout) {
            // white, with a = sin(pi p)^(1/4): 0 (all white) at the start
            const float a = static_cast<float>(std::sqrt(std::sqrt(std::sin(3.14159265358979 * p))));
            bool found = false;
            for (const FeedbackPolygon& q : polygons)
                found = found || (q.size() >= 3 && q[0].r == 1 && q[0].g == 1 && std::fabs(q[0].a - a) < 1e-4f);
            EXPECT_TRUE(found) << "white-out alpha " << a;
        }
    }
    // Drawn for real, the sky ahead is grey: the black-and-white sky, not the colour one.
    add_neutral_letterbox();
    glViewport(0, 0, 640, 480);
    greet.draw(at(0.75));
    const Rgb sky = read_pixel(320, 205);  // below the greeting
    EXPECT_GT(sky.r, 20);
    EXPECT_NEAR(sky.g, sky.r, 2);
}

// A triangle in GL axes whose corners carry (tag, 0.1), (tag, 0.2), (tag, 0.3).
TGeoxData tagged_triangle(float tag, std::array<std::array<float, 3>, 3> corners) {
    TGeoxData mesh;
    for (int k = 0; k < 3; ++k)
        mesh.vertices.push_back({corners[k][0], corners[k][2], corners[k][1], tag, 0.1f * (k + 1), 0, 0, 1});
    mesh.faces = {{0, 1, 2, 0, 0, 1}};
    mesh.vertexCount = 3;
    mesh.faceCount = 1;
    return mesh;
}

// Sky, ground and figure drawn under their own transforms (the ground scaled
// by (64, 1, 64) after its move down by 24, the figure scaled by 0.2 after its
// move down by 72, both moves acting first), in their colours, with the
// camera at 0.85 p of its path; then the steps after them in their order.
// The tufts stand black under the grey grass texture, whose texels of alpha
// 0.55 pass the grass's test; the colour meadow's grass, which this scene must
// not take, is all cut away. Each tuft here is a wide floor below the eye, so
// the lower picture is grass wherever the tufts fell.
TEST_F(GreetScene, GrassTuftsStandBlackWhereTheGreyTexturePassesTheAlphaTest) {
    ScopedTempDir dir;
    ScopedChdir in(dir.path());
    std::filesystem::create_directory("data");
    write_dead_path();
    add_neutral_letterbox();
    texture_table_add(texture_table, "grassbw", make_solid_texture(255, 255, 255, 140));
    texture_table_add(texture_table, "grass", make_solid_texture(255, 255, 255, 0));
    constexpr float tag = 0.37109375f;  // off the font's grid of coordinates
    mesh_grass = tagged_triangle(tag, {{{-60, 5, -60}, {60, 5, -60}, {0, 5, 60}}});
    greet.load();
    glViewport(0, 0, 640, 480);
    const auto polygons = feedback_polygons([&] { greet.draw(at(0.75)); });
    int tufts = 0;
    for (const FeedbackPolygon& poly : polygons) {
        // Quads drawn later without coordinates inherit the tag, but not its spread in t.
        if (poly.size() < 3 || std::fabs(poly[0].s - tag) > 1e-6f || std::fabs(poly[0].t - poly[1].t) < 1e-3f)
            continue;
        ++tufts;
        for (const FeedbackVertex& v : poly) {
            EXPECT_EQ(v.r + v.g + v.b, 0);
            EXPECT_EQ(v.a, 1);
        }
    }
    EXPECT_GT(tufts, 0);
    greet.draw(at(0.75));
    for (const int x : {20, 320, 620}) {
        SCOPED_TRACE(testing::Message() << "x = " << x);
        const Rgb px = read_pixel(x, 100);
        EXPECT_EQ(px.r + px.g + px.b, 0) << "grass, not the blue clear colour";
    }
}

TEST_F(GreetScene, LayersStandWhereTheirTransformsPutThemAndTheStepsFollow) {
    ScopedTempDir dir;
    ScopedChdir in(dir.path());
    std::filesystem::create_directory("data");
    std::vector<TCamera> cameras;
    for (int k = 0; k < 6; ++k)
        cameras.push_back(TCamera{55.0f + k, {3.0f * k, 2, 60}, {0, -10, 0}, {0, 1, 0}});
    write_cameras("data/dead.camera", cameras);
    add_neutral_letterbox();
    greet.load();
    TCameraPath path{};
    camera_path_load(path, "data\\dead.camera");
    mesh_sphere = tagged_triangle(0.125f, {{{-0.2f, -0.2f, -0.5f}, {0.2f, -0.2f, -0.5f}, {0, 0.2f, -0.5f}}});
    mesh_plane = tagged_triangle(0.25f, {{{-0.2f, 0, -0.2f}, {0.2f, 0, -0.2f}, {0, 0, 0.2f}}});
    mesh_dead = tagged_triangle(0.375f, {{{-20, 0, 0}, {20, 0, 0}, {0, 60, 0}}});
    struct Layer {
        float tag;
        float grey;  // of the colour, alpha 1
        bool inherits;
        std::array<std::array<double, 3>, 3> world;
    };
    struct Case {
        double p;
        float sky;  // 0.81 (1 - p)
        const char* steps;
    };
    const Case cases[] = {
        {0.25, 0.6075f,
         "caption, caption, white 0.917004, bar, bar, vignette, grain, shrink, small, capture, glow 0.500000, "
         "glow 0.500000"},
        {0.75, 0.2025f,
         "caption, caption, bar, bar, vignette, grain, shrink, small, capture, glow 0.500000, glow 0.500000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "p = " << c.p);
        glViewport(0, 0, 640, 480);
        const int32_t t = at(c.p);
        const auto polygons = feedback_polygons([&] { greet.draw(t); });
        EXPECT_EQ(probe_post_steps(polygons), c.steps);
        TCamera want{};
        camera_path_sample(want, path, static_cast<float>(0.85L * scene_progress(greet, t)));
        EXPECT_EQ(std::memcmp(&global_camera, &want, sizeof want), 0) << "the camera at 0.85 p";

        camera_apply(global_camera);
        std::array<GLdouble, 16> model{}, projection{};
        std::array<GLint, 4> viewport{};
        glGetDoublev(GL_MODELVIEW_MATRIX, model.data());
        glGetDoublev(GL_PROJECTION_MATRIX, projection.data());
        glGetIntegerv(GL_VIEWPORT, viewport.data());
        // The figure is drawn without texture coordinates: it carries the ground's last one.
        const Layer layers[] = {
            {0.125f, c.sky, false, {{{-10, -10, -25}, {10, -10, -25}, {0, 10, -25}}}},
            {0.25f, 0, false, {{{-12.8, -24, -12.8}, {12.8, -24, -12.8}, {0, -24, 12.8}}}},
            {0.25f, 0, true, {{{-4, -14.4, 0}, {4, -14.4, 0}, {0, -2.4, 0}}}},
        };
        for (const Layer& layer : layers) {
            SCOPED_TRACE(testing::Message() << "layer " << layer.tag << (layer.inherits ? ", figure" : ""));
            const auto marked = [&](const FeedbackPolygon& poly) {
                for (const FeedbackVertex& v : poly)
                    if (std::fabs(v.s - layer.tag) > 1e-6f || (layer.inherits && std::fabs(v.t - 0.3f) > 1e-6f))
                        return false;
                return layer.inherits || std::fabs(poly[0].t - poly[1].t) > 1e-3f;
            };
            std::vector<const FeedbackPolygon*> drawn;
            for (const FeedbackPolygon& poly : polygons)
                if (poly.size() == 3 && marked(poly)) drawn.push_back(&poly);
            ASSERT_EQ(drawn.size(), 1u);
            std::array<bool, 3> found{};
            for (const FeedbackVertex& v : *drawn[0]) {
                EXPECT_NEAR(v.r, layer.grey, 1e-7);
                EXPECT_EQ(v.r, v.b);
                EXPECT_EQ(v.a, 1);
                for (int k = 0; k < 3; ++k) {
                    GLdouble x = 0, y = 0, z = 0;
                    gluProject(layer.world[k][0], layer.world[k][1], layer.world[k][2], model.data(),
                               projection.data(), viewport.data(), &x, &y, &z);
                    found[k] = found[k] || (std::fabs(v.x - x) < 0.02 && std::fabs(v.y - y) < 0.02);
                }
            }
            EXPECT_TRUE(found[0] && found[1] && found[2]) << found[0] << found[1] << found[2];
        }
    }
    greet.draw(at(0.75));
    // Away from every layer the frame keeps its clear colour, pure blue, which
    // the glow (half the frame, half the glow, the glow again) saturates.
    const Rgb clear = read_pixel(20, 200);
    EXPECT_EQ(clear.r + clear.g, 0);
    EXPECT_EQ(clear.b, 255);
    // The grass's alpha test is reset after it.
    GLint func = 0;
    GLfloat ref = -1;
    glGetIntegerv(GL_ALPHA_TEST_FUNC, &func);
    glGetFloatv(GL_ALPHA_TEST_REF, &ref);
    EXPECT_FALSE(glIsEnabled(GL_ALPHA_TEST));
    EXPECT_EQ(func, GL_ALWAYS);
    EXPECT_EQ(ref, 0);
    EXPECT_EQ(last_glow_weight_mismatch(135), "");
}

}  // namespace
