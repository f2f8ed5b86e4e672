// The season scene on the offscreen context: its load, and which meadow shows
// through the pane and which around the frame on either side of z = 0.
#include "scenes/scene_season.h"

#include <GL/gl.h>
#include <GL/glu.h>
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <memory>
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

// Marks the window frame's polygons; the pane, drawn without texture
// coordinates, inherits the frame's last one.
constexpr float frame_tag = 0.3f;

// Quads given in GL axes, stored in the file axes (x, z, y).
TGeoxData quads(const std::vector<std::array<float, 12>>& corners, float tag = 0.5f) {
    TGeoxData mesh;
    for (const auto& q : corners) {
        const int32_t base = static_cast<int32_t>(mesh.vertices.size());
        for (int k = 0; k < 4; ++k)
            mesh.vertices.push_back({q[3 * k], q[3 * k + 2], q[3 * k + 1], tag, 0.5f, 0, 0, 1});
        mesh.faces.push_back({base, base + 1, base + 2, 0, 0, 1});
        mesh.faces.push_back({base, base + 2, base + 3, 0, 0, 1});
    }
    mesh.vertexCount = static_cast<int32_t>(mesh.vertices.size());
    mesh.faceCount = static_cast<int32_t>(mesh.faces.size());
    return mesh;
}

std::array<float, 12> upright(float x0, float y0, float x1, float y1, float z) {
    return {x0, y0, z, x1, y0, z, x1, y1, z, x0, y1, z};
}

// Eye at (0, 0, z) looking along the z axis towards the window at the origin.
void write_path(float z) {
    const float dir = z > 0 ? -1.0f : 1.0f;
    std::vector<TCamera> cameras(2, TCamera{60, {0, 0, z}, {0, 0, z + dir}, {0, 1, 0}});
    write_cameras("data/season.camera", cameras);
}

class SeasonScene : public ::testing::Test {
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
        // A neutral letterbox, invisible captions, and two skies told apart by hue.
        add_neutral_letterbox();
        texture_table_add(texture_table, "font", make_solid_texture(255, 255, 255, 0));
        texture_table_add(texture_table, "sky", make_solid_texture(0, 0, 255, 255));
        texture_table_add(texture_table, "skybw", make_solid_texture(128, 128, 128, 255));
        // Sky walls on both sides of the window, 50 away once scaled.
        mesh_sphere = quads({upright(-4, -4, 4, 4, -1), upright(-4, -4, 4, 4, 1)});
        mesh_plane = TGeoxData{};
        mesh_grass = TGeoxData{};
        mesh_tree = TGeoxData{};
        // The frame's opening at half size spans x -10..10 and y -10..10 after
        // the move down by 24; the pane at 0.51 reaches just into its bars.
        meshset_seasonwindow = TGeoxScene{};
        meshset_seasonwindow.count = 1;
        meshset_seasonwindow.filteredNames = {"frame"};
        meshset_seasonwindow.meshes = {quads({upright(-30, 18, -20, 78, 0), upright(20, 18, 30, 78, 0),
                                              upright(-20, 18, 20, 28, 0), upright(-20, 68, 20, 78, 0)},
                                             frame_tag)};
        mesh_seasoncut = quads({upright(-20, 28, 20, 68, 0)});
    }
};

TEST_F(SeasonScene, LoadBuildsItsMeadowThenReadsItsPath) {
    ScopedTempDir dir;
    ScopedChdir in(dir.path());
    std::filesystem::create_directory("data");
    write_path(40);
    const uint32_t seed = random_seed;
    tscene_season season;
    season.load();
    EXPECT_EQ(random_seed, advanced(seed, 27070));

    std::filesystem::remove("data/season.camera");
    EXPECT_EXIT(season.load(), ::testing::ExitedWithCode(1), "season\\.camera");
}

enum class Sky { colour, grey, black };

Sky sky_at(int x, int y) {
    const Rgb c = read_pixel(x, y);
    if (c.r < 40 && c.g < 40 && c.b < 40) return Sky::black;
    return c.b > c.r + 40 ? Sky::colour : Sky::grey;
}

struct SideCase {
    const char* name;
    float eye_z;
    Sky pane, around;
};

