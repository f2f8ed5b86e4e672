// The smallfall scene on the offscreen context: the load's tables and draws,
// the surging clock and brightness, the two phases of a leaf, and a frame read
// back leaf by leaf through feedback.
#include "scenes/scene_smallfall.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "engine/tve_frame.h"
#include "engine/tve_globals.h"
#include "engine/tve_textures.h"
#include "scenes/globaldata.h"
#include "support/caption_probe.h"
#include "support/gl_feedback.h"
#include "support/leaf_probe.h"
#include "support/post_steps_probe.h"
#include "support/scene_fixture.h"
#include "support/solid_texture.h"
#include "support/tagged_mesh.h"
#include "support/test_support.h"

namespace {

constexpr int32_t start = 36224;
constexpr int32_t end = 54336;
constexpr long double pi = 3.14159265358979323846264338327950288L;
constexpr float probe_size = 1;  // 40 to 80 units after the leaf's scale, 3 to 6 pixels

// Eleven keys (record 0 copies record 1) far out to the side, so the whole
// fall is in view with its height and depth across the screen; the field of
// view grows by 2 degrees per key, so a sample at t has fov 32 + 20 t.
void write_path(const std::string& file) {
    std::vector<uint8_t> bytes;
    for (int k = 0; k < 12; ++k) {
        const float fov = 30.0f + 2.0f * static_cast<float>(std::max(k, 1));
        const TCamera c{fov, {9000, 1400, 400}, {0, 1400, 400}, {0, 1, 0}};
        const auto* b = reinterpret_cast<const uint8_t*>(&c);
        bytes.insert(bytes.end(), b, b + sizeof c);
    }
    write_bytes(file, bytes);
}

class Smallfall : public ::testing::Test {
protected:
    void SetUp() override {
        gl_test_context();
        static bool made = false;
        if (!made) {
            make_frame_textures();
            install_probe_leaf(probe_size);
            made = true;
        }
        globals_init();
        texture_table_clear(texture_table);
        add_neutral_letterbox();
        texture_table_add(texture_table, "font", make_solid_texture(255, 255, 255, 255));
        for (int k = 1; k <= 5; ++k)
            texture_table_add(texture_table, "leaf" + std::to_string(k), make_solid_texture(90, 60, 30, 0));
        glViewport(0, 0, 640, 480);
        glColor4f(1, 1, 1, 0.5f);
        std::filesystem::create_directories(dir.file("data"));
        write_path(dir.file("data/smallfall.camera"));
        scene.start_time = start;
        scene.end_time = end;
    }

    void load_from(uint32_t seed) {
        ScopedChdir in(dir.path());
        random_seed = seed;
        scene.load();
    }

