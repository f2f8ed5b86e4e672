// The stair and subbaken sub-scenes on the offscreen context: the stair's
// load order and draw count, its leaves against a model of their drift, the
// quarter turn of its meshes and the light ball above them; the subbaken's
// sky dome and lowered beacon; the colour both take from their container.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "engine/tve_globals.h"
#include "engine/tve_textures.h"
#include "scenes/globaldata.h"
#include "scenes/scene_stair.h"
#include "scenes/scene_subbaken.h"
#include "support/drift_leaf_fixture.h"
#include "support/gl_feedback.h"
#include "support/leaf_probe.h"
#include "support/scene_fixture.h"
#include "support/solid_texture.h"
#include "support/tagged_mesh.h"
#include "support/test_support.h"

namespace {

constexpr uint32_t seed = 0x13579bdf;
constexpr float plane_tag = 40;
constexpr float mesh_tag = 41;
constexpr float sky_tag = 42;
constexpr float probe_size = 1;  // 10 units after the leaf's scale, about 5 pixels

// Six cameras on a line along x looking at the height from `distance` in front.
std::vector<TCamera> cameras_at(float height, float distance) {
    return camera_walk({0, height, distance}, {0, height, 0});
}

constexpr DriftMotion motion{2500, 300, 400, 10, 360};

GLint get_int(GLenum name) {
    GLint v = 0;
    glGetIntegerv(name, &v);
    return v;
}

class StairScenes : public DriftLeafScene<stair_leaf_count> {
protected:
    StairScenes() : DriftLeafScene(stair_leaf_pos, stair_leaf_phase, probe_size) {}

    static tscene_stair stair;
    static tscene_subbaken subbaken;
    static uint32_t seed_after;
    static std::array<TVector3, stair_leaf_count> loaded_pos;
    static std::array<float, stair_leaf_count> loaded_phase;

    static void SetUpTestSuite() {
        gl_test_context();
        mesh_plane = tagged_square(plane_tag, 1);  // the ball's planes are compiled at load
        // As sub-scenes: progress is t / 100000.
        seed_after = load_scene_in_temp_dir(stair, 0, 100000, "stair.camera", cameras_at(150, 900), seed);
        EXPECT_EQ(load_scene_in_temp_dir(subbaken, 0, 100000, "subbaken.camera", cameras_at(0, 600), seed_after),
                  seed_after)
            << "the subbaken load draws nothing";
        loaded_pos = stair_leaf_pos;
        loaded_phase = stair_leaf_phase;
    }

    // The driver keeps list storage where the leak checker does not look.
    static void TearDownTestSuite() { glDeleteLists(stair_ball_list, 1); }

    void SetUp() override {
        DriftLeafScene::SetUp();
        set_meshes(meshset_stair, {});
        set_meshes(meshset_baken, {});
    }
};

tscene_stair StairScenes::stair;
tscene_subbaken StairScenes::subbaken;
uint32_t StairScenes::seed_after = 0;
std::array<TVector3, stair_leaf_count> StairScenes::loaded_pos;
std::array<float, stair_leaf_count> StairScenes::loaded_phase;

// The leaves take the first 7503 draws; the 36 planes of the ball the rest.
TEST_F(StairScenes, StairLoadFillsTheLeavesThenBuildsTheBallThenReadsThePath) {
    EXPECT_EQ(seed_after, random_seed_after(seed, 7539));
    EXPECT_EQ(stair_path.count, 6);
    EXPECT_EQ(subbaken_path.count, 6);
    EXPECT_NE(stair_ball_list, 0u);

    random_seed = seed;
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_FLOAT_EQ(loaded_pos[i].x, static_cast<float>((globals_random() - 0.5L) * 250));
        EXPECT_FLOAT_EQ(loaded_pos[i].z, static_cast<float>((globals_random() - 0.5L) * 250));
        EXPECT_FLOAT_EQ(loaded_phase[i], static_cast<float>(globals_random()));
    }
    for (size_t i = 0; i < loaded_pos.size(); ++i) {
        ASSERT_GE(loaded_pos[i].z, -125) << i;
        ASSERT_LT(loaded_pos[i].z, 125) << i;
        ASSERT_EQ(loaded_pos[i].y, 0) << i;
    }

