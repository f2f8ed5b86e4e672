// The killme and killfall scenes on the offscreen context: their random
// tables against the generator written out again, the leaves, the body and the
// shadow read back through GL feedback, and the fold of the killfall progress.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "scenes/scene_kill.h"
#include "scenes/scene_killfall.h"
#include "scenes/scene_killme.h"
#include "support/kill_scenes_fixture.h"

using namespace kill_test;

namespace {

constexpr double pi = 3.14159265358979323846;

// ---- killme ----

struct KillmeLeaf {
    float angle, distance, turn;
};

class Killme : public KillScene {
protected:
    void SetUp() override {
        KillScene::SetUp();
        path = view_path(10, 60);
        write("killme1.camera", path);
        scene.end_time = 100000;
    }
    TCameraPath path{};
    tscene_killme scene;
};

struct KillView {
    const char* name;
    TCameraPath path;
    size_t min_matched;  // leaves wholly in view
};

// Every corner of every leaf of the scatter under the group's place, the
// leaf's direction and reach, its own turn and scale; from far
// (the whole scatter) and from close (a turn of a degree moves a corner a pixel).
TEST_F(Killme, LoadDrawsSevenValuesPerLeafAndTheScatterLiesWhereTheTableSays) {
    const KillView views[] = {
        {"far", view_path(10, 60), 5 * 301},
        {"close over the dead group", close_path({-100, 500, 1000}, {-100, 0, 300}), 400},
    };
    for (const KillView& view : views) {
        SCOPED_TRACE(view.name);
        write("killme1.camera", view.path);
        random_seed = 0x5eed1234u;
        uint32_t seed = random_seed;
        scene.load();
        EXPECT_EQ(random_seed, random_seed_after(seed, 5 * 301 * 7));

        std::vector<ProbeExpect> want;
        for (int k = 0; k < 5 * 301; ++k) {
            KillmeLeaf leaf{};
            leaf.angle = static_cast<float>(360.0L * next_random(seed));
            next_random(seed), next_random(seed);
            leaf.distance = static_cast<float>(1800.0L * next_random(seed));
            next_random(seed), next_random(seed);
            leaf.turn = static_cast<float>(360.0L * next_random(seed));
            ProbeExpect e;
            e.leaf.translate(-100, 0, 300)
                .rotate(leaf.angle, 0, 1, 0)
                .translate(0, 10, leaf.distance)
                .rotate(leaf.turn, 0, 1, 0)
                .scale(50, 125, 50);
            const float g = static_cast<float>((k % 301) / 300.0L);  // each group from black to white
            e.colour = {g, g, g, 1};
            want.push_back(e);
        }
        const auto polygons = feedback_polygons([&] { scene.draw(40000); });
        EXPECT_TRUE(same_camera(global_camera, sampled(view.path, static_cast<float>(0.95L * 0.4f))));
        camera_apply(global_camera);
        EXPECT_GE(expect_leaves(polygons, want), view.min_matched);
        expect_state_after_draw(0.61f);
    }
}

TEST_F(Killme, BothGroupsStandWhereTheirPlacementsPutThem) {
    // Markers with a corner up the GL's y as well, so that every axis of the scales shows.
    TGeoxData upright = marker_triangle(figure_u, figure_v);
    upright.vertices[2] = {0, 0, 1, figure_u, figure_v, 0, 1, 0};
    for (TGeoxScene* set : {&meshset_killkiller, &meshset_killdead})
        for (TGeoxData& mesh : set->meshes) mesh = upright;
    // Close enough that a unit anywhere moves a corner by more than half a pixel.
    write("killme1.camera", close_path({-170, 300, 600}, {-170, 0, 0}));
    random_seed = 1;
    scene.load();
    const auto polygons = feedback_polygons([&] { scene.draw(0); });
    const auto figures = marked_polygons(polygons, figure_u, figure_v);
    // Two killer meshes, then the dead group's one.
    ASSERT_EQ(figures.size(), 3u);
    // Killers: translate (-240, 0, -230), turn 210, lift 8, scale 4; the corner (1, 0, 0) lands 4 along the turn.
    for (size_t k = 0; k < 2; ++k) {
        expect_window_point(figures[k][0], {-240, 8, -230}, "killer origin");
        expect_window_point(figures[k][1], plus({-240, 8, -230}, turn_y(210, {4, 0, 0})), "killer corner");
        expect_window_point(figures[k][2], {-240, 12, -230}, "killer top");
    }
    expect_window_point(figures[2][0], {-100, 0, 300}, "dead origin");
    expect_window_point(figures[2][1], {-96, 0, 300}, "dead corner, scale 4");
    expect_window_point(figures[2][2], {-100, 4, 300}, "dead top, scale 4");

    // The blots: the plane's first triangle, corners (-1, -1), (1, -1), (1, 1)
    // in x and z. Under the killers: their translate, turn and scale 4, then
    // (11, 4.75, -51) and scale 8.75; under the dead: (-100, 19, 300), scale 35.
    const auto killer_blot = [](double x, double z) {
        return plus({-240, 0, -230}, turn_y(210, {4 * (11 + 8.75 * x), 4 * 4.75, 4 * (-51 + 8.75 * z)}));
    };
    const auto dead_blot = [](double x, double z) { return Point{-100 + 35 * x, 19, 300 + 35 * z}; };
    std::vector<std::array<Point, 3>> blots = {
        {killer_blot(-1, -1), killer_blot(1, -1), killer_blot(1, 1)},
        {dead_blot(-1, -1), dead_blot(1, -1), dead_blot(1, 1)}};
    size_t found = 0;
    for (const FeedbackPolygon& p : polygons) {
        if (found == blots.size()) break;
        if (p.size() != 3 || p[0].s != 0 || p[0].t != 0 || p[1].s != 1 || p[1].t != 0 || p[2].s != 1 || p[2].t != 1)
            continue;
        const Point want = project(blots[found][0]);
        if (std::fabs(p[0].x - want.x) > 0.05 || std::fabs(p[0].y - want.y) > 0.05) continue;
        for (size_t k = 1; k < 3; ++k) expect_window_point(p[k], blots[found][k], "blot corner");
        for (const FeedbackVertex& v : p) EXPECT_FLOAT_EQ(v.a, 0.61f) << "blot alpha";
        ++found;
    }
    EXPECT_EQ(found, blots.size()) << "the blots in drawing order, each where its transform puts it";
}

// A frame drawn for real from close, with leaves of no area and a texture of
// its own colour for each group and the blot. Where nothing is drawn the clear
// colour shows; each group shows the texture of its prefix; each blot lays
// white at 0.61 over the black and leaves the depth buffer as cleared, so that
// no leaf behind a blot is hidden by it.
TEST_F(Killme, AFrameShowsTheGroupsTexturesAndBlotsThatWriteNoDepth) {
    for (TGeoxScene* set : {&meshset_killkiller, &meshset_killdead})
        for (TGeoxData& mesh : set->meshes) mesh = marker_triangle(figure_u, figure_v, 20);
    texture_table_add(texture_table, "killme.parta", make_solid_texture(0, 255, 0, 255));
    texture_table_add(texture_table, "killme.partb", make_solid_texture(0, 255, 0, 255));
    texture_table_add(texture_table, "killdead.parta", make_solid_texture(255, 0, 0, 255));
    texture_table_add(texture_table, "bigshadow", make_solid_texture(255, 255, 255, 255));
    write("killme1.camera", close_path({-170, 300, 600}, {-170, 0, 0}));
    random_seed = 1;
    scene.load();
    use_probe(0);
    glClearColor(0.5f, 0.5f, 0.5f, 0.5f);
    scene.draw(0);
    camera_apply(global_camera);

    struct Spot {
        const char* what;
        Point at;
        Rgb colour;
        bool depth_cleared;
    };
    // The markers lie flat, 80 along x and z from their origin; the blots
    // cover 35 around their centres, clear of the markers.
    const Spot spots[] = {
        {"killer group", plus({-240, 0, -230}, turn_y(210, {20, 8, 20})), {0, 255, 0}, false},
        {"dead group", {-40, 0, 308}, {255, 0, 0}, false},
        {"killer blot", plus({-240, 0, -230}, turn_y(210, {4 * 11, 4 * 4.75, 4 * -51})), {156, 156, 156}, true},
        {"dead blot", {-117.5, 19, 282.5}, {156, 156, 156}, true},
    };
    for (const Spot& s : spots) {
        const Under u = under(s.at);
        EXPECT_NEAR(u.colour.r, s.colour.r, 2) << s.what;
        EXPECT_NEAR(u.colour.g, s.colour.g, 2) << s.what;
        EXPECT_NEAR(u.colour.b, s.colour.b, 2) << s.what;
        if (s.depth_cleared)
            EXPECT_EQ(u.depth, 1.0f) << s.what;
        else
            EXPECT_LT(u.depth, 1.0f) << s.what;
    }
    for (const auto& [x, y] : {std::pair{2, 477}, std::pair{637, 2}}) {
        const Rgb c = read_pixel(x, y);
        EXPECT_EQ(c.r + c.g + c.b, 0) << "cleared to black at " << x << ", " << y;
    }
}

// Seen whole from far, every leaf of the scatter shows "leaf5" and no other
// leaf texture.
TEST_F(Killme, EveryGroupOfTheScatterShowsLeaf5) {
    texture_table_add(texture_table, "leaf5", make_solid_texture(0, 0, 255, 0));
    for (const char* other : {"leaf1", "leaf2", "leaf3", "leaf4"})
        texture_table_add(texture_table, other, make_solid_texture(255, 0, 0, 0));
    random_seed = 1;
    scene.load();
    scene.draw(0);
    const Tints tints = frame_tints();
    EXPECT_GT(tints.blue, 1000);
    EXPECT_EQ(tints.red, 0);
}

// ---- killfall ----

struct KillfallLeaf {
    float angle, lift, distance, life, tumble, turn;
};

class Killfall : public KillScene {
protected:
    void SetUp() override {
        KillScene::SetUp();
        path_1 = view_path(10, 60);
        path_2 = view_path(10, 80);
        write("killfall1.camera", path_1);
        write("killfall2.camera", path_2);
        scene.end_time = 100000;
        load();
    }

