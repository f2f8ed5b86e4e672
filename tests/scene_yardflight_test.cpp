// The yard-flight scenes on the offscreen context with meshes, textures and
// camera paths made here: sign and waterfilled (the sharp foreground after the
// mid-frame blur), cup, cuptwo and subself (the foreground set and its move).
#include "scenes/scene_yardflight.h"

#include <GL/gl.h>
#include <GL/glu.h>
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/tve_frame.h"
#include "engine/tve_globals.h"
#include "engine/tve_textures.h"
#include "scenes/globaldata.h"
#include "scenes/scene_blocks.h"
#include "scenes/scene_cup.h"
#include "scenes/scene_cuptwo.h"
#include "scenes/scene_sign.h"
#include "scenes/scene_subself.h"
#include "scenes/scene_waterfilled.h"
#include "support/gl_feedback.h"
#include "support/glow_probe.h"
#include "support/post_steps_probe.h"
#include "support/scene_fixture.h"
#include "support/solid_texture.h"
#include "support/test_support.h"

namespace {

// Texture coordinates that mark which mesh a feedback vertex came from.
constexpr float yard_mark = 0.125f;
constexpr float sign_mark = 0.375f;
constexpr float plane_mark = 0.0625f;
constexpr float set_mark = 0.1875f;

struct GlPoint {
    float x, y, z;
};

// A square of half-size h centred on c in the GL's x-y plane. Files store
// (x, y, z) and the GL receives (x, z, y), so the file's y holds the GL's z.
TGeoxData square(GlPoint c, float h, float mark) {
    TGeoxData m;
    const float xs[4] = {-h, h, h, -h}, ys[4] = {-h, -h, h, h};
    for (int i = 0; i < 4; ++i)
        m.vertices.push_back({c.x + xs[i], c.z, c.y + ys[i], mark, mark, 0, 0, 1});
    m.faces = {{0, 1, 2, 0, 0, 1}, {0, 2, 3, 0, 0, 1}};
    m.vertexCount = 4;
    m.faceCount = 2;
    return m;
}

TGeoxScene one_mesh_set(const TGeoxData& mesh, const std::string& key) {
    TGeoxScene set;
    set.count = 1;
    set.meshes = {mesh};
    set.filteredNames = {key};
    return set;
}

TCamera camera_at(GlPoint eye, GlPoint target) {
    return TCamera{60, {eye.x, eye.y, eye.z}, {target.x, target.y, target.z}, {0, 1, 0}};
}

// A path file of `records` cameras; record k is camera(k).
void write_path(const std::string& file, int records, const std::function<TCamera(int)>& camera) {
    std::vector<uint8_t> bytes(static_cast<size_t>(records) * sizeof(TCamera));
    for (int k = 0; k < records; ++k) {
        const TCamera c = camera(k);
        std::memcpy(bytes.data() + static_cast<size_t>(k) * sizeof(TCamera), &c, sizeof c);
    }
    write_bytes(file, bytes);
}

// Long enough that a sample near the end of the window stays within the records
// read from the file (sampling reaches up to slot count, loading fills 0 to count - 1).
void write_fixed_path(const std::string& file, const TCamera& camera) {
    write_path(file, 30, [&](int) { return camera; });
}

// The generator's recurrence, stepped n times.
uint32_t seed_after(uint32_t seed, int64_t n) {
    for (int64_t i = 0; i < n; ++i) seed = seed * 134775813u + 1u;
    return seed;
}

bool near(float a, float b) { return std::fabs(a - b) < 1e-4f; }

using Matrix = std::array<GLdouble, 16>;

Matrix get_matrix(GLenum which) {
    Matrix m{};
    glGetDoublev(which, m.data());
    return m;
}

class YardFlight : public ::testing::Test {
protected:
    void SetUp() override {
        gl_test_context();
        make_frame_textures_once();
        globals_init();
        texture_table_clear(texture_table);
        add_neutral_letterbox();
        texture_table_add(texture_table, "flatsky", make_solid_texture(0, 0, 0, 255));
        texture_table_add(texture_table, "yard.wall", make_solid_texture(200, 0, 0, 255));
        texture_table_add(texture_table, "prepare", make_solid_texture(0, 255, 0, 255));
        texture_table_add(texture_table, "lightsphere", make_solid_texture(0, 0, 255, 255));
        texture_table_add(texture_table, "cup.cup", make_solid_texture(0, 220, 0, 255));
        texture_table_add(texture_table, "killself.coat", make_solid_texture(0, 0, 220, 255));
        mesh_plane = square({0, 0, 0}, 1, plane_mark);
        meshset_yard = TGeoxScene{};
        meshset_cup = TGeoxScene{};
        meshset_killself = TGeoxScene{};
        std::filesystem::create_directories(dir.file("data"));
        inside = std::make_unique<ScopedChdir>(dir.path());
        glViewport(0, 0, 640, 480);
        glDisable(GL_CULL_FACE);
        glDisable(GL_BLEND);
        glDepthMask(GL_TRUE);
        // The colour a container's glow leaves at the end of the previous frame.
        glColor4f(1, 1, 1, 0.5f);
    }

