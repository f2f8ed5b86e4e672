// The beacon scene on the offscreen context: its load's tables and draw count,
// the fountain's leaves against a model of their flight, the captions, the
// fade and the state the frame leaves.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "engine/tve_frame.h"
#include "engine/tve_globals.h"
#include "engine/tve_textures.h"
#include "scenes/globaldata.h"
#include "scenes/scene_baken.h"
#include "support/gl_feedback.h"
#include "support/leaf_probe.h"
#include "support/post_steps_probe.h"
#include "support/tagged_mesh.h"
#include "support/scene_fixture.h"
#include "support/solid_texture.h"
#include "support/test_support.h"

namespace {

constexpr uint32_t seed = 0x34873137;
constexpr int32_t start = 163008;
constexpr int32_t end = 181120;
constexpr long double pi = 3.14159265358979323846264338327950288L;
constexpr float probe_size = 2;  // 10 to 20 units after the leaf's scale, 5 to 9 pixels

// Six cameras whose eye moves along x, all looking at the beacon from 900 away.
const std::vector<TCamera> cameras = camera_walk({0, 121, 900}, {0, 121, 0});

class BakenScene : public ::testing::Test {
protected:
    static tscene_baken scene;
    static uint32_t seed_after;

    static void SetUpTestSuite() {
        gl_test_context();
        make_frame_textures();
        install_probe_leaf(probe_size);
        seed_after = load_scene_in_temp_dir(scene, start, end, "baken.camera", cameras, seed);
    }

    // The lists live as long as the context in the show; a test program hands
    // them back so the leak check sees no memory left in the GL.
    static void TearDownTestSuite() {
        glDeleteLists(baken_meadow.meadow_grass_list, 1);
        glDeleteLists(baken_meadow.meadow_tree_list, 1);
        glDeleteLists(static_cast<GLuint>(mesh_leafsmall.displayList), 1);
    }

    void SetUp() override {
        texture_table_clear(texture_table);
        add_neutral_letterbox();
        texture_table_add(texture_table, "font", make_solid_texture(255, 255, 255, 255));
        texture_table_add(texture_table, "leaf5", make_solid_texture(0, 255, 0, 0));
        glViewport(0, 0, 640, 480);
        glColor4f(1, 1, 1, 0.75f);
    }
};

tscene_baken BakenScene::scene;
uint32_t BakenScene::seed_after = 0;

TEST_F(BakenScene, LoadFillsTheFountainThenBuildsTheMeadowThenReadsThePath) {
    EXPECT_EQ(seed_after, random_seed_after(seed, 37074));

    random_seed = seed;
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const float angle = static_cast<float>(globals_random() * 2 * pi);
        const long double spread = (globals_random() - 0.5L) * 30;
        const long double radius = spread * globals_random() + 110;
        EXPECT_FLOAT_EQ(baken_leaf_phase[i], static_cast<float>(globals_random()));
        EXPECT_FLOAT_EQ(baken_leaf_ring[i].x, static_cast<float>(std::sin(angle) * radius));
        EXPECT_FLOAT_EQ(baken_leaf_ring[i].z, static_cast<float>(std::cos(angle) * radius));
    }
    // The meadow starts right after the 2501 x 4 fountain draws.
    random_seed = random_seed_after(seed, 2501 * 4);
    EXPECT_FLOAT_EQ(baken_meadow.meadow_tufts[0][0], static_cast<float>((globals_random() - 0.5) * 800));

    for (size_t i = 0; i < baken_leaf_ring.size(); ++i) {
        const TVector3& r = baken_leaf_ring[i];
        const double radius = std::hypot(r.x, r.z);
        ASSERT_GT(radius, 95) << i;
        ASSERT_LT(radius, 125) << i;
        ASSERT_EQ(r.y, 0) << i;
        ASSERT_GE(baken_leaf_phase[i], 0) << i;
        ASSERT_LT(baken_leaf_phase[i], 1) << i;
    }
    EXPECT_EQ(baken_path.count, 6);
    EXPECT_EQ(baken_path.cameras[5].position.x, 100);
}

// What leaf i shows at progress p, or false while it has not started: its
// place on the way from the lamp to the ring, the scale and its spin.
bool model_leaf(float p, int32_t i, ProbeExpect& e) {
    const size_t n = static_cast<size_t>(i);
    const long double g = 2.0L * p * (i / 2500.0L + 1) + baken_leaf_phase[n] - 2.4L;
    if (g < 0) return false;
    const float s = static_cast<float>(g - std::trunc(g));
    const float q = std::sqrt(s);
    e.leaf = ProbeMatrix{};
    e.leaf.translate(baken_leaf_ring[n].x * q, 242 - 242.0L * s * s, baken_leaf_ring[n].z * q).scale(5, 10, 5);
    probe_spin(e.leaf, i, i, 2500, p, baken_leaf_phase[n], 2520, 2500);
    e.colour = {1, 1, 1, 0.75f};  // none of its own: the previous frame's glow colour
    return true;
}

