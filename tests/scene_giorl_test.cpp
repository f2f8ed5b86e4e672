// The giorl scene on the offscreen context: its load's tables and draw count,
// the swing of the first two meshes, the leaf fall and spin against a model,
// the burn's fade, the "tree" alpha test and the state the frame leaves.
#include "scenes/scene_giorl.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "engine/tve_frame.h"
#include "engine/tve_globals.h"
#include "engine/tve_textures.h"
#include "scenes/globaldata.h"
#include "support/drift_leaf_fixture.h"
#include "support/gl_feedback.h"
#include "support/leaf_probe.h"
#include "support/post_steps_probe.h"
#include "support/scene_fixture.h"
#include "support/solid_texture.h"
#include "support/tagged_mesh.h"
#include "support/test_support.h"

namespace {

constexpr uint32_t seed = 0x2468ace1;
constexpr int32_t start = 54336;
constexpr int32_t end = 90560;
constexpr long double pi = 3.14159265358979323846264338327950288L;
constexpr float probe_size = 1;  // 5 to 20 pixels from 20 to 100 units away

// Six cameras on a line along x, all looking down -z at the swing's pivot
// height, so the path sample differs with the progress factor.
const std::vector<TCamera> cameras = camera_walk({0, 16.9f, 60}, {0, 16.9f, 0}, 2);

constexpr DriftMotion motion{11000, 40, 35, 1, 1080};

int32_t time_at(long double p) { return start + static_cast<int32_t>(std::lround(p * (end - start))); }

class GiorlScene : public DriftLeafScene<giorl_leaf_count> {
protected:
    GiorlScene() : DriftLeafScene(giorl_leaf_pos, giorl_leaf_phase, probe_size) {}

    static tscene_giorl scene;
    static uint32_t seed_after;
    static std::array<TVector3, giorl_leaf_count> loaded_pos;
    static std::array<float, giorl_leaf_count> loaded_phase;

    static void SetUpTestSuite() {
        gl_test_context();
        make_frame_textures();
        seed_after = load_scene_in_temp_dir(scene, start, end, "giorl.camera", cameras, seed);
        loaded_pos = giorl_leaf_pos;
        loaded_phase = giorl_leaf_phase;
    }

    static void neutral_textures() {
        texture_table_clear(texture_table);
        add_neutral_letterbox();
        texture_table_add(texture_table, "leaf5", make_solid_texture(0, 255, 0, 0));
    }

    void SetUp() override {
        DriftLeafScene::SetUp();
        add_neutral_letterbox();
        set_meshes(meshset_giorl, {});
        // Drawn after the leaves, so the untextured overlays take its texture
        // coordinates and not the probe's.
        set_meshes(meshset_burn, {{"ash", tagged_triangle(20, {-1, 15, 0}, {1, 15, 0}, {0, 17, 0})}});
    }
};

tscene_giorl GiorlScene::scene;
uint32_t GiorlScene::seed_after = 0;
std::array<TVector3, giorl_leaf_count> GiorlScene::loaded_pos;
std::array<float, giorl_leaf_count> GiorlScene::loaded_phase;

TEST_F(GiorlScene, LoadDrawsXThenZThenPhaseForEveryLeaf) {
    EXPECT_EQ(seed_after, random_seed_after(seed, 33003));
    EXPECT_EQ(giorl_path.count, 6);
    EXPECT_EQ(giorl_path.cameras[5].position.x, 10);

    random_seed = seed;
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_FLOAT_EQ(loaded_pos[i].x, static_cast<float>((globals_random() - 0.5L) * 80));
        EXPECT_FLOAT_EQ(loaded_pos[i].z, static_cast<float>((globals_random() - 0.5L) * 80));
        EXPECT_FLOAT_EQ(loaded_phase[i], static_cast<float>(globals_random()));
    }
    random_seed = random_seed_after(seed, 11000 * 3);
    EXPECT_FLOAT_EQ(loaded_pos[11000].x, static_cast<float>((globals_random() - 0.5L) * 80));
    for (size_t i = 0; i < loaded_pos.size(); ++i) {
        ASSERT_GE(loaded_pos[i].x, -40) << i;
        ASSERT_LT(loaded_pos[i].x, 40) << i;
        ASSERT_EQ(loaded_pos[i].y, 0) << i;
        ASSERT_GE(loaded_phase[i], 0) << i;
        ASSERT_LT(loaded_phase[i], 1) << i;
    }
}

TEST_F(GiorlScene, MissingCameraPathEndsTheProgram) {
    ScopedTempDir dir;
    ScopedChdir in(dir.path());
    tscene_giorl other;
    EXPECT_EXIT(other.load(), ::testing::ExitedWithCode(1), "giorl.camera");
}

