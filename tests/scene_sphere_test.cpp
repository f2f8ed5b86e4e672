// The sphere scene on the offscreen context: the load's tables and draws over
// three runs, the beat clocks, and frames read back leaf by leaf and by pixel.
#include "scenes/scene_sphere.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/tve_frame.h"
#include "engine/tve_globals.h"
#include "engine/tve_textures.h"
#include "scenes/globaldata.h"
#include "support/caption_probe.h"
#include "support/gl_feedback.h"
#include "support/glow_probe.h"
#include "support/leaf_probe.h"
#include "support/post_steps_probe.h"
#include "support/scene_fixture.h"
#include "support/solid_texture.h"
#include "support/tagged_mesh.h"
#include "support/test_support.h"

namespace {

constexpr int32_t draws_per_load = 501 + 10 + 5 * 1501 * 7;
constexpr long double pi = 3.14159265358979323846264338327950288L;
constexpr float probe_size = 3;  // 6 to 12 units after the leaf's scale, 2 to 5 pixels

// Eleven keys (record 0 copies record 1) 1000 in front of the sphere, wide
// enough to see every leaf; the field of view grows by 2 degrees per key, so a
// sample at t has fov 32 + 20 t.
void write_path(const std::string& file, TVector3 eye = {0, 0, -1000}) {
    std::vector<uint8_t> bytes;
    for (int k = 0; k < 12; ++k) {
        const float fov = 30.0f + 2.0f * static_cast<float>(std::max(k, 1));
        const TCamera c{fov, eye, {0, 0, 0}, {0, 1, 0}};
        const auto* b = reinterpret_cast<const uint8_t*>(&c);
        bytes.insert(bytes.end(), b, b + sizeof c);
    }
    write_bytes(file, bytes);
}

// The leaf tables as the generator hands them out after `seed`.
struct Tables {
    std::array<std::array<float, 1501>, 5> phase;
    std::array<std::array<TVector3, 1501>, 5> dir;
};
Tables model_tables(uint32_t seed) {
    random_seed = random_seed_after(seed, 511);
    Tables m;
    for (size_t i = 0; i < 5; ++i)
        for (size_t j = 0; j < 1501; ++j) {
            m.phase[i][j] = static_cast<float>(globals_random());
            float x = static_cast<float>(100.0L * globals_random());
            float y = static_cast<float>(100.0L * globals_random());
            float z = static_cast<float>(100.0L * globals_random());
            if (globals_random() > 0.5) x = -x;
            if (globals_random() > 0.5) y = -y;
            if (globals_random() > 0.5) z = -z;
            m.dir[i][j] = {x, y, z};
        }
    return m;
}

int32_t table_differences(const Tables& m) {
    int32_t wrong = 0;
    for (size_t i = 0; i < 5; ++i)
        for (size_t j = 0; j < 1501; ++j) {
            const TVector3& a = sphere_leaf_dir[i][j];
            const TVector3& b = m.dir[i][j];
            if (sphere_leaf_phase[i][j] != m.phase[i][j] || a.x != b.x || a.y != b.y || a.z != b.z)
                ++wrong;
        }
    return wrong;
}

// One large triangle across the middle of the view, in place of the sphere mesh.
TGeoxData screen_triangle() {
    TGeoxData m;
    m.vertices = {{-300, -200, 0, 0, 0, 0, 0, 0}, {300, -200, 0, 1, 0, 0, 0, 0}, {0, 400, 0, 0.5f, 1, 0, 0, 0}};
    m.faces = {{0, 1, 2, 0, 0, 0}};
    m.vertexCount = 3;
    m.faceCount = 1;
    return m;
}

class Sphere : public ::testing::Test {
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
        add_textures(0);
        mesh_sphere = TGeoxData{};
        glViewport(0, 0, 640, 480);
        glColor4f(1, 1, 1, 0.75f);
        std::filesystem::create_directories(dir.file("data"));
        write_path(dir.file("data/sphere1.camera"));
        scene.start_time = 0;  // as a sub-scene: progress is t / 100000
        scene.end_time = 100000;
    }

    // Leaves of texture alpha 1 are cut away whole by their alpha test.
    static void add_textures(uint8_t leaf_alpha) {
        texture_table_clear(texture_table);
        add_neutral_letterbox();
        texture_table_add(texture_table, "font", make_solid_texture(255, 255, 255, 255));
        texture_table_add(texture_table, "lightsphere", make_solid_texture(0, 0, 0, 255));
        for (int k = 1; k <= 5; ++k)
            texture_table_add(texture_table, "leaf" + std::to_string(k), make_solid_texture(90, 60, 30, leaf_alpha));
    }

