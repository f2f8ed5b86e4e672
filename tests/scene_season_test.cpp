// The season scene on the offscreen context: its load, and which meadow shows
// through the pane and which around the frame on either side of z = 0.
#include "scenes/scene_season.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <filesystem>
#include <vector>

#include "engine/tve_camera.h"
#include "engine/tve_frame.h"
#include "engine/tve_globals.h"
#include "engine/tve_textures.h"
#include "scenes/globaldata.h"
#include "support/gl_lists.h"
#include "support/scene_fixture.h"
#include "support/solid_texture.h"
#include "support/test_support.h"

namespace {

uint32_t advanced(uint32_t seed, int draws) {
    for (int i = 0; i < draws; ++i) seed = seed * 134775813u + 1u;
    return seed;
}

// Quads given in GL axes, stored in the file axes (x, z, y).
TGeoxData quads(const std::vector<std::array<float, 12>>& corners) {
    TGeoxData mesh;
    for (const auto& q : corners) {
        const int32_t base = static_cast<int32_t>(mesh.vertices.size());
        for (int k = 0; k < 4; ++k)
            mesh.vertices.push_back({q[3 * k], q[3 * k + 2], q[3 * k + 1], 0.5f, 0.5f, 0, 0, 1});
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
                                              upright(-20, 18, 20, 28, 0), upright(-20, 68, 20, 78, 0)})};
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

}  // namespace