    // The first plane of the ball turns by the first draw after the leaves.
    random_seed = random_seed_after(seed, 7503);
    const float first_angle = static_cast<float>(globals_random() * 1440);
    const auto polygons = feedback_polygons([&] { stair.draw(50000); });
    const auto planes = tagged(polygons, plane_tag);
    ASSERT_EQ(planes.size(), 2u * 36) << "36 planes of two triangles";
    camera_apply(global_camera);
    const Vec3L corner = rotated({-1, -1, 0}, {1, 0.7L, 1.2L}, first_angle);
    const ProjectedPoint want = project_point(70 * corner[0], 300 + 70 * corner[1], 70 * corner[2]);
    EXPECT_NEAR(planes[0][0].x, want.x, 0.05);
    EXPECT_NEAR(planes[0][0].y, want.y, 0.05);
}

// Each samples its own path at its share of the progress, 0.95 p and 0.9 p,
// formed in extended precision: at these times (found in double precision) a
// single-precision product would round to the next float, which eyes 1000
// apart show. The paths of the suite are put back afterwards.
TEST_F(StairScenes, EachSamplesItsPathAtItsShareOfTheProgress) {
    const TCameraPath stair_saved = stair_path, subbaken_saved = subbaken_path;
    TCameraPath far{};
    far.count = 6;
    for (int k = 0; k < 6; ++k)
        far.cameras[static_cast<size_t>(k + 1)] = {60.0f + k, {1000.0f * k, 150, 900}, {0, 150, 0}, {0, 1, 0}};
    stair_path = far;
    subbaken_path = far;
    struct Case {
        const char* name;
        tve_genericscene* scene;
        long double share;
        int32_t t;
    };
    for (const Case& c : {Case{"stair", &stair, 0.95L, 1500}, Case{"subbaken", &subbaken, 0.9L, 1200}}) {
        SCOPED_TRACE(c.name);
        c.scene->draw(c.t);
        TCamera want{};
        camera_path_sample(want, far, static_cast<float>(c.share * scene_progress(*c.scene, c.t)));
        EXPECT_EQ(std::memcmp(&global_camera, &want, sizeof want), 0);
    }
    stair_path = stair_saved;
    subbaken_path = subbaken_saved;
}

TEST_F(StairScenes, MissingCameraPathEndsTheProgram) {
    ScopedTempDir dir;
    ScopedChdir in(dir.path());
    tscene_stair other_stair;
    EXPECT_EXIT(other_stair.load(), ::testing::ExitedWithCode(1), "stair.camera");
    tscene_subbaken other_subbaken;
    EXPECT_EXIT(other_subbaken.load(), ::testing::ExitedWithCode(1), "subbaken.camera");
}