    // The sanitizer build counts the driver's list memory as leaked unless the
    // lists are deleted, so the balls the loads compile here go at the end.
    void TearDown() override {
        for (uint32_t list : balls) glDeleteLists(list, 1);
        sphere_ball_list = 0;
    }

    void load_from(uint32_t seed) {
        ScopedChdir in(dir.path());
        random_seed = seed;
        scene.load();
        balls.push_back(sphere_ball_list);
    }

    ScopedTempDir dir;
    tscene_sphere scene;
    std::vector<uint32_t> balls;
};

TEST_F(Sphere, EachLoadSkipsThenBuildsTheBallThenDrawsSevenValuesPerLeaf) {
    const uint32_t seed = 0x34873137u;
    load_from(seed);
    EXPECT_EQ(random_seed, random_seed_after(seed, draws_per_load));
    EXPECT_EQ(sphere_path.count, 12);
    EXPECT_TRUE(glIsList(sphere_ball_list));
    EXPECT_EQ(table_differences(model_tables(seed)), 0);

    // The second and third runs overwrite the tables with their own draws and
    // leave a ball to draw.
    for (int run = 2; run <= 3; ++run) {
        SCOPED_TRACE(run);
        const uint32_t before = random_seed_after(seed, (run - 1) * draws_per_load + 1000);
        load_from(before);
        EXPECT_EQ(random_seed, random_seed_after(before, draws_per_load));
        EXPECT_TRUE(glIsList(sphere_ball_list));
        EXPECT_EQ(table_differences(model_tables(before)), 0);
    }
}

TEST_F(Sphere, MissingCameraPathEndsTheProgram) {
    ScopedTempDir empty;
    ScopedChdir in(empty.path());
    EXPECT_EXIT(scene.load(), ::testing::ExitedWithCode(1), "sphere1\\.camera");
}

TEST(SphereClock, BeatsStartDarkAndBlurredAndTheCameraNeverWraps) {
    const TSphereClock zero = sphere_clock(0);
    EXPECT_EQ(zero.e, 0);
    EXPECT_EQ(zero.pw, 0);
    EXPECT_EQ(sphere_camera_at(zero), 0);
    EXPECT_EQ(sphere_brightness(zero), 0);
    EXPECT_EQ(sphere_glow_mix(zero), 0);

    // Mid-beat the wobble vanishes.
    const TSphereClock mid = sphere_clock(0.0625f + 0.125f * 3);
    EXPECT_FLOAT_EQ(mid.e, 0.5f);
    EXPECT_EQ(mid.pw, 0.0625f + 0.125f * 3);
    EXPECT_NEAR(sphere_glow_mix(mid), 0.75 * std::sqrt(0.5), 1e-7);
    EXPECT_NEAR(sphere_camera_at(mid), 0.8 * mid.pw + 0.5 / 45, 1e-6);

    // A quarter into a beat the warped clock lags most, by 1/60.
    const TSphereClock lag = sphere_clock(0.125f * 5 + 0.03125f);
    EXPECT_FLOAT_EQ(lag.e, 0.25f);
    EXPECT_NEAR(lag.pw, 0.125 * 5 + 0.03125 - 1.0 / 60, 1e-6);

    // The brightness peaks where the warped beat is a quarter through.
    float best = 0;
    for (int i = 0; i < 1000; ++i) best = std::max(best, sphere_brightness(sphere_clock(i / 8000.0f)));
    EXPECT_GT(best, 0.9999f);

    float highest = 0;
    for (int i = 0; i < 100000; ++i) highest = std::max(highest, sphere_camera_at(sphere_clock(i / 100000.0f)));
    highest = std::max(highest, sphere_camera_at(sphere_clock(std::nextafter(1.0f, 0.0f))));
    EXPECT_LT(highest, 1.0f);
    EXPECT_GT(highest, 0.8f) << "the last beat samples the path near its end, unwrapped";
}