TEST_F(BakenScene, FountainLeavesFollowTheirCyclesAndNoneBeforeAThirdOfTheWay) {
    struct Case {
        int32_t t;
        bool none;  // the edge where even the fastest leaf has not started
    };
    set_meshes(meshset_baken, {{"lamp", tagged_triangle(0.0625f, {0, 0, 0}, {10, 0, 0}, {0, 10, 0})}});
    mesh_sphere = tagged_triangle(0.3125f, {0, 2, 0}, {2, 2, 0}, {0, 4, 0});
    for (const Case& c : {Case{start, true}, Case{start + 6338, true}, Case{start + 9056, false},
                          Case{start + 13584, false}, Case{end - 1, false}}) {
        const float p = scene_progress(scene, c.t);
        std::vector<ProbeExpect> expected;
        for (int32_t i = 0; i < 2501; ++i) {
            ProbeExpect e;
            if (model_leaf(p, i, e)) expected.push_back(e);
        }
        if (c.none) {
            EXPECT_TRUE(expected.empty());
        }
        SCOPED_TRACE(testing::Message() << "p = " << p);
        const auto polygons = feedback_polygons([&] { scene.draw(c.t); });
        TCamera expected_camera{};
        camera_path_sample(expected_camera, baken_path, 0.88f * p);
        EXPECT_FLOAT_EQ(global_camera.position.x, expected_camera.position.x);
        camera_apply(global_camera);
        EXPECT_EQ(probe_leaves(polygons).size(), expected.size());
        EXPECT_EQ(expect_probe_leaves(polygons, expected, probe_size), expected.size());
        // The beacon stands 24 lower than its meshes are made.
        const auto beacon = tagged(polygons, 0.0625f);
        ASSERT_EQ(beacon.size(), 1u);
        for (size_t k = 0; k < 3; ++k) {
            const ProjectedPoint want = project_point(k == 1 ? 10 : 0, k == 2 ? -14 : -24, 0);
            EXPECT_NEAR(beacon[0][k].x, want.x, 0.05) << k;
            EXPECT_NEAR(beacon[0][k].y, want.y, 0.05) << k;
        }
        // The meadow's sky dome at scale 50.
        const auto sky = tagged(polygons, 0.3125f);
        ASSERT_EQ(sky.size(), 1u);
        for (size_t k = 0; k < 3; ++k) {
            const ProjectedPoint want = project_point(k == 1 ? 100 : 0, k == 2 ? 200 : 100, 0);
            EXPECT_NEAR(sky[0][k].x, want.x, 0.05) << k;
            EXPECT_NEAR(sky[0][k].y, want.y, 0.05) << k;
        }
    }
    meshset_baken = TGeoxScene{};
    mesh_sphere = TGeoxData{};
}

// The full-screen black quad of the fade, and the two black caption lines.
TEST_F(BakenScene, CaptionsAndFadeFromAndToBlack) {
    struct Case {
        int32_t t;
        float brightness;
    };
    for (const Case& c : {Case{start, 0}, Case{start + 9056, 0.71f}, Case{start + 15096, 0.71f * 0.5f}}) {
        SCOPED_TRACE(c.t);
        const auto polygons = feedback_polygons([&] { scene.draw(c.t); });
        int fades = 0;
        float left[2] = {640, 640}, right[2] = {0, 0};
        for (const FeedbackPolygon& poly : polygons) {
            float x0 = 640, x1 = 0, y0 = 480, y1 = 0;
            for (const FeedbackVertex& v : poly) {
                x0 = std::min(x0, v.x), x1 = std::max(x1, v.x);
                y0 = std::min(y0, v.y), y1 = std::max(y1, v.y);
            }
            const FeedbackVertex& v = poly[0];
            if (v.r != 0 || v.g != 0 || v.b != 0) continue;
            if (x0 == 0 && x1 == 640 && y0 == 0 && y1 == 480) {
                ++fades;
                EXPECT_NEAR(v.a, c.brightness, 2e-3);
            }
            // Caption glyphs: 50 high around window rows 260 and 220.
            for (int line = 0; line < 2; ++line) {
                const bool glyph = v.a == 1 && std::fabs(y1 - y0 - 50) < 0.01f &&
                                   std::fabs((y0 + y1) / 2 - (260 - 40 * line)) < 0.01f;
                if (!glyph) continue;
                left[line] = std::min(left[line], x0);
                right[line] = std::max(right[line], x1);
            }
        }
        EXPECT_GE(fades, 1);
        // The fade darkens the letterbox too: it comes after it.
        const float p = scene_progress(scene, c.t);
        EXPECT_EQ(probe_post_steps(polygons),
                  "caption, caption, bar, bar, vignette, grain, " +
                      post_steps_detail::with_alpha("black", static_cast<float>(0.71L * std::sin(pi * p))) +
                      ", shrink, small, capture, glow 0.750000, glow 0.750000");
        // "black": five glyphs 40 apart around x 160; "filled": six.
        EXPECT_NEAR(left[0], 55, 0.01);
        EXPECT_NEAR(right[0], 265, 0.01);
        EXPECT_NEAR(left[1], 35, 0.01);
        EXPECT_NEAR(right[1], 285, 0.01);
    }
}