// Leaf i drifts from 300 at its phase down 400 on a clock of (3i/2500 + 1)/6.
TEST_F(StairScenes, StairLeavesDriftDownAndWrapBackTo300) {
    struct Case {
        size_t i;
        float x, z, phase;
        int32_t t;
        long double height;
    };
    const Case cases[] = {  // in index order, the order of drawing
        {0, 30, -40, 0, 99999, 300 - 400 * (0.99999L / 6)},  // a sixth of the drop over the whole range
        // A hair above the bottom, where the clock's product w·p/6 rounded to
        // a float (phase found by search) would carry the sum to 1 and wrap
        // the leaf to 300.
        {1, -60, 20, 0.966391385f, 20141, -100},
        {1250, -20, 10, 0.25f, 20000, 300 - 400 * (2.5L * 0.2L / 6 + 0.25L)},
        {2500, 60, 50, 0.6f, 75000, 300 - 400 * (0.5L + 0.6L - 1)},  // wrapped
    };
    for (const Case& c : cases) {
        stair_leaf_pos[c.i] = {c.x, 0, c.z};
        stair_leaf_phase[c.i] = c.phase;
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.i);
        const auto leaves = probe_leaves(feedback_polygons([&] { stair.draw(c.t); }));
        ASSERT_EQ(leaves.size(), std::size(cases));
        const size_t k = static_cast<size_t>(&c - cases);
        TCamera expected_camera{};
        camera_path_sample(expected_camera, stair_path, static_cast<float>(0.95L * scene_progress(stair, c.t)));
        EXPECT_FLOAT_EQ(global_camera.position.x, expected_camera.position.x);
        camera_apply(global_camera);
        const ProjectedPoint want = project_point(c.x, c.height, c.z);
        EXPECT_NEAR(leaves[k].corner[0].x, want.x, 0.01);
        EXPECT_NEAR(leaves[k].corner[0].y, want.y, 0.01);
        EXPECT_FLOAT_EQ(leaves[k].corner[0].a, 0.5f) << "the container's colour, not one of its own";
    }
}

// Every corner of every loaded leaf under its drift, scale, tumble and turn.
TEST_F(StairScenes, EveryStairLeafStandsWhereItsStepPutsIt) {
    for (const int32_t t : {20000, 75000}) {
        const float p = scene_progress(stair, t);
        SCOPED_TRACE(testing::Message() << "p = " << p);
        const auto want = every_leaf(loaded_pos, loaded_phase, motion, p, {1, 1, 1, 0.5f});
        const auto polygons = feedback_polygons([&] { stair.draw(t); });
        camera_apply(global_camera);
        EXPECT_EQ(expect_probe_leaves(polygons, want, probe_size), want.size());
    }
}

TEST_F(StairScenes, StairMeshesTurnAQuarterAndTheFrameLeavesBlendAndAlphaTestOff) {
    // Upright in the plane x = 100 until the turn sets it facing the camera.
    set_meshes(meshset_stair, {{"steps", tagged_triangle(mesh_tag, {100, 0, 0}, {100, 40, 0}, {100, 0, -40})}});
    texture_table_add(texture_table, "stair.steps", make_solid_texture(0, 0, 0, 255));
    // One leaf facing the eye, left of the steps and below the ball: at p = 0.3
    // the phase 0.7 brings u to 0 (no tumble, no turn) and the drift to height 0.
    // Its texture's alpha 0 passes the test; untextured, the colour's 0.5 would not.
    use_probe(4);
    stair_leaf_pos[0] = {-100, 0, 0};
    stair_leaf_phase[0] = 0.7f;
    glEnable(GL_ALPHA_TEST);
    const auto polygons = feedback_polygons([&] { stair.draw(30000); });
    const auto steps = tagged(polygons, mesh_tag);
    ASSERT_EQ(steps.size(), 1u);
    camera_apply(global_camera);
    // 90 degrees about y takes (100, 0, 0) to (0, 0, -100).
    const ProjectedPoint want = project_point(0, 0, -100);
    EXPECT_NEAR(steps[0][0].x, want.x, 0.05);
    EXPECT_NEAR(steps[0][0].y, want.y, 0.05);
    EXPECT_FLOAT_EQ(steps[0][0].a, 0.5f);

    glDisable(GL_DEPTH_TEST);  // as the container's letterbox leaves it
    stair.draw(30000);
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    EXPECT_FALSE(glIsEnabled(GL_ALPHA_TEST));
    EXPECT_EQ(get_int(GL_ALPHA_TEST_FUNC), GL_ALWAYS);
    EXPECT_EQ(get_int(GL_BLEND_SRC), GL_ONE);
    EXPECT_EQ(get_int(GL_BLEND_DST), GL_ONE);
    GLboolean depth_writes = GL_FALSE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depth_writes);
    EXPECT_EQ(depth_writes, GL_TRUE);
    EXPECT_EQ(get_int(GL_MODELVIEW_STACK_DEPTH), 1);
    std::array<GLfloat, 4> colour{};
    glGetFloatv(GL_CURRENT_COLOR, colour.data());
    EXPECT_EQ(colour, (std::array<GLfloat, 4>{1, 1, 1, 0.5f}));
    // White ground: the ball has no texture here, so it adds white to white.
    const Rgb corner = read_pixel(5, 5);
    EXPECT_EQ(corner.r + corner.g + corner.b, 3 * 255);
    const Rgb step = read_pixel(static_cast<int>(want.x) - 4, static_cast<int>(want.y) + 4);
    EXPECT_LT(step.r, 40) << "the black step in front of the white";
    camera_apply(global_camera);
    const ProjectedPoint leaf = project_point(-100 + 40 / 3.0, 40 / 3.0, 0);
    const Rgb green = read_pixel(static_cast<int>(std::lround(leaf.x)), static_cast<int>(std::lround(leaf.y)));
    EXPECT_EQ(green.r + green.b, 0) << "the leaf5 texture's green";
    EXPECT_EQ(green.g, 255);
}