    // A red wall of the yard straight in front of the eye, at `distance` along +z;
    // the backdrop moves the yard 1850 along z, so the mesh is made that much nearer.
    static void yard_wall_at(GlPoint eye, float distance, float half) {
        meshset_yard = one_mesh_set(square({eye.x, eye.y, eye.z + distance - 1850}, half, yard_mark), "wall");
    }

    ScopedTempDir dir;
    std::unique_ptr<ScopedChdir> inside;
};


struct SceneCase {
    const char* name;
    std::function<std::unique_ptr<tve_genericscene>()> make;
    const char* file;        // the path file as the data folder holds it
    long double factor;      // share of the path the window plays
    int64_t draws;           // random draws of the load
    int32_t start, end, t;   // window and a time at half of it
    int32_t t_round;         // a time whose share would round otherwise in single precision
};

std::vector<SceneCase> scene_cases() {
    auto sub = [](auto scene) { return [=] { return std::unique_ptr<tve_genericscene>(new decltype(scene)()); }; };
    return {
        {"sign", sub(tscene_sign{}), "data/sign.camera", 0.9L, 0, 181120, 199232, 190176, 182120},
        {"waterfilled", sub(tscene_waterfilled{}), "data/waterfilled.camera", 0.9L, 5 + 9 * 5 * 1501, 0, 100000,
         50000, 1200},
        {"cup", sub(tscene_cup{}), "data/cup.camera", 0.9L, 0, 0, 100000, 50000, 1200},
        {"cuptwo", sub(tscene_cuptwo{}), "data/cuptwo.camera", 0.8L, 0, 0, 100000, 50000, 1000},
        {"subself", sub(tscene_subself{}), "data/subself.camera", 0.9L, 0, 0, 100000, 50000, 1200},
    };
}

// Each load reads its own path and makes exactly its draws; each draw plays
// its share of the path (cuptwo 80 %, the others 90 %), the share formed in
// extended precision: at t_round (found in double precision) a single-precision
// product rounds to the next float, which the eyes, 1000 apart, show.
TEST_F(YardFlight, LoadsReadTheirPathAndDrawsPlayTheirShareOfIt) {
    for (const SceneCase& k : scene_cases()) {
        SCOPED_TRACE(k.name);
        write_path(k.file, 30, [](int i) {
            return camera_at({1000.0f * i, 50, -500}, {1000.0f * i, 50, 0});
        });
        const uint32_t seed = 0x34873137;
        random_seed = seed;
        std::unique_ptr<tve_genericscene> scene = k.make();
        scene->start_time = k.start;
        scene->end_time = k.end;
        scene->load();
        EXPECT_EQ(random_seed, seed_after(seed, k.draws));

        TCameraPath path;
        camera_path_load(path, k.file);
        TCamera expected;
        camera_path_sample(expected, path, static_cast<float>(k.factor * 0.5L));
        scene->draw(k.t);
        EXPECT_EQ(global_camera.position.x, expected.position.x);
        EXPECT_EQ(global_camera.target.x, expected.target.x);

        camera_path_sample(expected, path, static_cast<float>(k.factor * scene_progress(*scene, k.t_round)));
        scene->draw(k.t_round);
        EXPECT_EQ(std::memcmp(&global_camera, &expected, sizeof expected), 0) << "at " << k.t_round;
    }
}

TEST_F(YardFlight, MissingPathFileEndsTheProgramNamingIt) {
    for (const SceneCase& k : scene_cases()) {
        SCOPED_TRACE(k.name);
        std::unique_ptr<tve_genericscene> scene = k.make();
        const std::string base = std::string(k.file).substr(5);
        EXPECT_EXIT(scene->load(), ::testing::ExitedWithCode(1), base);
    }
}

// The first vertex index at which `match` holds, or -1.
template <typename Match>
int first_vertex(const std::vector<FeedbackVertex>& v, Match match) {
    for (size_t i = 0; i < v.size(); ++i)
        if (match(v[i])) return static_cast<int>(i);
    return -1;
}

// The blend step of a glow pass: the full-screen quad whose top-right corner
// carries texture (1, 1); the capture quads carry 0.625 there.
bool glow_blend_corner(const FeedbackVertex& v) {
    return near(v.x, 640) && near(v.y, 480) && near(v.s, 1) && near(v.t, 1);
}
bool black(const FeedbackVertex& v) { return v.r == 0 && v.g == 0 && v.b == 0; }

struct SignCase {
    int32_t t;
    float m;   // blur mix sin(pi p)^2, and the sign's alpha
    float a;   // brightness cos(pi p / 2)
    const char* steps;
};

// The sign comes after the blur's blend and before the brightness quad, in the
// colour the blur left: invisible at the start, whole at the middle, fading
// out. Near the end p = 18111/18112, so m = sin(pi/18112)^2 = 3e-8 and
// a = sin(pi/36224) = 0.000087.
TEST_F(YardFlight, SignIsDrawnAfterTheBlurWithItsMixAsAlpha) {
    const GlPoint eye{0, 0, 0};
    write_fixed_path("data/sign.camera", camera_at(eye, {0, 0, 1}));
    yard_wall_at(eye, 2000, 3000);
    // The scene moves the sign by (0, -400, 4995): made so that it lands 1000 ahead.
    mesh_sign = square({0, 400, 1000 - 4995}, 300, sign_mark);
    tscene_sign sign;
    sign.start_time = 181120;
    sign.end_time = 199232;
    sign.load();

    const std::string end = "bar, bar, vignette, grain, shrink, small, capture, glow 0.750000, glow 0.750000";
    const SignCase cases[] = {
        {181120, 0, 1, "glow 0.000000, black 1.000000, "},
        {190176, 1, 0.70710677f, "glow 1.000000, black 0.707107, "},
        {199231, 3e-8f, 8.67e-5f, "glow 0.000000, black 0.000087, "},
    };
    for (const SignCase& k : cases) {
        SCOPED_TRACE(testing::Message() << "t = " << k.t);
        const auto polygons = feedback_polygons([&] { sign.draw(k.t); });
        EXPECT_EQ(probe_post_steps(polygons), "shrink, small, capture, " + std::string(k.steps) + end);
        const auto v = feedback_vertices(polygons);
        const int blend = first_vertex(v, glow_blend_corner);
        const int shade = first_vertex(v, black);
        ASSERT_GE(blend, 0);
        ASSERT_GT(shade, blend);
        EXPECT_NEAR(v[static_cast<size_t>(blend)].a, k.m, 1e-7);
        EXPECT_NEAR(v[static_cast<size_t>(shade)].a, k.a, 1e-7);

        // The sign's corners at (+-300, +-300, 1000) under the camera the blur applied again.
        camera_apply(global_camera);
        const Matrix model = get_matrix(GL_MODELVIEW_MATRIX), projection = get_matrix(GL_PROJECTION_MATRIX);
        const std::array<GLint, 4> viewport{0, 0, 640, 480};
        int signs = 0;
        for (size_t i = 0; i < v.size(); ++i) {
            if (!near(v[i].s, sign_mark) || v[i].r != 1) continue;
            ++signs;
            EXPECT_GT(static_cast<int>(i), blend);
            EXPECT_LT(static_cast<int>(i), shade);
            EXPECT_NEAR(v[i].a, k.m, 1e-7);
            bool at_corner = false;
            for (double cx : {-300.0, 300.0})
                for (double cy : {-300.0, 300.0}) {
                    GLdouble wx, wy, wz;
                    gluProject(cx, cy, 1000, model.data(), projection.data(), viewport.data(), &wx, &wy, &wz);
                    at_corner = at_corner || (std::fabs(v[i].x - wx) < 0.02 && std::fabs(v[i].y - wy) < 0.02);
                }
            EXPECT_TRUE(at_corner) << v[i].x << "," << v[i].y;
        }
        EXPECT_EQ(signs, 6);  // two triangles
    }
    sign.draw(190176);
    EXPECT_EQ(last_glow_weight_mismatch(135), "");
}

// At p = 1/4 the sign, blended at m = sin(pi/4)^2 = 0.5 over the blurred black
// yard, is half green; the brightness cos(pi/8) = 0.92388 takes it to 117.8,
// and in the middle of its wide square the glow is nearly the frame itself
// (each truncating blur pass settles a level or two below it), so the end glow
// (0.75 frame + 0.25 glow + glow) takes it to a little under 235.6; a sign
// drawn opaque would saturate at 255. The modelview stack is as deep afterwards
// as before.
TEST_F(YardFlight, SignIsBlendedOverTheBlurredYard) {
    const GlPoint eye{0, 0, 0};
    write_fixed_path("data/sign.camera", camera_at(eye, {0, 0, 1}));
    mesh_sign = square({0, 400, 1000 - 4995}, 300, sign_mark);
    tscene_sign sign;
    sign.start_time = 181120;
    sign.end_time = 199232;
    sign.load();
    GLint depth_before = 0, depth_after = 0;
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depth_before);
    sign.draw(185648);
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depth_after);
    EXPECT_EQ(depth_after, depth_before);
    const Rgb centre = read_pixel(320, 240);
    EXPECT_GT(centre.g, 215);
    EXPECT_LT(centre.g, 236);
    EXPECT_EQ(centre.r + centre.b, 0);
}