    ScopedTempDir dir;
    tscene_smallfall scene;
};

TEST_F(Smallfall, LoadDrawsOffsetPhaseAndDriftLeafByLeafKindByKind) {
    const uint32_t seed = 0x34873137u;
    load_from(seed);
    const uint32_t after = random_seed;
    EXPECT_EQ(smallfall_path.count, 12);

    // The model: the same generator, three draws per leaf in the stated order.
    random_seed = seed;
    int32_t wrong = 0;
    for (size_t k = 0; k < 5; ++k)
        for (size_t j = 0; j < 2051; ++j) {
            const float offset = static_cast<float>((globals_random() - 0.5L) * 220);
            const float phase = static_cast<float>(globals_random());
            const float drift = static_cast<float>((globals_random() - 0.5L) * 2150 * 0.7L);
            if (smallfall_offset[k][j] != offset || smallfall_phase[k][j] != phase ||
                smallfall_drift[k][j] != drift) {
                if (wrong++ == 0) ADD_FAILURE() << "first wrong leaf: kind " << k + 1 << ", j " << j;
            }
        }
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(after, random_seed) << "3 x 5 x 2051 draws, no more";
    EXPECT_GE(smallfall_offset[4][2050], -110);
    EXPECT_LT(smallfall_drift[2][7], 752.5f);
}

TEST_F(Smallfall, MissingCameraPathEndsTheProgram) {
    ScopedTempDir empty;
    ScopedChdir in(empty.path());
    EXPECT_EXIT(scene.load(), ::testing::ExitedWithCode(1), "smallfall\\.camera");
}

TEST(SmallfallClock, WarpMeetsProgressOnSixteenthsAndNeverRunsBack) {
    struct Case {
        float p, warped;
    };
    for (const Case& c : {Case{0, 0}, Case{0.0625f, 0.0625f}, Case{0.5f, 0.5f}, Case{0.9375f, 0.9375f}}) {
        SCOPED_TRACE(c.p);
        EXPECT_EQ(smallfall_warp(c.p), c.warped);
    }
    // A quarter into an eighth the clock lags most: p - 1/60.
    EXPECT_NEAR(smallfall_warp(0.03125f), 0.03125 - 1.0 / 60, 1e-6);
    float last = smallfall_warp(0);
    for (int i = 1; i < 20000; ++i) {
        const float w = smallfall_warp(static_cast<float>(i) / 20000);
        ASSERT_GE(w, last) << "at p = " << i / 20000.0;
        last = w;
    }
    // The last millisecond of the window stays below 1 (the last floats below 1
    // would round up to it, but no music time reaches them).
    EXPECT_LT(smallfall_warp(18111.0f / 18112), 1.0f);
}

TEST(SmallfallClock, BrightnessRisesToOneAtASixteenthAndSinksToBlack) {
    EXPECT_EQ(smallfall_brightness(0), 0);
    EXPECT_FLOAT_EQ(smallfall_brightness(0.0625f), 1);
    EXPECT_NEAR(smallfall_brightness(0.5f), std::sin(pi * std::sqrt(std::sqrt(0.5L))), 1e-6);
    EXPECT_LT(smallfall_brightness(std::nextafter(1.0f, 0.0f)), 1e-4);
}

TEST(SmallfallLeaf, HangingLeafTurnsAboutTheVerticalAndFallingLeafTumbles) {
    const float x = 50, d = 300;
    // Hanging, halfway through: a quarter turn's worth of its spin, no tilt.
    const TSmallfallLeaf hang = smallfall_leaf(1, 0, x, 0.1f, d);
    EXPECT_FLOAT_EQ(hang.x, x);
    EXPECT_EQ(hang.y, 0);
    EXPECT_NEAR(hang.z, -5, 1e-5);
    EXPECT_EQ(hang.rx, 0);
    EXPECT_NEAR(hang.ry, (2.0 / 2050 + 1) * 36, 1e-4);

    // The phases meet without a jump.
    const TSmallfallLeaf meet = smallfall_leaf(1, 0, x, 0.2f, d);
    EXPECT_NEAR(meet.x, x, 1e-4);
    EXPECT_NEAR(meet.y, 0, 1e-4);
    EXPECT_NEAR(meet.z, -10, 0.05);
    EXPECT_NEAR(meet.rx, 0, 1e-4);

    // Just past the hanging phase the leaf already falls: v = 0.025.
    const TSmallfallLeaf early = smallfall_leaf(1, 0, x, 0.22f, d);
    EXPECT_NEAR(early.x, 1.0625 * x, 1e-4);
    EXPECT_NEAR(early.y, -0.025 * 0.025 * 2300, 1e-3);

    // Halfway down (o = 0.6, v = 0.5): a quarter of the drop, the drift by
    // sqrt(0.5), half the push back, and half a tumble.
    const TSmallfallLeaf mid = smallfall_leaf(1, 0, x, 0.6f, d);
    EXPECT_NEAR(mid.x, 2.25 * x, 1e-3);
    EXPECT_NEAR(mid.y, -575, 1e-3);
    EXPECT_NEAR(mid.z, std::sqrt(0.5) * d - 10 - 1075, 1e-3);
    EXPECT_NEAR(mid.rx, (3.0 / 2050 + 1) * 180, 1e-3);

    // Just before the cycle ends: 2300 down, 3.5 times out, drifted and pushed back.
    const TSmallfallLeaf low = smallfall_leaf(1, 0, x, 0.99999f, d);
    EXPECT_NEAR(low.x, 3.5 * x, 0.01);
    EXPECT_NEAR(low.y, -2300, 0.1);
    EXPECT_NEAR(low.z, d - 2160, 0.1);
    EXPECT_NEAR(low.rx, (3.0 / 2050 + 1) * 360, 0.01);
}

TEST(SmallfallLeaf, EvenLeavesTurnBackAndEveryThirdTumblesBack) {
    struct Case {
        int32_t j;
        bool ry_negated, rx_negated;
    };
    for (const Case& c : {Case{0, true, true}, Case{1, false, false}, Case{2, true, false},
                          Case{3, false, true}, Case{6, true, true}}) {
        SCOPED_TRACE(c.j);
        const TSmallfallLeaf leaf = smallfall_leaf(c.j, 0.1f, 0, 0.2f, 0);  // o = 0.6: falling
        const float ry = static_cast<float>((2.0L * c.j / 2050 + 1) * 360 * 0.6f);
        EXPECT_NEAR(leaf.ry, c.ry_negated ? -ry : ry, 1e-3);
        EXPECT_EQ(leaf.rx < 0, c.rx_negated);
        EXPECT_GT(std::fabs(leaf.rx), 100);
    }
}

// Every corner of every leaf where the step's translation, two turns and
// scale put it, and its grey by index.
TEST_F(Smallfall, FrameDrawsEveryLeafGreyByIndexWhereItsStepPutsIt) {
    load_from(99);
    struct Case {
        int32_t t;
        float p;
    };
    // p = 0.5 meets the warped clock; p = 0.3 is early in a surge, where most
    // leaves have fallen for a while.
    for (const Case& c : {Case{start + 9056, 0.5f}, Case{start + 5434, 5434.0f / 18112}}) {
        const float pw = smallfall_warp(c.p);
        std::vector<ProbeExpect> want;
        for (size_t k = 0; k < 5; ++k)
            for (int32_t j = 0; j < 2051; ++j) {
                const size_t n = static_cast<size_t>(j);
                const TSmallfallLeaf leaf =
                    smallfall_leaf(j, pw, smallfall_offset[k][n], smallfall_phase[k][n], smallfall_drift[k][n]);
                ProbeExpect e;
                e.leaf.translate(leaf.x, leaf.y + 230.0 * j / 2050 + 2430, leaf.z + 1810.0)
                    .rotate(leaf.ry, 0, 1, 0)
                    .rotate(leaf.rx, 1, 0, 0)
                    .scale(40, 80, 40);
                const float g = static_cast<float>(static_cast<long double>(j) / 2050);
                e.colour = {g, g, g, 1};
                want.push_back(e);
            }
        SCOPED_TRACE(testing::Message() << "p = " << c.p);
        const auto polygons = feedback_polygons([&] { scene.draw(c.t); });
        EXPECT_NEAR(global_camera.fov, 32 + 20 * 0.83 * pw, 1e-4) << "path sampled at 0.83 p'";
        camera_apply(global_camera);
        EXPECT_EQ(expect_probe_leaves(polygons, want, probe_size), want.size());

        // The caption grows with p' and fades in with it, over the darkened leaves.
        const auto captions = probe_captions(polygons);
        ASSERT_EQ(captions.size(), 1u);
        expect_caption(captions[0], {"READY TO SELLOW?", 320, 240, 50 * pw, 50 * pw, 30, 1, 1, 1, pw}, 1e-3, 0);
        EXPECT_EQ(probe_post_steps(polygons),
                  post_steps_detail::with_alpha("black", smallfall_brightness(pw)) +
                      ", caption, bar, bar, vignette, grain, shrink, small, capture, glow 0.500000, glow 0.500000");
    }
}

TEST_F(Smallfall, FrameStartsBlackBehindTheCaptionAndLeavesTheGlowState) {
    load_from(99);
    scene.draw(start);
    const Rgb centre = read_pixel(320, 240);
    EXPECT_LE(centre.r + centre.g + centre.b, 6) << "brightness 0 and a caption of size 0";
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    EXPECT_FALSE(glIsEnabled(GL_ALPHA_TEST));
    EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
    std::array<GLfloat, 4> colour{};
    glGetFloatv(GL_CURRENT_COLOR, colour.data());
    EXPECT_FLOAT_EQ(colour[3], 0.5f);

    // Later the caption is drawn over the darkened leaves at full strength.
    scene.draw(end - 1);
    const Rgb caption = read_pixel(320, 240);
    EXPECT_GT(caption.r, 150);
}

// A blue yard wall between the camera and the fall hides every leaf: the
// leaves are depth-tested against the yard drawn before them.
TEST_F(Smallfall, TheYardInFrontHidesTheLeaves) {
    load_from(99);
    const auto pixels_where = [](auto is) {
        std::vector<uint8_t> rgb(640 * 480 * 3);
        glReadPixels(0, 0, 640, 480, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
        int n = 0;
        for (size_t k = 0; k < rgb.size(); k += 3) n += is(rgb[k], rgb[k + 2]);
        return n;
    };
    const auto brown_pixels = [&] { return pixels_where([](int r, int b) { return r > b + 40; }); };
    const int32_t bright = start + 18112 / 16;  // brightness 1
    scene.draw(bright);
    EXPECT_GT(brown_pixels(), 1000);
    EXPECT_EQ(pixels_where([](int r, int b) { return b > r + 40; }), 0) << "cleared to black";

    // Upright across the view at x = 5000, in the file's axes (x, z, y).
    set_meshes(meshset_yard,
               {{"wall", quad_mesh({{{5000, -9000, -9000}, {5000, 9000, -9000}, {5000, 9000, 9000}, {5000, -9000, 9000}}})}});
    texture_table_add(texture_table, "yard.wall", make_solid_texture(0, 0, 255, 255));
    scene.draw(bright);
    EXPECT_LT(brown_pixels(), 20);
    EXPECT_GT(read_pixel(320, 300).b, 150);
    meshset_yard = TGeoxScene{};
}

}  // namespace