// The fountain is alpha-tested: a leaf texture of alpha 0 shows whole leaves,
// one of alpha 1 none. Beyond the fog's end the leaves take the fog's colour,
// here green over the black clear colour.
TEST_F(BakenScene, FountainLeavesAreCutByTheirTexturesAlpha) {
    const std::array<GLfloat, 4> green{0, 1, 0, 1}, black{0, 0, 0, 0};
    glFogfv(GL_FOG_COLOR, green.data());
    struct Case {
        uint8_t alpha;
        int32_t t;
        bool shown;
    };
    // At p = 0.35 no leaf has started its first cycle, whatever its texture.
    for (const Case& c :
         {Case{0, start + 12000, true}, Case{255, start + 12000, false}, Case{0, start + 6338, false}}) {
        SCOPED_TRACE(testing::Message() << int(c.alpha) << " at " << c.t);
        texture_table_clear(texture_table);
        add_neutral_letterbox();
        texture_table_add(texture_table, "leaf5", make_solid_texture(0, 255, 0, c.alpha));
        scene.draw(c.t);
        std::vector<uint8_t> rgb(640 * 480 * 3);
        glReadPixels(0, 0, 640, 480, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
        int leafy = 0, blue = 0;
        for (size_t k = 0; k < rgb.size(); k += 3) {
            leafy += rgb[k + 1] > rgb[k] + 40;
            blue += rgb[k + 2] > rgb[k] + 40;
        }
        EXPECT_EQ(blue, 0) << "cleared to black";
        if (c.shown) {
            EXPECT_GT(leafy, 500);
        } else {
            EXPECT_LT(leafy, 10);
        }
    }
    glFogfv(GL_FOG_COLOR, black.data());
}

// Seen from 100 away, inside the fog, a beacon mesh shows its own texture
// under the prefix "baken.", before any leaf has started.
TEST_F(BakenScene, BeaconMeshesWearTheirTexturesUnderTheBakenPrefix) {
    const TCameraPath loaded = baken_path;
    for (TCamera& c : baken_path.cameras) c = {60, {0, -24, 100}, {0, -24, 0}, {0, 1, 0}};
    set_meshes(meshset_baken, {{"lamp", tagged_square(0.0625f, 40)}});
    texture_table_add(texture_table, "baken.lamp", make_solid_texture(255, 0, 0, 255));
    scene.draw(start + 5434);
    const Rgb centre = read_pixel(320, 240);
    EXPECT_GT(centre.r, 2 * centre.g + 20) << int(centre.r) << " " << int(centre.g) << " " << int(centre.b);
    EXPECT_NEAR(centre.g, centre.b, 2);
    baken_path = loaded;
    meshset_baken = TGeoxScene{};
}

TEST_F(BakenScene, FrameLeavesFogAlphaTestBlendAndDepthTestOffAndTheGlowColour) {
    glEnable(GL_BLEND);
    scene.draw(start + 12000);
    EXPECT_FALSE(glIsEnabled(GL_FOG));
    EXPECT_FALSE(glIsEnabled(GL_ALPHA_TEST));
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
    GLint alpha_func = 0;
    glGetIntegerv(GL_ALPHA_TEST_FUNC, &alpha_func);
    EXPECT_EQ(alpha_func, GL_ALWAYS);
    GLfloat fog_end = 0, fog_mode = 0;
    glGetFloatv(GL_FOG_END, &fog_end);
    glGetFloatv(GL_FOG_MODE, &fog_mode);
    EXPECT_EQ(fog_end, 500);
    EXPECT_EQ(fog_mode, GL_LINEAR);
    std::array<GLfloat, 4> colour{};
    glGetFloatv(GL_CURRENT_COLOR, colour.data());
    EXPECT_EQ(colour, (std::array<GLfloat, 4>{1, 1, 1, 0.75f}));
}

}  // namespace