    // The tables from one seed, with the paths now written.
    void load() {
        random_seed = 0x0badf00du;
        uint32_t seed = random_seed;
        scene.load();
        model.clear();
        EXPECT_EQ(random_seed, random_seed_after(seed, 5 * 701 * 7));
        for (int k = 0; k < 5 * 701; ++k) {
            KillfallLeaf leaf{};
            leaf.angle = static_cast<float>(360.0L * next_random(seed));
            const long double lift = 600.0L * next_random(seed);  // drawn before its factor
            leaf.lift = static_cast<float>(lift * next_random(seed));
            leaf.distance = static_cast<float>(1800.0L * next_random(seed));
            leaf.life = static_cast<float>(next_random(seed) + 0.1L);
            leaf.tumble = static_cast<float>(1800.0L * next_random(seed) + 200);
            leaf.turn = static_cast<float>(360.0L * next_random(seed));
            model.push_back(leaf);
        }
    }
    // What the leaves show at folded progress p, in drawing order.
    std::vector<ProbeExpect> leaves_at(float p) const {
        std::vector<ProbeExpect> want;
        for (size_t k = 0; k < model.size(); ++k) {
            const KillfallLeaf& m = model[k];
            double s = (p - 0.0625f) / static_cast<double>(m.life);
            s = std::sqrt(std::min(1.0, s));
            ProbeExpect e;
            e.leaf.rotate(m.angle, 0, 1, 0)
                .translate(0, static_cast<float>(std::sin(pi * s) * m.lift + 10), static_cast<float>(m.distance * s))
                .rotate(static_cast<float>((1 - s) * m.tumble), 1, 0.834562f, 0.37568274f)
                .rotate(m.turn, 0, 1, 0)
                .scale(50, 50, 50);
            const float g = static_cast<float>(0.6L * (k % 701) / 700 + 0.4L);
            e.colour = {g, g, g, 1};
            want.push_back(e);
        }
        return want;
    }

