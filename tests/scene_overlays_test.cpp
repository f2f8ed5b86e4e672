// The scene overlays on the offscreen context: what each does to the frame and
// the GL state it leaves for the next step and the next frame.
#include "scenes/scene_overlays.h"

#include <GL/gl.h>
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <set>

#include "engine/tve_camera.h"
#include "engine/tve_frame.h"
#include "engine/tve_globals.h"
#include "engine/tve_textures.h"
#include "scenes/globaldata.h"
#include "support/gl_feedback.h"
#include "support/glow_probe.h"
#include "support/scene_fixture.h"
#include "support/solid_texture.h"
#include "support/test_support.h"

// The system tick count as the grain reads it: while a SteppedTicks lives, every
// read returns the next value of its sequence; otherwise the real count.
namespace {
bool ticks_stepped = false;
uint32_t next_tick = 0, tick_step = 0;

struct SteppedTicks {
    SteppedTicks(uint32_t first, uint32_t step) {
        next_tick = first;
        tick_step = step;
        ticks_stepped = true;
    }
    ~SteppedTicks() { ticks_stepped = false; }
};
}  // namespace

// Takes the place of the library's clock for the platform layer linked into this program.
extern "C" uint32_t SDL_GetTicks(void) {
    if (!ticks_stepped) {
        using Clock = uint32_t (*)(void);
        static const Clock real = reinterpret_cast<Clock>(dlsym(RTLD_NEXT, "SDL_GetTicks"));
        return real();
    }
    const uint32_t tick = next_tick;
    next_tick += tick_step;
    return tick;
}

namespace {

class SceneOverlays : public ::testing::Test {
protected:
    void SetUp() override {
        gl_test_context();
        make_frame_textures_once();
        texture_table_clear(texture_table);
        glViewport(0, 0, 640, 480);
        glDisable(GL_BLEND);
        glDisable(GL_DEPTH_TEST);
        glEnable(GL_TEXTURE_2D);
    }