// The depth buffer is cleared after the blur: a yard wall nearer than the
// foreground does not hide it.
TEST_F(YardFlight, ForegroundShowsInFrontOfNearerYardMeshes) {
    const GlPoint eye{0, 0, 0};
    yard_wall_at(eye, 500, 3000);

    write_fixed_path("data/sign.camera", camera_at(eye, {0, 0, 1}));
    mesh_sign = square({0, 400, 1000 - 4995}, 300, sign_mark);
    tscene_sign sign;
    sign.start_time = 181120;
    sign.end_time = 199232;
    sign.load();
    sign.draw(190176);
    const Rgb sign_centre = read_pixel(320, 240);
    EXPECT_GT(sign_centre.g, 150);
    EXPECT_LT(sign_centre.r, 60);

    const GlPoint ball_eye{0, 1100, -1000};
    yard_wall_at(ball_eye, 500, 3000);
    write_fixed_path("data/waterfilled.camera", camera_at(ball_eye, {0, 1100, 0}));
    tscene_waterfilled water;
    water.start_time = 0;
    water.end_time = 100000;
    water.load();
    water.draw(50000);
    const Rgb ball_centre = read_pixel(320, 240);
    EXPECT_GT(ball_centre.b, 150);  // 255 added over the wall, then darkened to 80 %
    EXPECT_NEAR(ball_centre.r, 160, 12);
}