TEST_F(SeasonScene, PaneShowsTheColourMeadowFromTheFrontAndTheGreyOneFromBehind) {
    ScopedTempDir dir;
    ScopedChdir in(dir.path());
    std::filesystem::create_directory("data");
    const SideCase cases[] = {
        {"in front", 40, Sky::colour, Sky::grey},
        {"behind", -40, Sky::grey, Sky::colour},
        // In the pane's plane the pane is edge-on: only the second meadow shows,
        // and z = 0 counts as the front, so that one is the grey meadow.
        {"in the plane", 0, Sky::grey, Sky::grey},
    };
    for (const SideCase& c : cases) {
        SCOPED_TRACE(c.name);
        write_path(c.eye_z);
        tscene_season season;
        season.start_time = 90560;
        season.end_time = 108672;
        season.load();
        glViewport(0, 0, 640, 480);
        season.draw(99616);  // the middle: brightness 0.65
        EXPECT_EQ(sky_at(320, 240), c.pane) << "inside the pane";
        EXPECT_EQ(sky_at(40, 120), c.around) << "around the frame";
        if (c.eye_z != 0) {
            EXPECT_EQ(sky_at(190, 240), Sky::black) << "on the frame's left bar";
        }
        EXPECT_FALSE(glIsEnabled(GL_FOG));
        EXPECT_FALSE(glIsEnabled(GL_BLEND));
    }
}

// Frames at a quarter and at the middle of the window: the camera at 0.88 p of
// its path, the fog it set, and the steps after the meadows in their order:
// two captions, the letterbox, the brightness 0.65 sqrt(sin(pi p)) (0.65 sqrt(0.707107)
// = 0.546583 at p = 1/4) and G(135, 0.75).
TEST_F(SeasonScene, FrameStepsFogAndCameraAtTheirValues) {
    ScopedTempDir dir;
    ScopedChdir in(dir.path());
    std::filesystem::create_directory("data");
    // Six cameras whose eyes and fields of view differ, so every parameter samples its
    // own; far apart, so that a parameter one rounding off moves the eye.
    std::vector<TCamera> cameras;
    for (int k = 0; k < 6; ++k)
        cameras.push_back(TCamera{50.0f + 3 * k, {1000.0f * k, 1, 40.0f - k}, {0, 0, 0}, {0, 1, 0}});
    write_cameras("data/season.camera", cameras);
    tscene_season season;
    season.start_time = 90560;
    season.end_time = 108672;
    season.load();
    TCameraPath path{};
    camera_path_load(path, "data\\season.camera");
    struct Case {
        int32_t t;
        const char* brightness;
    };
    // At p = 3813/18112 the product 0.88 p rounds otherwise in single precision
    // than in extended: the brightness is 0.65 sqrt(sin(0.210523 pi)) = 0.509413.
    for (const Case& c : {Case{95088, "black 0.546583"}, Case{99616, "black 0.650000"},
                          Case{94373, "black 0.509413"}}) {
        SCOPED_TRACE(testing::Message() << "t = " << c.t);
        glViewport(0, 0, 640, 480);
        const auto polygons = feedback_polygons([&] { season.draw(c.t); });
        EXPECT_EQ(probe_post_steps(polygons),
                  "caption, caption, bar, bar, vignette, grain, " + std::string(c.brightness) +
                      ", shrink, small, capture, glow 0.750000, glow 0.750000");
        TCamera want{};
        camera_path_sample(want, path, static_cast<float>(0.88L * scene_progress(season, c.t)));
        EXPECT_EQ(std::memcmp(&global_camera, &want, sizeof want), 0) << "the camera at 0.88 p";
        GLfloat mode = 0, start = -1, end = 0;
        glGetFloatv(GL_FOG_MODE, &mode);
        glGetFloatv(GL_FOG_START, &start);
        glGetFloatv(GL_FOG_END, &end);
        EXPECT_EQ(mode, GL_LINEAR);
        EXPECT_EQ(start, 0);
        EXPECT_EQ(end, 500);
    }
}

// The whole frame, read back.
std::vector<uint8_t> frame_pixels() {
    std::vector<uint8_t> pixels(640 * 480 * 3);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, 640, 480, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    return pixels;
}