TEST_F(StairScenes, SubbakenLowersTheBeaconUnderTheSkyDome) {
    mesh_sphere = tagged_triangle(sky_tag, {1, 2, -3}, {1, 3, -3}, {2, 2, -3});
    set_meshes(meshset_baken, {{"frame", tagged_triangle(mesh_tag, {0, 0, 0}, {10, 0, 0}, {0, 10, 0})}});
    texture_table_add(texture_table, "baken.frame", make_solid_texture(255, 0, 0, 255));
    for (int32_t t : {0, 40000, 99999}) {
        SCOPED_TRACE(t);
        const auto polygons = feedback_polygons([&] { subbaken.draw(t); });
        TCamera expected_camera{};
        camera_path_sample(expected_camera, subbaken_path, static_cast<float>(0.9L * scene_progress(subbaken, t)));
        EXPECT_FLOAT_EQ(global_camera.position.x, expected_camera.position.x);
        camera_apply(global_camera);
        const auto sky = tagged(polygons, sky_tag);
        const auto beacon = tagged(polygons, mesh_tag);
        ASSERT_EQ(sky.size(), 1u);
        ASSERT_EQ(beacon.size(), 1u);
        const ProjectedPoint sky_corner = project_point(50, 100, -150);
        const ProjectedPoint beacon_foot = project_point(0, -24, 0);
        EXPECT_NEAR(sky[0][0].x, sky_corner.x, 0.05);
        EXPECT_NEAR(sky[0][0].y, sky_corner.y, 0.05);
        EXPECT_NEAR(beacon[0][0].x, beacon_foot.x, 0.05);
        EXPECT_NEAR(beacon[0][0].y, beacon_foot.y, 0.05);
        EXPECT_FLOAT_EQ(beacon[0][0].a, 0.5f);
    }
    glDisable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);  // as the container's letterbox leaves it
    subbaken.draw(40000);
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    EXPECT_EQ(get_int(GL_MODELVIEW_STACK_DEPTH), 1);
    const Rgb corner = read_pixel(5, 5);
    EXPECT_EQ(corner.r, 0);
    EXPECT_EQ(corner.g, 0);
    EXPECT_EQ(corner.b, 255) << "cleared to blue";
    // The beacon wears its texture under the set's prefix "baken.".
    const ProjectedPoint inside = project_point(2.5, -21.5, 0);
    const Rgb red = read_pixel(static_cast<int>(inside.x), static_cast<int>(inside.y));
    EXPECT_GT(red.r, 200);
    EXPECT_LT(red.g + red.b, 20);
}

}  // namespace