// The ball is the block built from the load's first five draws, laid over the
// blur in the colour it left, and the frame is then darkened to 80 %.
TEST_F(YardFlight, WaterfilledBallComesFromTheFirstDrawsAndFollowsTheBlur) {
    const GlPoint eye{0, 1100, -1000};
    write_fixed_path("data/waterfilled.camera", camera_at(eye, {0, 1100, 0}));
    const uint32_t seed = 77;
    random_seed = seed;
    tscene_waterfilled water;
    water.start_time = 0;
    water.end_time = 100000;
    water.load();
    random_seed = seed;
    const uint32_t reference = scene_plane_ball_list_build(scene_plane_ball_turns(5));

    for (int32_t t : {0, 99999}) {
        SCOPED_TRACE(testing::Message() << "sub-time " << t);
        const auto v = feedback_vertices(feedback_polygons([&] { water.draw(t); }));
        const int blend = first_vertex(v, glow_blend_corner);
        const int shade = first_vertex(v, black);
        ASSERT_GE(blend, 0);
        ASSERT_GT(shade, blend);
        EXPECT_NEAR(v[static_cast<size_t>(blend)].a, 0.5f, 1e-6);
        EXPECT_NEAR(v[static_cast<size_t>(shade)].a, 0.8f, 1e-6);
        EXPECT_EQ(probe_post_steps(feedback_polygons([&] { water.draw(t); })),
                  "shrink, small, capture, glow 0.500000, black 0.800000");
        std::vector<FeedbackVertex> ball;
        for (int i = blend + 1; i < shade; ++i)
            if (near(v[static_cast<size_t>(i)].s, plane_mark)) ball.push_back(v[static_cast<size_t>(i)]);

        camera_apply(global_camera);
        const auto expected = feedback_vertices(feedback_polygons([&] {
            scene_plane_ball_list_draw(reference, 0, 1100, 0, 260);
        }));
        ASSERT_FALSE(expected.empty());
        ASSERT_EQ(ball.size(), expected.size());
        for (size_t i = 0; i < ball.size(); ++i) {
            EXPECT_NEAR(ball[i].x, expected[i].x, 0.01) << i;
            EXPECT_NEAR(ball[i].y, expected[i].y, 0.01) << i;
            EXPECT_NEAR(ball[i].a, 0.5f, 1e-6) << i;
        }
        glColor4f(1, 1, 1, 0.5f);
    }
    // The frame's last glow pass is its mid-frame blur, here over a wall with edges.
    yard_wall_at(eye, 2000, 500);
    water.draw(50000);
    EXPECT_EQ(last_glow_weight_mismatch(140), "");
}