    static void fill_frame(float grey) {
        glClearColor(grey, grey, grey, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
};

GLint get_int(GLenum name) {
    GLint v = 0;
    glGetIntegerv(name, &v);
    return v;
}

std::array<GLfloat, 4> current_colour() {
    std::array<GLfloat, 4> c{};
    glGetFloatv(GL_CURRENT_COLOR, c.data());
    return c;
}

void expect_colour(float r, float g, float b, float a) {
    const auto c = current_colour();
    EXPECT_FLOAT_EQ(c[0], r);
    EXPECT_FLOAT_EQ(c[1], g);
    EXPECT_FLOAT_EQ(c[2], b);
    EXPECT_FLOAT_EQ(c[3], a);
}

// The 2D view: projection maps x 0..640 and y 480..0 onto -1..1, modelview identity.
void expect_2d_matrices() {
    std::array<GLfloat, 16> proj{}, model{};
    glGetFloatv(GL_PROJECTION_MATRIX, proj.data());
    glGetFloatv(GL_MODELVIEW_MATRIX, model.data());
    EXPECT_FLOAT_EQ(proj[0], 2.0f / 640);
    EXPECT_FLOAT_EQ(proj[5], -2.0f / 480);
    EXPECT_FLOAT_EQ(proj[12], -1);
    EXPECT_FLOAT_EQ(proj[13], 1);
    for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(model[i], (i % 5 == 0) ? 1 : 0) << i;
    EXPECT_EQ(get_int(GL_MATRIX_MODE), GL_MODELVIEW);
}

void expect_pixel(int x, int y, int r, int g, int b, int tolerance = 2) {
    const Rgb px = read_pixel(x, y);
    EXPECT_NEAR(px.r, r, tolerance) << "at " << x << "," << y;
    EXPECT_NEAR(px.g, g, tolerance) << "at " << x << "," << y;
    EXPECT_NEAR(px.b, b, tolerance) << "at " << x << "," << y;
}

struct QuadCase {
    const char* name;
    void (*overlay)(float);
    float a;
    int expected;  // grey level of a frame cleared to 128
};

TEST_F(SceneOverlays, BrightnessAndWhiteoutMixTheWholeFrame) {
    const QuadCase cases[] = {
        {"brightness 1 keeps", scene_brightness_quad, 1, 128},
        {"brightness 0 blackens", scene_brightness_quad, 0, 0},
        {"brightness 0.5 halves", scene_brightness_quad, 0.5f, 64},
        {"whiteout 0 whitens", scene_whiteout_quad, 0, 255},
        {"whiteout 1 keeps", scene_whiteout_quad, 1, 128},
        {"whiteout 0.5 mixes", scene_whiteout_quad, 0.5f, 192},
    };
    for (const QuadCase& c : cases) {
        SCOPED_TRACE(c.name);
        fill_frame(128 / 255.0f);
        c.overlay(c.a);
        for (auto [x, y] : {std::pair{0, 0}, {639, 479}, {320, 240}, {0, 479}, {639, 0}})
            expect_pixel(x, y, c.expected, c.expected, c.expected);
    }
}

TEST_F(SceneOverlays, BrightnessLeavesDepthTestAsFoundWhiteoutSwitchesItOff) {
    for (bool depth_on : {false, true}) {
        SCOPED_TRACE(depth_on ? "depth test on" : "depth test off");
        fill_frame(0.5f);
        if (depth_on) glEnable(GL_DEPTH_TEST);
        glDisable(GL_TEXTURE_2D);
        scene_brightness_quad(0.25f);
        EXPECT_EQ(glIsEnabled(GL_DEPTH_TEST), depth_on ? GL_TRUE : GL_FALSE);
        EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
        EXPECT_FALSE(glIsEnabled(GL_BLEND));
        EXPECT_EQ(get_int(GL_BLEND_SRC), GL_ONE_MINUS_SRC_ALPHA);
        EXPECT_EQ(get_int(GL_BLEND_DST), GL_SRC_ALPHA);
        expect_colour(0, 0, 0, 0.25f);
        expect_2d_matrices();
        // With depth on the quad sits mid-range and still passes a cleared buffer.
        expect_pixel(320, 240, 32, 32, 32);

        if (depth_on) glEnable(GL_DEPTH_TEST);
        scene_whiteout_quad(0.75f);
        EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
        EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
        EXPECT_FALSE(glIsEnabled(GL_BLEND));
        EXPECT_EQ(get_int(GL_BLEND_SRC), GL_ONE_MINUS_SRC_ALPHA);
        expect_colour(1, 1, 1, 0.75f);
        expect_2d_matrices();
    }
}

// "vinget" keeps a quarter of the frame and whitens the rest; "noise" lays a quarter of blue over it.
TEST_F(SceneOverlays, CinemaFrameBarsCoverSixtyRowsAndTheBandGetsVignetteAndGrain) {
    texture_table_add(texture_table, "vinget", make_solid_texture(255, 255, 255, 64));
    const uint32_t noise = make_solid_texture(0, 0, 255, 64);
    texture_table_add(texture_table, "noise", noise);
    fill_frame(128 / 255.0f);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);
    glViewport(10, 10, 100, 100);
    scene_cinema_frame();

    const float keep = 64 / 255.0f, grain = 64 / 255.0f;
    const float vignetted = 255 * (1 - keep) + 128 * keep;
    const int band_rg = static_cast<int>(vignetted * (1 - grain) + 0.5f);
    const int band_b = static_cast<int>(255 * grain + vignetted * (1 - grain) + 0.5f);
    for (int y = 0; y < 480; ++y) {
        const bool bar = y < 60 || y >= 420;
        for (int x : {0, 320, 639}) {
            if (bar)
                expect_pixel(x, y, 0, 0, 0, 0);
            else
                expect_pixel(x, y, band_rg, band_rg, band_b, 3);
        }
    }

    EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_FALSE(glIsEnabled(GL_CULL_FACE));
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
    EXPECT_EQ(static_cast<uint32_t>(get_int(GL_TEXTURE_BINDING_2D)), noise);
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    EXPECT_EQ(get_int(GL_BLEND_SRC), GL_SRC_ALPHA);
    EXPECT_EQ(get_int(GL_BLEND_DST), GL_ONE_MINUS_SRC_ALPHA);
    expect_colour(1, 1, 1, 1);
    std::array<GLint, 4> viewport{};
    glGetIntegerv(GL_VIEWPORT, viewport.data());
    EXPECT_EQ(viewport, (std::array<GLint, 4>{0, 0, 640, 480}));
    expect_2d_matrices();
}

// The vignette's texture spans the band from (0, 0) at its top-left corner to
// (1, 1) at its bottom-right; the bars are plain black quads over 60 rows each.
TEST_F(SceneOverlays, CinemaFrameLaysTheVignetteTextureOverTheBandOnce) {
    const auto polygons = feedback_polygons([] { scene_cinema_frame(); });
    std::vector<FeedbackVertex> band;
    for (const FeedbackPolygon& p : polygons) {
        float s0 = 1e9f, s1 = -1e9f;
        for (const FeedbackVertex& v : p) s0 = std::min(s0, v.s), s1 = std::max(s1, v.s);
        if (std::fabs(s1 - s0 - 1) < 1e-6f) band.insert(band.end(), p.begin(), p.end());
    }
    struct Corner {
        float x, y, s, t;  // window rows: screen y 60 is window y 420
    };
    for (const Corner& c : {Corner{0, 420, 0, 0}, Corner{640, 420, 1, 0}, Corner{640, 60, 1, 1}, Corner{0, 60, 0, 1}}) {
        SCOPED_TRACE(testing::Message() << "corner " << c.x << "," << c.y);
        const FeedbackVertex* v = feedback_find(band, c.x, c.y);
        ASSERT_NE(v, nullptr);
        EXPECT_EQ(v->s, c.s);
        EXPECT_EQ(v->t, c.t);
        EXPECT_EQ(v->r + v->g + v->b + v->a, 4) << "in white";
    }
}

// Without its textures the vignette keeps the frame (alpha 1) and the grain paints the band
// in its plain white: the bars stay black either way.
TEST_F(SceneOverlays, CinemaFrameWithoutTexturesDrawsPlainColours) {
    fill_frame(0.5f);
    scene_cinema_frame();
    expect_pixel(320, 59, 0, 0, 0, 0);
    expect_pixel(320, 60, 255, 255, 255);
    expect_pixel(320, 419, 255, 255, 255);
    expect_pixel(320, 420, 0, 0, 0, 0);
}

// Entry k of the grain table holds x = 0.0005 + 0.0007k and y = x + 0.00025, so every
// coordinate names the entry it came from. The clock steps by a fixed amount per read,
// so the entries also tell which read each coordinate took.
struct GrainCase {
    const char* name;
    uint32_t first_tick, step;
    std::array<int, 8> entries;  // u, v of the four corners in drawing order
};

TEST_F(SceneOverlays, GrainReadsTheTickCountAnewForEveryCoordinate) {
    for (int k = 0; k < 1000; ++k) {
        const float x = 0.0005f + 0.0007f * k;
        noise_offsets[k] = {x, x + 0.00025f, 0};
    }
    const GrainCase cases[] = {
        {"a new entry every 15 ms", 0, 15, {0, 1, 2, 3, 4, 5, 6, 7}},
        {"ticks 14 and 15 straddle an entry", 10, 1, {0, 0, 0, 0, 0, 1, 1, 1}},
        {"the table wraps after 1000 entries", 14985, 15, {999, 0, 1, 2, 3, 4, 5, 6}},
        // 4294967295 / 15 = 286331153 exactly, unsigned; the next read has wrapped to 14.
        {"the tick count is unsigned", 4294967295u, 15, {153, 0, 1, 2, 3, 4, 5, 6}},
    };
    struct Corner {
        float x, y;
        long double du, dv;
    };
    // Window rows: screen y 60 is window y 420.
    const Corner corners[] = {{0, 420, 0, 0}, {640, 420, 0.2L, 0}, {640, 60, 0.2L, 0.2L}, {0, 60, 0, 0.2L}};
    for (const GrainCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<FeedbackPolygon> polygons;
        {
            SteppedTicks clock(c.first_tick, c.step);
            polygons = feedback_polygons([] { scene_cinema_frame(); });
        }
        // The grain is the frame's last quad, whether the GL hands it back whole or as triangles.
        std::vector<FeedbackVertex> tail;
        for (auto p = polygons.rbegin(); p != polygons.rend() && tail.size() < 4; ++p)
            tail.insert(tail.begin(), p->begin(), p->end());
        for (size_t k = 0; k < 4; ++k) {
            const Corner& corner = corners[k];
            SCOPED_TRACE(testing::Message() << "corner " << corner.x << "," << corner.y);
            const FeedbackVertex* v = feedback_find(tail, corner.x, corner.y);
            ASSERT_NE(v, nullptr);
            const TVector3& for_u = noise_offsets[static_cast<size_t>(c.entries[2 * k])];
            const TVector3& for_v = noise_offsets[static_cast<size_t>(c.entries[2 * k + 1])];
            // The sum is formed in extended precision and reaches the GL as a float.
            EXPECT_EQ(v->s, static_cast<float>(for_u.x + corner.du)) << "u from entry " << c.entries[2 * k];
            EXPECT_EQ(v->t, static_cast<float>(for_v.y + corner.dv)) << "v from entry " << c.entries[2 * k + 1];
        }
    }
}

TEST_F(SceneOverlays, CaptionLooksTheFontUpForEveryCaption) {
    const uint32_t first = make_solid_texture(255, 255, 255, 255);
    const uint32_t second = make_solid_texture(255, 0, 0, 255);
    texture_table_add(texture_table, "font", first);
    fill_frame(0);
    scene_caption("x", 320, 240, 20, 20, 10, 1, 1, 1, 1);
    EXPECT_EQ(static_cast<uint32_t>(get_int(GL_TEXTURE_BINDING_2D)), first);
    expect_pixel(320, 240, 255, 255, 255);

    texture_table_clear(texture_table);
    texture_table_add(texture_table, "font", second);
    scene_caption("x", 320, 240, 20, 20, 10, 1, 1, 1, 1);
    EXPECT_EQ(static_cast<uint32_t>(get_int(GL_TEXTURE_BINDING_2D)), second);
    expect_pixel(320, 240, 255, 0, 0);
    expect_pixel(300, 240, 0, 0, 0);
}

// Left half red, right half blue, so the blur shows at the seam.
void fill_halves() {
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, 0, 320, 480);
    glClearColor(1, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glScissor(320, 0, 320, 480);
    glClearColor(0, 0, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
}

TEST_F(SceneOverlays, EndGlowLeavesTheColourWithItsMixAlpha) {
    fill_halves();
    glColor4f(0.2f, 0.3f, 0.4f, 0.9f);
    scene_end_glow(135, 0.5f);
    expect_colour(1, 1, 1, 0.5f);
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    expect_2d_matrices();
    // Far from the seam the frame keeps its colour and the glow adds to it.
    const Rgb left = read_pixel(100, 240);
    EXPECT_GE(left.r, 250);
    EXPECT_LE(left.b, 10);
}

TEST_F(SceneOverlays, MidBlurKeepsOrReplacesTheFrameAndReappliesTheCamera) {
    camera_set(global_camera, 1, 2, -30, 0, 0, 0, 0, 1, 0);
    global_camera.fov = 55;
    struct BlurCase {
        float m;
        bool seam_blurred;
    };
    for (BlurCase c : {BlurCase{1, false}, BlurCase{0, true}}) {
        SCOPED_TRACE(testing::Message() << "m = " << c.m);
        fill_halves();
        // Something in the depth buffer that the blur must clear.
        glEnable(GL_DEPTH_TEST);
        glClearDepth(0.25);
        glClear(GL_DEPTH_BUFFER_BIT);
        glClearDepth(1);
        scene_mid_blur(c.m);

        const Rgb near_seam = read_pixel(318, 240);
        if (c.seam_blurred)
            EXPECT_GT(near_seam.b, 20);
        else
            EXPECT_EQ(near_seam.b, 0);
        EXPECT_GE(read_pixel(20, 240).r, 240);

        EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
        GLfloat depth = 0;
        glReadPixels(320, 240, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
        EXPECT_FLOAT_EQ(depth, 1);
        expect_colour(1, 1, 1, c.m);
        EXPECT_FALSE(glIsEnabled(GL_BLEND));

        std::array<GLfloat, 16> proj{}, model{}, want_proj{}, want_model{};
        glGetFloatv(GL_PROJECTION_MATRIX, proj.data());
        glGetFloatv(GL_MODELVIEW_MATRIX, model.data());
        camera_apply(global_camera);
        glGetFloatv(GL_PROJECTION_MATRIX, want_proj.data());
        glGetFloatv(GL_MODELVIEW_MATRIX, want_model.data());
        EXPECT_EQ(proj, want_proj);
        EXPECT_EQ(model, want_model);
        // The blur has a weight of its own, not the end-of-frame one.
        EXPECT_EQ(last_glow_weight_mismatch(140), "");
        glDisable(GL_DEPTH_TEST);
    }
}

}  // namespace