// A corner 10 below the pivot: meshes 0 and 1 carry it round the line through
// (0, 16.9, 0) along x and 0.2 lower; mesh 2 keeps it where it is.
TEST_F(GiorlScene, FirstTwoMeshesSwingAboutTheBranch) {
    const TVector3 low{0, 6.9f, 0};
    const auto corner = [&](float tag) {
        return tagged_triangle(tag, low, {low.x + 1, low.y, low.z}, {low.x, low.y + 1, low.z});
    };
    struct Case {
        long double p;
        long double angle;  // degrees
    };
    for (int meshes : {3, 1}) {
        std::vector<std::pair<std::string, TGeoxData>> list{{"swing", corner(10)}, {"girl", corner(11)},
                                                            {"ground", corner(12)}};
        list.resize(static_cast<size_t>(meshes));
        set_meshes(meshset_giorl, list);
        for (const Case& c : {Case{0, 0}, Case{1.0L / 32, 45}, Case{1.0L / 16, 0}, Case{3.0L / 32, -45},
                              Case{1.0L / 64, 45 * std::sin(pi / 4)}}) {
            SCOPED_TRACE(testing::Message() << meshes << " meshes, p = " << static_cast<double>(c.p));
            const int32_t t = time_at(c.p);
            const auto polygons = feedback_polygons([&] { scene.draw(t); });
            TCamera expected_camera{};
            camera_path_sample(expected_camera, giorl_path,
                               static_cast<float>(0.95L * scene_progress(scene, t)));
            EXPECT_FLOAT_EQ(global_camera.position.x, expected_camera.position.x);
            camera_apply(global_camera);
            const long double a = c.angle * pi / 180;
            const ProjectedPoint swung = project_point(0, 16.7L - 10 * std::cos(a), -10 * std::sin(a));
            const ProjectedPoint still = project_point(low.x, low.y, low.z);
            for (int k = 0; k < 3; ++k) {
                const auto mine = tagged(polygons, static_cast<float>(10 + k));
                if (k >= meshes) {
                    EXPECT_TRUE(mine.empty()) << k;
                    continue;
                }
                ASSERT_EQ(mine.size(), 1u) << k;
                const ProjectedPoint& want = k < 2 ? swung : still;
                EXPECT_NEAR(mine[0][0].x, want.x, 0.05) << k;
                EXPECT_NEAR(mine[0][0].y, want.y, 0.05) << k;
                EXPECT_EQ(mine[0][0].a, 1) << "the giorl meshes are drawn white";
            }
            GLint depth = 0;
            glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depth);
            EXPECT_EQ(depth, 1);
        }
    }
}

// Leaf i falls from 40 at its phase on a clock of (3i/11000 + 1)/6 and wraps back to 40.
TEST_F(GiorlScene, LeavesFallOnTheirOwnClocksAndWrap) {
    struct Case {
        size_t i;
        float x, z, phase;
        long double p, height;
    };
    const Case cases[] = {  // in index order, the order of drawing
        {0, 3, -4, 0.9f, 0.75L, 40 - 35 * (0.125L + 0.9L - 1)},
        {5500, 1, 1, 0.0f, 0.3L, 40 - 35 * (2.5L * 0.3L / 6)},
        {11000, -5, 2, 0.9f, 0.75L, 40 - 35 * (0.5L + 0.9L - 1)},  // w = 4 wraps at the same p
    };
    for (const Case& c : cases) {
        giorl_leaf_pos[c.i] = {c.x, 0, c.z};
        giorl_leaf_phase[c.i] = c.phase;
    }
    for (long double p : {0.75L, 0.3L}) {
        const int32_t t = time_at(p);
        const auto leaves = probe_leaves(feedback_polygons([&] { scene.draw(t); }));
        camera_apply(global_camera);
        ASSERT_EQ(leaves.size(), 3u) << "every leaf in view is drawn once, in index order";
        for (size_t k = 0; k < 3; ++k) {
            const Case& c = cases[k];
            if (c.p != p) continue;
            SCOPED_TRACE(c.i);
            // The window is 36224 ms long, so the time is a whole millisecond off p.
            const long double q = scene_progress(scene, t);
            const long double w = 3.0L * c.i / 11000 + 1;
            const long double fall = w * (q / 6) + c.phase;
            const long double height = 40 - 35 * (fall - std::trunc(fall));
            EXPECT_NEAR(static_cast<double>(height), static_cast<double>(c.height), 1e-3);
            const ProjectedPoint want = project_point(c.x, height, c.z);
            EXPECT_NEAR(leaves[k].corner[0].x, want.x, 0.01);
            EXPECT_NEAR(leaves[k].corner[0].y, want.y, 0.01);
            EXPECT_EQ(leaves[k].corner[0].a, 1) << "leaves take the white the meshes left";
        }
    }
}