// A leaf's turn is the float nearest the extended sum; at the frame test's
// view one float step of it moves a corner by a few thousandths of a pixel,
// so the bits are checked here.
TEST(SphereLeafTurn, IsTheExtendedSumRoundedOnce) {
    struct Case {
        const char* name;
        float pw;
        int32_t j;
        float turn;
    };
    const Case cases[] = {
        {"four turns per unit of progress", 0.25f, 0, 360},
        {"750j over 7 keeps its fraction", 0, 1, 107.14286f},
        // pw is 0.500015020370483...: the sum 150827.1644864... lies just
        // above the midpoint 150827.1640625 of two floats; summed in floats
        // (720.0216064 + 150107.140625) it lands on the float below.
        {"one rounding, not three", 0.50001502f, 1401, 150827.171875f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(sphere_leaf_turn(c.pw, c.j), c.turn);
    }
}

// Every corner of every leaf under its translation, turn and scale, and its
// grey.
TEST_F(Sphere, FrameFliesEveryLeafOutFromTheCentreDarkeningAsItGoes) {
    // The ball's planes are compiled into its list at load: a triangle 5 out
    // on each axis, white, under the ball's scale and its turns so far.
    mesh_plane = tagged_triangle(0.4375f, {5, 0, 0}, {0, 5, 0}, {0, 0, 5});
    // Seen at a slant, so that no product of the camera with the sphere's
    // scale and turn comes out exact.
    write_path(dir.file("data/sphere1.camera"), {400, 300, -900});
    load_from(7);
    mesh_plane = TGeoxData{};
    random_seed = random_seed_after(7, 501);
    std::vector<ProbeMatrix> planes;
    ProbeMatrix ball;
    ball.scale(10, 10, 10);
    for (int n = 0; n < 10; ++n) {
        ball.rotate(static_cast<float>(globals_random() * 1440), 1, 0.7, 1.2);
        planes.push_back(ball);
    }
    const int32_t t = 54321;
    const TSphereClock c = sphere_clock(0.54321f);
    std::vector<ProbeExpect> want;
    for (size_t i = 0; i < 5; ++i)
        for (size_t j = 0; j < 1501; ++j) {
            const long double sum = c.pw + static_cast<long double>(sphere_leaf_phase[i][j]);
            const float s = static_cast<float>(sum - std::trunc(sum));
            const TVector3& d = sphere_leaf_dir[i][j];
            ProbeExpect e;
            // The turn's term 750j/7 is the integer 750j over 7.
            e.leaf.translate(s * d.x, s * d.y, s * d.z)
                .rotate(1440.0 * c.pw + static_cast<double>(750 * j) / 7, 2, 1, 1.5)
                .scale(2, 4, 2);
            e.colour = {1 - s, 1 - s, 1 - s, 1};
            want.push_back(e);
        }
    // The glyph sphere is scaled by 0.85 and turned 337.5 degrees about (1, 2, 3):
    // a triangle 300 out on each axis shows both.
    mesh_sphere = tagged_triangle(0.0625f, {300, 0, 0}, {0, 300, 0}, {0, 0, 300});
    ProbeMatrix sphere;
    sphere.scale(0.85, 0.85, 0.85).rotate(337.5, 1, 2, 3);
    const auto polygons = feedback_polygons([&] { scene.draw(t); });
    EXPECT_NEAR(global_camera.fov, 32 + 20 * sphere_camera_at(c), 1e-4);
    camera_apply(global_camera);
    EXPECT_EQ(expect_probe_leaves(polygons, want, probe_size), want.size());
    const auto glyphs = tagged(polygons, 0.0625f);
    ASSERT_EQ(glyphs.size(), 1u);
    const ProbeView view = probe_view();
    ProbeMatrix full = view.projection;
    full.multiply(view.model.m).multiply(sphere.m);
    for (size_t k = 0; k < 3; ++k) {
        std::array<double, 3> at{};
        at[k] = 300;
        const auto w = full.apply(at[0], at[1], at[2]);
        EXPECT_NEAR(glyphs[0][k].x, (w[0] / w[3] + 1) * 320, 0.05) << k;
        EXPECT_NEAR(glyphs[0][k].y, (w[1] / w[3] + 1) * 240, 0.05) << k;
    }
    // The scale before the turn: the other order is the same turn and
    // scale, rounded otherwise.
    const auto in_order = tagged(feedback_polygons([&] {
        glPushMatrix();
            glScalef(0.85f, 0.85f, 0.85f);
            glRotatef(337.5f, 1, 2, 3);
            geox_draw_textured(mesh_sphere);
        glPopMatrix();
    }), 0.0625f);
    ASSERT_EQ(in_order.size(), 1u);
    expect_same_window_corners(glyphs[0], in_order[0], "glyph sphere");
    const auto captions = probe_captions(polygons);
    ASSERT_EQ(captions.size(), 1u);
    expect_caption(captions[0], {"closer", 160, 240, 50, 50, 40, 0, 0, 0, 1}, 1e-3, 0);
    const std::string mix = post_steps_detail::with_alpha("glow", sphere_glow_mix(c));
    const std::string black = post_steps_detail::with_alpha("black", sphere_brightness(c));
    EXPECT_EQ(probe_post_steps(polygons),
              "caption, " + black + ", bar, bar, vignette, grain, shrink, small, capture, " + mix + ", " + mix);

    // The light adds the texture unchanged only under a white colour.
    const auto lights = tagged(polygons, 0.4375f);
    ASSERT_EQ(lights.size(), planes.size());
    for (size_t n = 0; n < planes.size(); ++n) {
        ProbeMatrix plane = view.projection;
        plane.multiply(view.model.m).multiply(planes[n].m);
        for (size_t k = 0; k < 3; ++k) {
            std::array<double, 3> at{};
            at[k] = 5;
            const auto w = plane.apply(at[0], at[1], at[2]);
            EXPECT_NEAR(lights[n][k].x, (w[0] / w[3] + 1) * 320, 0.05) << n << ", " << k;
            EXPECT_NEAR(lights[n][k].y, (w[1] / w[3] + 1) * 240, 0.05) << n << ", " << k;
            EXPECT_EQ(lights[n][k].r, 1);
            EXPECT_EQ(lights[n][k].g, 1);
            EXPECT_EQ(lights[n][k].b, 1);
        }
    }

    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    EXPECT_FALSE(glIsEnabled(GL_ALPHA_TEST));
    GLboolean depth_writes = GL_FALSE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depth_writes);
    EXPECT_TRUE(depth_writes);
    std::array<GLfloat, 4> colour{};
    glGetFloatv(GL_CURRENT_COLOR, colour.data());
    EXPECT_FLOAT_EQ(colour[3], sphere_glow_mix(c));
    mesh_sphere = TGeoxData{};
}

