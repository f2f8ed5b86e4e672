// The grass scene on the offscreen context: its load's draws and path, and a
// frame that shows the meadow in white whatever colour the last frame left.
#include "scenes/scene_grass.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <cstring>
#include <filesystem>
#include <vector>

#include "engine/tve_camera.h"
#include "engine/tve_globals.h"
#include "engine/tve_textures.h"
#include "scenes/globaldata.h"
#include "scenes/scene_meadow.h"
#include "support/gl_lists.h"
#include "support/solid_texture.h"
#include "support/test_support.h"

namespace {

uint32_t advanced(uint32_t seed, int draws) {
    for (int i = 0; i < draws; ++i) seed = seed * 134775813u + 1u;
    return seed;
}

std::vector<uint8_t> path_bytes(const std::vector<TCamera>& cameras) {
    std::vector<uint8_t> bytes(cameras.size() * sizeof(TCamera));
    std::memcpy(bytes.data(), cameras.data(), bytes.size());
    return bytes;
}

// An eye above the meadow looking straight down, moving along x from record to record.
std::vector<TCamera> downward_path() {
    std::vector<TCamera> cameras;
    for (int k = 0; k < 12; ++k) {
        const float x = 10.0f * k;
        cameras.push_back({60, {x, 0, 0}, {x, -1, 0}, {0, 0, -1}});
    }
    return cameras;
}

// A square over -h..h in the GL's x and z at height d; the file stores (x, z, y).
TGeoxData flat_square(float h, float d) {
    TGeoxData mesh;
    mesh.vertices = {{-h, -h, d, 0.5f, 0.5f, 0, 0, 1}, {h, -h, d, 0.5f, 0.5f, 0, 0, 1},
                     {h, h, d, 0.5f, 0.5f, 0, 0, 1}, {-h, h, d, 0.5f, 0.5f, 0, 0, 1}};
    mesh.faces = {{0, 1, 2, 0, 0, 1}, {0, 2, 3, 0, 0, 1}};
    mesh.vertexCount = 4;
    mesh.faceCount = 2;
    return mesh;
}

class GrassScene : public ::testing::Test {
protected:
    std::unique_ptr<ScopedDisplayLists> lists;
    void TearDown() override { lists.reset(); }
    void SetUp() override {
        gl_test_context();
        lists = std::make_unique<ScopedDisplayLists>();
        texture_table_clear(texture_table);
        mesh_sphere = TGeoxData{};
        mesh_tree = TGeoxData{};
        mesh_plane = flat_square(10, 0);
        mesh_grass = flat_square(20, 4);  // wide flat tufts hide the ground below the eye
        texture_table_add(texture_table, "grassbottom", make_solid_texture(0, 255, 0, 255));
        texture_table_add(texture_table, "grass", make_solid_texture(255, 0, 0, 255));
        globals_init();
        random_seed = 0x34873137u;
    }
};

TEST_F(GrassScene, LoadBuildsItsMeadowThenReadsItsPath) {
    ScopedTempDir dir;
    ScopedChdir in(dir.path());
    std::filesystem::create_directory(dir.file("data"));
    write_bytes(dir.file("data/grass.camera"), path_bytes(downward_path()));
    const uint32_t seed = random_seed;
    tscene_grass grass;
    grass.load();
    EXPECT_EQ(random_seed, advanced(seed, 27070));
}

TEST_F(GrassScene, LoadWithoutItsPathEndsTheProgram) {
    ScopedTempDir dir;
    ScopedChdir in(dir.path());
    tscene_grass grass;
    EXPECT_EXIT(grass.load(), ::testing::ExitedWithCode(1), "grass\\.camera");
}

TEST_F(GrassScene, FrameSamplesAtEightyEightHundredthsAndDrawsWhiteOverAnyLeftColour) {
    ScopedTempDir dir;
    ScopedChdir in(dir.path());
    std::filesystem::create_directory(dir.file("data"));
    write_bytes(dir.file("data/grass.camera"), path_bytes(downward_path()));
    tscene_grass grass;
    grass.start_time = 0;
    grass.end_time = 100000;
    grass.load();
    TCameraPath path{};
    camera_path_load(path, "data\\grass.camera");

    for (int32_t t : {0, 37500, 99999}) {
        SCOPED_TRACE(testing::Message() << "t = " << t);
        glViewport(0, 0, 640, 480);
        // Depth writes off, as a layer might leave them; the frame's clear then
        // keeps the depth buffer, so it is emptied here first.
        glDisable(GL_DEPTH_TEST);
        glDepthMask(GL_TRUE);
        glClear(GL_DEPTH_BUFFER_BIT);
        glDepthMask(GL_FALSE);
        glColor4f(1, 1, 1, 0.5f);  // a glow pass with mix 0.5 would hide every tuft
        grass.draw(t);

        TCamera want{};
        camera_path_sample(want, path, static_cast<float>(0.88L * (t / 100000.0f)));
        EXPECT_EQ(global_camera.position.x, want.position.x);
        EXPECT_EQ(global_camera.target.x, want.target.x);

        const Rgb centre = read_pixel(320, 240);
        EXPECT_GT(centre.r, 250);
        EXPECT_LT(centre.g, 20);  // red grass, a touch of white fog; the ground would be green
        EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
        GLboolean mask = GL_FALSE;
        glGetBooleanv(GL_DEPTH_WRITEMASK, &mask);
        EXPECT_TRUE(mask);
        EXPECT_FALSE(glIsEnabled(GL_FOG));
        GLfloat mode = 0, start = -1, end = 0;
        glGetFloatv(GL_FOG_MODE, &mode);
        glGetFloatv(GL_FOG_START, &start);
        glGetFloatv(GL_FOG_END, &end);
        EXPECT_EQ(mode, GL_LINEAR);
        EXPECT_EQ(start, 0);
        EXPECT_EQ(end, 500) << "linear fog from 0 to 500";
        EXPECT_FALSE(glIsEnabled(GL_ALPHA_TEST));
        std::array<GLfloat, 4> colour{};
        glGetFloatv(GL_CURRENT_COLOR, colour.data());
        EXPECT_EQ(colour, (std::array<GLfloat, 4>{1, 1, 1, 1}));
        std::array<GLfloat, 4> clear{};
        glGetFloatv(GL_COLOR_CLEAR_VALUE, clear.data());
        EXPECT_EQ(clear, (std::array<GLfloat, 4>{0, 0, 0, 0})) << "the clear colour the frame leaves";
    }
}

}  // namespace