struct ForegroundCase {
    const char* name;
    std::function<std::unique_ptr<tve_genericscene>()> make;
    const char* file;
    TGeoxScene* set;
    const char* key;
    GlPoint offset;  // where the scene moves the set
    float scale;
    Rgb texture;     // of prefix + key
    std::array<GLfloat, 4> colour_after;  // the cup scenes set no colour, subself sets white
};

std::vector<ForegroundCase> foreground_cases() {
    auto make = [](auto scene) { return [=] { return std::unique_ptr<tve_genericscene>(new decltype(scene)()); }; };
    return {
        {"cup", make(tscene_cup{}), "data/cup.camera", &meshset_cup, "cup", {0, 1900, -400}, 1, {0, 220, 0}, {1, 1, 1, 0.5f}},
        {"cuptwo", make(tscene_cuptwo{}), "data/cuptwo.camera", &meshset_cup, "cup", {0, 1900, -400}, 1, {0, 220, 0}, {1, 1, 1, 0.5f}},
        {"subself", make(tscene_subself{}), "data/subself.camera", &meshset_killself, "coat", {0, 8, 0}, 4, {0, 0, 220}, {1, 1, 1, 1}},
    };
}

// Each scene clears colour and depth itself, moves its set where it belongs
// under its prefix's textures, and leaves the camera matrix in place.
TEST_F(YardFlight, ForegroundSetIsMovedIntoPlaceOverAFreshlyClearedFrame) {
    for (const ForegroundCase& k : foreground_cases()) {
        SCOPED_TRACE(k.name);
        const GlPoint o = k.offset;
        write_fixed_path(k.file, camera_at({o.x + 30, o.y + 20, o.z - 150}, o));
        *k.set = one_mesh_set(square({1, 2, 3}, 10, set_mark), k.key);
        std::unique_ptr<tve_genericscene> scene = k.make();
        scene->start_time = 0;
        scene->end_time = 100000;
        scene->load();

        const auto polygons = feedback_polygons([&] { scene->draw(50000); });
        ASSERT_GE(polygons.size(), 2u);
        const Matrix model = get_matrix(GL_MODELVIEW_MATRIX);
        const Matrix projection = get_matrix(GL_PROJECTION_MATRIX);
        const std::array<GLint, 4> viewport{0, 0, 640, 480};
        // The set's two triangles are the last polygons of the frame.
        std::vector<FeedbackVertex> drawn;
        for (size_t i = polygons.size() - 2; i < polygons.size(); ++i)
            drawn.insert(drawn.end(), polygons[i].begin(), polygons[i].end());
        const TGeoxData& mesh = k.set->meshes[0];
        size_t n = 0;
        for (const TGeoxFace& f : mesh.faces)
            for (int32_t index : {f.a, f.b, f.c}) {
                const TGeoxVertex& mv = mesh.vertices[static_cast<size_t>(index)];
                GLdouble wx, wy, wz;
                gluProject(o.x + k.scale * mv.x, o.y + k.scale * mv.z, o.z + k.scale * mv.y,
                           model.data(), projection.data(), viewport.data(), &wx, &wy, &wz);
                ASSERT_LT(n, drawn.size());
                EXPECT_NEAR(drawn[n].x, wx, 0.05) << n;
                EXPECT_NEAR(drawn[n].y, wy, 0.05) << n;
                EXPECT_NEAR(drawn[n].s, set_mark, 1e-6);
                ++n;
            }

        camera_apply(global_camera);
        EXPECT_EQ(model, get_matrix(GL_MODELVIEW_MATRIX)) << "the camera matrix stays";

        // Drawn for real over a stale frame whose depth would reject everything.
        glClearColor(1, 0, 1, 1);
        glClearDepth(0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glClearDepth(1);
        glColor4f(1, 1, 1, 0.5f);
        scene->draw(50000);
        GLdouble cx, cy, cz;
        gluProject(o.x + k.scale * 1, o.y + k.scale * 2, o.z + k.scale * 3, model.data(), projection.data(),
                   viewport.data(), &cx, &cy, &cz);
        const Rgb centre = read_pixel(static_cast<int>(cx), static_cast<int>(cy));
        EXPECT_EQ(centre.r, k.texture.r);
        EXPECT_EQ(centre.g, k.texture.g);
        EXPECT_EQ(centre.b, k.texture.b);
        const Rgb corner = read_pixel(3, 3);
        EXPECT_EQ(corner.r + corner.g + corner.b, 0) << "cleared to black";
        EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
        EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
        std::array<GLfloat, 4> colour{};
        glGetFloatv(GL_CURRENT_COLOR, colour.data());
        EXPECT_EQ(colour, k.colour_after);
        *k.set = TGeoxScene{};
    }
}

// The yard is drawn with the depth test on and the set after it: a yard wall
// between the eye and the set hides the set.
TEST_F(YardFlight, NearerYardWallHidesTheForegroundSet) {
    for (const ForegroundCase& k : foreground_cases()) {
        SCOPED_TRACE(k.name);
        const GlPoint o = k.offset;
        const GlPoint eye{o.x, o.y, o.z - 150};
        write_fixed_path(k.file, camera_at(eye, o));
        yard_wall_at(eye, 50, 3000);
        *k.set = one_mesh_set(square({0, 0, 0}, 10, set_mark), k.key);
        std::unique_ptr<tve_genericscene> scene = k.make();
        scene->start_time = 0;
        scene->end_time = 100000;
        scene->load();
        glDisable(GL_DEPTH_TEST);  // as the container's letterbox leaves it
        scene->draw(99999);
        const Rgb centre = read_pixel(320, 240);
        EXPECT_EQ(centre.r, 200);
        EXPECT_EQ(centre.g + centre.b, 0);
        *k.set = TGeoxScene{};
    }
}

// With an empty set only the yard is left on screen.
TEST_F(YardFlight, EmptyForegroundSetLeavesTheYard) {
    for (const ForegroundCase& k : foreground_cases()) {
        SCOPED_TRACE(k.name);
        const GlPoint o = k.offset;
        const GlPoint eye{o.x, o.y, o.z - 150};
        write_fixed_path(k.file, camera_at(eye, o));
        yard_wall_at(eye, 600, 3000);
        *k.set = TGeoxScene{};
        std::unique_ptr<tve_genericscene> scene = k.make();
        scene->start_time = 0;
        scene->end_time = 100000;
        scene->load();
        scene->draw(99999);
        const Rgb centre = read_pixel(320, 240);
        EXPECT_EQ(centre.r, 200);
        EXPECT_EQ(centre.g + centre.b, 0);
    }
}

}  // namespace