// The probe's x end shows the tumble about (1, 0, 0.8) and the spin, which
// turns odd leaves the other way.
TEST_F(GiorlScene, EvenAndOddLeavesSpinOppositeWays) {
    // u = frac(w p + phase) = 1/12 at p = 0: a tumble of 72 degrees, a spin of 90.
    for (size_t i : {0, 1}) {
        giorl_leaf_pos[i] = {10.0f * (i == 0 ? -1 : 1), 0, 0};
        giorl_leaf_phase[i] = 1.0f / 12;
    }
    const auto leaves = probe_leaves(feedback_polygons([&] { scene.draw(start); }));
    ASSERT_EQ(leaves.size(), 2u);
    camera_apply(global_camera);
    for (size_t i : {0, 1}) {
        SCOPED_TRACE(i);
        const long double u = giorl_leaf_phase[i];
        const long double height = 40 - 35 * u;
        // The spin acts on the leaf first, then the tumble about (1, 0, 0.8).
        const Vec3L spun = rotated({probe_size, 0, 0}, {0, i % 2 ? -1.0L : 1.0L, 0}, 1080 * u);
        const Vec3L tip = rotated(spun, {1, 0, 0.8L}, std::sin(6 * pi * u) * 0.2L * 360);
        const ProjectedPoint want =
            project_point(giorl_leaf_pos[i].x + tip[0], height + tip[1], giorl_leaf_pos[i].z + tip[2]);
        EXPECT_NEAR(leaves[i].corner[1].x, want.x, 0.01);
        EXPECT_NEAR(leaves[i].corner[1].y, want.y, 0.01);
    }
}

// Every corner of every loaded leaf in view under its fall, tumble and spin.
TEST_F(GiorlScene, EveryLeafStandsWhereItsStepPutsIt) {
    for (const long double at : {0.3L, 0.75L}) {
        const int32_t t = time_at(at);
        const float p = scene_progress(scene, t);
        SCOPED_TRACE(testing::Message() << "p = " << p);
        const auto want = every_leaf(loaded_pos, loaded_phase, motion, p, {1, 1, 1, 1});
        const auto polygons = feedback_polygons([&] { scene.draw(t); });
        camera_apply(global_camera);
        EXPECT_GT(expect_probe_leaves(polygons, want, probe_size), 5000u) << "most of the fall is in view";
    }
}

TEST_F(GiorlScene, BurnFadesInWithTheProgressAndTheFrameFadesFromAndToBlack) {
    for (long double p : {0.0L, 0.25L, 0.5L, 0.999L}) {
        const int32_t t = time_at(p);
        const float q = scene_progress(scene, t);
        SCOPED_TRACE(q);
        const auto polygons = feedback_polygons([&] { scene.draw(t); });
        const auto burn = tagged(polygons, 20);
        ASSERT_EQ(burn.size(), 1u);
        EXPECT_FLOAT_EQ(burn[0][0].a, q);
        EXPECT_EQ(burn[0][0].r, 1);
        int shades = 0;
        for (const FeedbackPolygon& poly : polygons) {
            float x0 = 640, x1 = 0, y0 = 480, y1 = 0;
            for (const FeedbackVertex& v : poly) {
                x0 = std::min(x0, v.x), x1 = std::max(x1, v.x);
                y0 = std::min(y0, v.y), y1 = std::max(y1, v.y);
            }
            if (poly[0].r != 0 || x0 != 0 || x1 != 640 || y0 != 0 || y1 != 480) continue;
            ++shades;
            EXPECT_NEAR(poly[0].a, static_cast<float>(0.99L * std::sqrt(std::sin(pi * q))), 1e-6);
        }
        EXPECT_GE(shades, 1);
        EXPECT_EQ(probe_post_steps(polygons),
                  post_steps_detail::with_alpha("black", static_cast<float>(0.99L * std::sqrt(std::sin(pi * q)))) +
                      ", bar, bar, vignette, grain, shrink, small, capture, glow 0.500000, glow 0.500000");
    }
    // Drawn for real at the start the picture is black under the letterbox.
    texture_table_add(texture_table, "burn.ash", make_solid_texture(255, 255, 255, 255));
    scene.draw(start);
    const Rgb centre = read_pixel(320, 240);
    EXPECT_LE(centre.r + centre.g + centre.b, 6);
}