TEST_F(Sphere, SphereShowsWithinABeatAndIsBlackedOutAtItsStart) {
    mesh_sphere = screen_triangle();
    add_textures(255);  // the leaves in front of it cut away
    load_from(7);
    struct Case {
        int32_t t;
        int min_centre, max_centre;
    };
    // Beat 0 starts at t = 0; 4437 is where its warped clock is a quarter through.
    for (const Case& k : {Case{0, 0, 3}, Case{4437, 200, 255}, Case{12500, 0, 3}}) {
        SCOPED_TRACE(k.t);
        scene.draw(k.t);
        const Rgb centre = read_pixel(320, 240);
        EXPECT_GE(centre.r, k.min_centre);
        EXPECT_LE(centre.r, k.max_centre);
    }
    // Mid-beat, away from the glyphs, the black the frame was cleared to
    // shows; and the glow is the frame blurred with weight 135.
    scene.draw(4437);
    const Rgb side = read_pixel(40, 240);
    EXPECT_LE(side.r + side.g + side.b, 6);
    EXPECT_EQ(last_glow_weight_mismatch(135), "");
    // Leaves that pass their alpha test are drawn unblended: with a texture
    // alpha of 0 the nearest leaf shows its own brown (at most 90, 60, 30
    // before the glow). Added up, as the glow's blend function would, the
    // leaves at the centre burn to a bright orange.
    add_textures(0);
    scene.draw(4437);
    std::vector<uint8_t> rgb(100 * 100 * 3);
    glReadPixels(270, 190, 100, 100, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
    int brown = 0, bright = 0;
    for (size_t k = 0; k < rgb.size(); k += 3) {
        const bool leafy = rgb[k] > rgb[k + 2] + 40;
        brown += leafy;
        bright += leafy && rgb[k] > 150;
    }
    EXPECT_GT(brown, 1000);
    EXPECT_LT(bright, 500);

    // The glyphs drawn first, 500 nearer the camera than the leaves, hide them:
    // the leaves are depth-tested.
    ProbeMatrix undo;
    undo.rotate(-337.5, 1, 2, 3).scale(1 / 0.85, 1 / 0.85, 1 / 0.85);
    mesh_sphere = screen_triangle();
    for (TGeoxVertex& v : mesh_sphere.vertices) {  // the file's y and z are the GL's z and y
        const auto w = undo.apply(v.x, v.y, -500);
        v.x = static_cast<float>(w[0]), v.y = static_cast<float>(w[2]), v.z = static_cast<float>(w[1]);
    }
    scene.draw(4437);
    glReadPixels(270, 190, 100, 100, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
    int hidden_brown = 0;
    for (size_t k = 0; k < rgb.size(); k += 3) hidden_brown += rgb[k] > rgb[k + 2] + 40;
    EXPECT_LT(hidden_brown, 50);
    EXPECT_GE(read_pixel(320, 240).b, 200);
    mesh_sphere = TGeoxData{};
}

}  // namespace