    TCameraPath path_1{}, path_2{};
    tscene_killfall scene;
    std::vector<KillfallLeaf> model;
};

struct KillfallCase {
    int32_t t;
    int half;              // which path the camera follows
    long double factor;    // of the folded progress, giving the place on the path
    float height;          // of the body
    double body_turn;      // degrees
    bool leaves;
    double decal_alpha;
};

// The body and the blot under it read back from close, where a degree of the
// body's turn or a unit of either's place moves a corner by pixels.
TEST_F(Killfall, BodyAndBlotStandWhereTheirTransformsPutThem) {
    TGeoxData upright = marker_triangle(figure_u, figure_v);
    upright.vertices[2] = {0, 0, 1, figure_u, figure_v, 0, 1, 0};
    meshset_killdead.meshes = {upright};
    write("killfall1.camera", close_path({20, -270, 40}, {0, -298, 0}));
    load();
    const auto polygons = feedback_polygons([&] { scene.draw(30000); });
    const auto body = marked_polygons(polygons, figure_u, figure_v);
    ASSERT_EQ(body.size(), 1u);
    // Landed at -300, turned 260 p, scaled 5.
    expect_window_point(body[0][0], {0, -300, 0}, "body origin");
    expect_window_point(body[0][1], plus({0, -300, 0}, turn_y(260 * 0.3, {5, 0, 0})), "body corner");
    expect_window_point(body[0][2], {0, -295, 0}, "body top");
    // Corners off the axes (found by trial) round otherwise when the scale
    // comes before the turn: bit for bit what the GL gives for the turn, then the scale.
    TGeoxData slanted = marker_triangle(figure_u, figure_v);
    slanted.vertices[0].x = 2.375f, slanted.vertices[0].y = 2.875f, slanted.vertices[0].z = -1.625f;
    slanted.vertices[1].x = -2.75f, slanted.vertices[1].y = 2.875f, slanted.vertices[1].z = 0.75f;
    slanted.vertices[2].x = 3.375f, slanted.vertices[2].y = -3.25f, slanted.vertices[2].z = -2.875f;
    meshset_killdead.meshes = {slanted};
    const auto turned = marked_polygons(feedback_polygons([&] { scene.draw(30000); }), figure_u, figure_v);
    const auto in_order = marked_polygons(feedback_polygons([&] {
        camera_apply(global_camera);
        glPushMatrix();
            glTranslatef(0, -300, 0);
            glRotatef(static_cast<float>(260.0L * 0.3f), 0, 1, 0);
            glScalef(5, 5, 5);
            geox_draw_textured(slanted);
        glPopMatrix();
    }), figure_u, figure_v);
    ASSERT_EQ(turned.size(), 1u);
    ASSERT_EQ(in_order.size(), 1u);
    expect_same_window_corners(turned[0], in_order[0], "body");
    meshset_killdead.meshes = {upright};

    write("killfall1.camera", close_path({0, 600, 1200}, {0, 19, 0}));
    load();
    const auto seen = feedback_polygons([&] { scene.draw(30000); });
    // The plane's first triangle, 19 up and scaled 350.
    const std::array<Point, 3> blot = {Point{-350, 19, -350}, Point{350, 19, -350}, Point{350, 19, 350}};
    int found = 0;
    for (const FeedbackPolygon& q : seen) {
        if (q.size() != 3 || q[0].s != 0 || q[0].t != 0 || q[1].s != 1 || q[1].t != 0 || q[2].s != 1 || q[2].t != 1)
            continue;
        const Point want = project(blot[0]);
        if (std::fabs(q[0].x - want.x) > 0.05 || std::fabs(q[0].y - want.y) > 0.05) continue;
        for (size_t k = 1; k < 3; ++k) expect_window_point(q[k], blot[k], "blot corner");
        ++found;
    }
    EXPECT_EQ(found, 1);
}

TEST_F(Killfall, FrameValuesAtTheLandingAndTheFold) {
    const KillfallCase cases[] = {
        {0, 1, 1.3L, 3700, 0, false, 0},
        {3125, 1, 1.3L, 1700, 260 * 0.03125, false, 0},
        {6250, 1, 1.3L, -300, 260 * 0.0625, true, 0},  // landed: every leaf at (0, 10, 0)
        {30000, 1, 1.3L, -300, 260 * 0.3, true, std::sqrt(0.2375 / 0.9375)},
        {49999, 1, 1.3L, -300, 260 * 0.49999, true, std::sqrt((0.49999 - 0.0625) / 0.9375)},
        {50000, 2, 1.9L, 3700, 0, false, 0},  // the fall starts again on the second path
        {56250, 2, 1.9L, -300, 260 * 0.0625, true, 0},
        {99999, 2, 1.9L, -300, 260 * 0.49999, true, std::sqrt((0.49999 - 0.0625) / 0.9375)},
    };
    for (const KillfallCase& c : cases) {
        const std::string what = "t = " + std::to_string(c.t);
        glColor4f(0.3f, 0.3f, 0.3f, 0.3f);
        const auto polygons = feedback_polygons([&] { scene.draw(c.t); });
        const float folded = static_cast<float>(c.t) / 100000 - (c.half == 2 ? 0.5f : 0.0f);
        const float parameter = static_cast<float>(c.factor * folded);
        EXPECT_TRUE(same_camera(global_camera, sampled(c.half == 1 ? path_1 : path_2, parameter))) << what;

        const auto body = marked_polygons(polygons, figure_u, figure_v);
        ASSERT_EQ(body.size(), 1u) << what;
        expect_window_point(body[0][0], {0, c.height, 0}, what + ", body");
        expect_window_point(body[0][1], plus({0, c.height, 0}, turn_y(c.body_turn, {5, 0, 0})), what + ", body turn");

        camera_apply(global_camera);
        ASSERT_EQ(probe_leaves(polygons).size(), c.leaves ? model.size() : 0u) << what;
        if (c.leaves) {
            EXPECT_EQ(expect_leaves(polygons, leaves_at(folded)), model.size()) << what;
        }
        expect_state_after_draw(static_cast<float>(c.decal_alpha));
    }
}

// The growing blot writes depth on every frame, also before the landing while
// its alpha is 0, so that nothing drawn after it shows through it.
TEST_F(Killfall, TheGrowingBlotWritesDepthAlsoWhileItIsClear) {
    texture_table_add(texture_table, "bigshadow", make_solid_texture(255, 255, 255, 255));
    texture_table_add(texture_table, "killdead.parta", make_solid_texture(255, 0, 0, 255));
    meshset_killdead.meshes = {marker_triangle(figure_u, figure_v, 20)};
    write("killfall1.camera", close_path({0, 600, 1200}, {0, 19, 0}));
    load();
    use_probe(0);
    const struct {
        int32_t t;
        int grey;  // 255 times the blot's alpha over the black
    } cases[] = {{3000, 0}, {30000, 128}};  // sqrt(0.2375 / 0.9375) = 0.5033
    for (const auto& c : cases) {
        glClearColor(0.5f, 0.5f, 0.5f, 0.5f);
        scene.draw(c.t);
        camera_apply(global_camera);
        const Under u = under({175, 19, 175});
        EXPECT_NEAR(u.colour.r, c.grey, 2) << "t = " << c.t;
        EXPECT_NEAR(u.depth, u.depth_of_point, 1e-5) << "t = " << c.t;
        const Rgb corner = read_pixel(2, 477);
        EXPECT_EQ(corner.r + corner.g + corner.b, 0) << "cleared to black, t = " << c.t;
    }
    // Landed, turned 78 degrees and scaled 5, the body shows the texture of its
    // prefix (the point lies outside the blot).
    const Under body = under(plus({0, -300, 0}, turn_y(260 * 0.3, {25, 0, 25})));
    EXPECT_EQ(body.colour.r, 255);
    EXPECT_EQ(body.colour.g + body.colour.b, 0) << "the body";
}

// The camera's path parameter is formed in extended precision and rounded
// once: in the fold both scenes of two halves share, and in each scene from
// its own factors.
TEST_F(KillScene, TheCameraParameterIsRoundedOnce) {
    const TCameraPath steep = steep_path();
    for (const char* name : {"killme1.camera", "killfall1.camera", "killfall2.camera"}) write(name, steep);
    tscene_killme killme;
    tscene_killfall killfall;
    for (tve_genericscene* scene : {static_cast<tve_genericscene*>(&killme), static_cast<tve_genericscene*>(&killfall)}) {
        scene->end_time = 100000;
        scene->load();
    }
    const auto fold = [&](int32_t t) { kill_fold_camera(progress_at(t), steep, 1.3L, steep, 1.9L); };
    const auto fall = [&](int32_t t) { killfall.draw(t); };
    // The scenes' times are ones at which the factor times p, formed in float
    // or with the factor rounded to float, is another float.
    const CameraStretch stretches[] = {
        {"killme", [&](int32_t t) { killme.draw(t); }, &steep, {0, 18555, 30000, 45769, 74220, 91538}, 0.95L, 0},
        {"killfall, first half", fall, &steep, {6721, 10387, 13442}, 1.3L, 0},
        {"killfall, second half", fall, &steep, {53055, 56110, 59776}, 1.9L, 0.5f},
        {"fold, first half", fold, &steep, spread_times(0, 50000), 1.3L, 0},
        {"fold, second half", fold, &steep, spread_times(50000, 100000), 1.9L, 0.5f},
    };
    for (const CameraStretch& c : stretches) expect_parameter_rounded_once(c);
}

// Near the end of a half most flights are over; a close look at the landing
// ground, where a degree of tumble or turn moves a corner a pixel.
TEST_F(Killfall, LeavesWhoseFlightIsOverLieUntumbledAtTheirEndPoint) {
    const float q = 0.49999f - 0.0625f;
    int finished = 0;
    for (const KillfallLeaf& m : model) finished += m.life <= q;
    EXPECT_GT(finished, 1000) << "lives below 0.4375 are common in the table";

    write("killfall1.camera", close_path({0, 500, 900}, {0, 0, 200}));
    load();
    for (const int32_t t : {20000, 49999}) {
        const float folded = static_cast<float>(t) / 100000;
        SCOPED_TRACE(testing::Message() << "t = " << t);
        const auto polygons = feedback_polygons([&] { scene.draw(t); });
        camera_apply(global_camera);
        EXPECT_GT(expect_leaves(polygons, leaves_at(folded)), 1000u);
    }
}

}  // namespace