// The window frame at half size and the pane at 0.51, both lowered by 24: every
// corner drawn lies where the mesh's corners land under that transform. The
// frame is black; the pane comes after it in white, and both meadows are drawn
// white whatever colour the previous frame left.
TEST_F(SeasonScene, FrameAndPaneStandLoweredAtTheirScales) {
    ScopedTempDir dir;
    ScopedChdir in(dir.path());
    std::filesystem::create_directory("data");
    write_path(40);
    tscene_season season;
    season.start_time = 90560;
    season.end_time = 108672;
    season.load();
    // Bars and pane reaching 8 towards and away from the eye, so that the
    // scales show along the line of sight too.
    meshset_seasonwindow.meshes = {quads({upright(-30, 18, -20, 78, 8), upright(20, 18, 30, 78, 8),
                                          upright(-20, 18, 20, 28, -8), upright(-20, 68, 20, 78, -8)},
                                         frame_tag)};
    mesh_seasoncut = quads({{-20, 28, -8, 20, 28, -8, 20, 68, 8, -20, 68, 8}});
    glViewport(0, 0, 640, 480);
    const auto polygons = feedback_polygons([&] { season.draw(99616); });
    camera_apply(global_camera);
    std::array<GLdouble, 16> model{}, projection{};
    std::array<GLint, 4> viewport{};
    glGetDoublev(GL_MODELVIEW_MATRIX, model.data());
    glGetDoublev(GL_PROJECTION_MATRIX, projection.data());
    glGetIntegerv(GL_VIEWPORT, viewport.data());
    const auto landing = [&](const TGeoxData& mesh, double scale) {
        std::vector<std::array<double, 2>> out;
        for (const TGeoxVertex& v : mesh.vertices) {  // files store (x, z, y)
            GLdouble x = 0, y = 0, z = 0;
            gluProject(scale * v.x, scale * v.z - 24, scale * v.y, model.data(), projection.data(), viewport.data(),
                       &x, &y, &z);
            out.push_back({x, y});
        }
        return out;
    };
    const auto frame_at = landing(meshset_seasonwindow.meshes[0], 0.5);
    const auto pane_at = landing(mesh_seasoncut, 0.51);
    const auto lands = [](const FeedbackVertex& v, const std::vector<std::array<double, 2>>& at) {
        for (const auto& p : at)
            if (std::fabs(v.x - p[0]) < 0.02 && std::fabs(v.y - p[1]) < 0.02) return true;
        return false;
    };
    size_t frame = 0, pane = 0, sky = 0;
    for (const FeedbackPolygon& p : polygons) {
        const bool black = p[0].r == 0 && p[0].g == 0 && p[0].b == 0 && p[0].a == 1;
        const bool tagged = std::fabs(p[0].s - frame_tag) < 1e-6f;
        if (std::fabs(p[0].s - 0.5f) < 1e-6f) {
            ++sky;
            EXPECT_EQ(p[0].r + p[0].g + p[0].b + p[0].a, 4) << "a meadow's sky in white";
        }
        if (!tagged) continue;
        if (black) {
            ++frame;
            for (const FeedbackVertex& v : p) EXPECT_TRUE(lands(v, frame_at)) << v.x << "," << v.y;
        } else {
            ++pane;
            EXPECT_EQ(p[0].r + p[0].g + p[0].b + p[0].a, 4) << "the pane in white";
            for (const FeedbackVertex& v : p) EXPECT_TRUE(lands(v, pane_at)) << v.x << "," << v.y;
        }
    }
    EXPECT_EQ(frame, 8u) << "four bars of two triangles";
    EXPECT_EQ(pane, 2u);
    EXPECT_GE(sky, 4u) << "the far sky wall of both meadows";

    glColor4f(1, 1, 1, 0.75f);
    season.draw(99616);
    const auto after_white = frame_pixels();
    glColor4f(0.2f, 0.3f, 0.4f, 0.5f);
    season.draw(99616);
    EXPECT_TRUE(frame_pixels() == after_white) << "the frame depends on no colour left before it";
    EXPECT_EQ(last_glow_weight_mismatch(135), "");

    // Without a sky the clear colour shows: black, whatever the last frame held there.
    mesh_sphere = TGeoxData{};
    season.draw(99616);
    const Rgb clear = read_pixel(20, 200);
    EXPECT_EQ(clear.r + clear.g + clear.b, 0);
}

}  // namespace