// A big square in front of the camera with a half-transparent red texture:
// only the key "tree" cuts texels of alpha up to one half.
TEST_F(GiorlScene, OnlyTheTreeKeyIsAlphaTested) {
    struct Case {
        const char* key;
        uint8_t alpha;
        bool red;
    };
    for (const Case& c : {Case{"tree", 64, false}, Case{"tree", 100, false}, Case{"tree", 192, true},
                          Case{"trees", 64, true}, Case{"ground", 0, true}}) {
        SCOPED_TRACE(testing::Message() << c.key << " alpha " << int(c.alpha));
        neutral_textures();
        texture_table_add(texture_table, std::string("giorl.") + c.key, make_solid_texture(255, 0, 0, c.alpha));
        TGeoxData square = tagged_square(30, 40);
        for (TGeoxVertex& v : square.vertices) v.z += 16.9f;  // the file's z is the GL's y
        set_meshes(meshset_giorl, {{"empty", TGeoxData{}}, {"empty", TGeoxData{}}, {c.key, square}});
        scene.draw(time_at(0.5L));
        const Rgb centre = read_pixel(320, 240);
        if (c.red) {
            EXPECT_GT(centre.r, 200);
            EXPECT_LT(centre.b, 60);
        } else {
            EXPECT_LT(centre.r, 30);
            EXPECT_GT(centre.b, 200) << "the blue of the clear colour";
        }
    }
}

// A dark red square behind a dark blue burn square, half faded in, under a
// green fog a previous frame left on: the meshes are not fogged, and the burn
// covers what is behind it by its own alpha, so red and blue end up alike
// (the glow brightens both the same way).
TEST_F(GiorlScene, BurnCoversThePictureByItsAlphaAndNothingIsFogged) {
    texture_table_add(texture_table, "giorl.ground", make_solid_texture(100, 0, 0, 255));
    texture_table_add(texture_table, "burn.ash", make_solid_texture(0, 0, 100, 255));
    TGeoxData ground = tagged_square(30, 40);
    TGeoxData burn = tagged_square(20, 40);
    for (TGeoxVertex& v : ground.vertices) v.z += 16.9f;  // the file's z is the GL's y
    for (TGeoxVertex& v : burn.vertices) v.z += 16.9f, v.y += 10;
    set_meshes(meshset_giorl, {{"empty", TGeoxData{}}, {"empty", TGeoxData{}}, {"ground", ground}});
    set_meshes(meshset_burn, {{"ash", burn}});
    const std::array<GLfloat, 4> green{0, 1, 0, 1};
    glFogi(GL_FOG_MODE, GL_LINEAR);
    glFogf(GL_FOG_START, 0);
    glFogf(GL_FOG_END, 1);
    glFogfv(GL_FOG_COLOR, green.data());
    glEnable(GL_FOG);
    scene.draw(time_at(0.5L));
    const Rgb centre = read_pixel(320, 240);
    SCOPED_TRACE(testing::Message() << int(centre.r) << " " << int(centre.g) << " " << int(centre.b));
    EXPECT_LT(centre.g, 20) << "fogged";
    EXPECT_GT(centre.b, 40);
    EXPECT_NEAR(centre.r, centre.b, 20) << "half the red stays under half the blue";
    glDisable(GL_FOG);
}

TEST_F(GiorlScene, FrameLeavesBlendFogAndAlphaTestOffDepthWritesOnAndWhite) {
    set_meshes(meshset_giorl, {{"tree", tagged_triangle(10, {0, 0, 0}, {1, 0, 0}, {0, 1, 0})}});
    glEnable(GL_FOG);
    glEnable(GL_BLEND);
    glDepthMask(GL_FALSE);
    scene.draw(time_at(0.4L));
    EXPECT_FALSE(glIsEnabled(GL_FOG));
    EXPECT_FALSE(glIsEnabled(GL_ALPHA_TEST));
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    GLboolean depth_writes = GL_FALSE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depth_writes);
    EXPECT_EQ(depth_writes, GL_TRUE);
    GLint alpha_func = 0;
    glGetIntegerv(GL_ALPHA_TEST_FUNC, &alpha_func);
    EXPECT_EQ(alpha_func, GL_ALWAYS);
    std::array<GLfloat, 4> colour{};
    glGetFloatv(GL_CURRENT_COLOR, colour.data());
    EXPECT_EQ(colour, (std::array<GLfloat, 4>{1, 1, 1, 1})) << "white again after the glow's 0.5";
}

}  // namespace
