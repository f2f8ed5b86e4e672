// The killme and killfall scenes on the offscreen context: their random
// tables against the generator written out again, the leaves, the body and the
// shadow read back through GL feedback, and the fold of the killfall progress.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "kill_scenes_fixture.h"
#include "scenes/scene_killfall.h"
#include "scenes/scene_killme.h"

using namespace kill_test;

namespace {

constexpr double pi = 3.14159265358979323846;

// What glRotatef(degrees, 0, 1, 0) does to a point.
Point turn_y(double degrees, const Point& p) {
    const double a = degrees * pi / 180;
    return {p.x * std::cos(a) + p.z * std::sin(a), p.y, -p.x * std::sin(a) + p.z * std::cos(a)};
}

Point plus(const Point& a, const Point& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }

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

TEST_F(Killme, LoadDrawsSevenValuesPerLeafAndTheScatterLiesWhereTheTableSays) {
    random_seed = 0x5eed1234u;
    uint32_t seed = random_seed;
    scene.load();
    EXPECT_EQ(random_seed, advanced(seed, 5 * 301 * 7));

    std::vector<KillmeLeaf> model;
    for (int k = 0; k < 5 * 301; ++k) {
        KillmeLeaf leaf{};
        leaf.angle = static_cast<float>(360.0L * next_random(seed));
        next_random(seed), next_random(seed);
        leaf.distance = static_cast<float>(1800.0L * next_random(seed));
        next_random(seed), next_random(seed);
        leaf.turn = static_cast<float>(360.0L * next_random(seed));
        model.push_back(leaf);
    }

    const auto polygons = feedback_polygons([&] { scene.draw(40000); });
    const auto leaves = marked_polygons(polygons, leaf_u, leaf_v);
    ASSERT_EQ(leaves.size(), model.size());
    for (size_t k = 0; k < model.size(); ++k) {
        const KillmeLeaf& m = model[k];
        const std::string what = "leaf " + std::to_string(k);
        // The origin stays where the group's place and the leaf's reach put it;
        // the second corner (5, 0, 0) after the scale also shows the leaf's own turn.
        const Point centre = plus({-100, 0, 300}, turn_y(m.angle, {0, 10, m.distance}));
        expect_window_point(leaves[k][0], centre, what);
        const Point corner = plus({-100, 0, 300}, turn_y(m.angle, plus({0, 10, m.distance}, turn_y(m.turn, {5, 0, 0}))));
        expect_window_point(leaves[k][1], corner, what);
        const float g = static_cast<float>((k % 301) / 300.0L);
        EXPECT_NEAR(leaves[k][0].r, g, 1e-6) << what << ": each group runs from black to white";
        EXPECT_EQ(leaves[k][0].a, 1) << what;
        if (HasFailure()) break;
    }
    EXPECT_TRUE(same_camera(global_camera, sampled(path, static_cast<float>(0.95L * 0.4f))));
    expect_state_after_draw(0.61f);
}

TEST_F(Killme, BothGroupsStandWhereTheirPlacementsPutThem) {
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
    }
    expect_window_point(figures[2][0], {-100, 0, 300}, "dead origin");
    expect_window_point(figures[2][1], {-96, 0, 300}, "dead corner, scale 4");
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
        random_seed = 0x0badf00du;
        uint32_t seed = random_seed;
        scene.load();
        EXPECT_EQ(random_seed, advanced(seed, 5 * 701 * 7));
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

        const auto leaves = marked_polygons(polygons, leaf_u, leaf_v);
        ASSERT_EQ(leaves.size(), c.leaves ? model.size() : 0u) << what;
        for (size_t k = 0; k < leaves.size(); ++k) {
            const KillfallLeaf& m = model[k];
            const double s = std::sqrt(std::min(1.0, (folded - 0.0625f) / static_cast<double>(m.life)));
            const Point centre = turn_y(m.angle, {0, std::sin(pi * s) * m.lift + 10, m.distance * s});
            expect_window_point(leaves[k][0], centre, what + ", leaf " + std::to_string(k));
            EXPECT_NEAR(leaves[k][0].r, 0.6 * (k % 701) / 700 + 0.4, 1e-6) << what;
            if (HasFailure()) break;  // one wrong leaf says enough
        }
        expect_state_after_draw(static_cast<float>(c.decal_alpha));
    }
}

TEST_F(Killfall, LeavesWhoseFlightIsOverLieUntumbledAtTheirEndPoint) {
    const float q = 0.49999f - 0.0625f;
    const auto polygons = feedback_polygons([&] { scene.draw(49999); });
    const auto leaves = marked_polygons(polygons, leaf_u, leaf_v);
    ASSERT_EQ(leaves.size(), model.size());
    int finished = 0;
    for (size_t k = 0; k < model.size(); ++k) {
        const KillfallLeaf& m = model[k];
        if (m.life > q) continue;
        ++finished;
        // No tumble left: the second corner shows only the leaf's own turn and the scale 50.
        const Point end{0, 10, m.distance};
        const Point corner = turn_y(m.angle, plus(end, turn_y(m.turn, {5, 0, 0})));
        expect_window_point(leaves[k][1], corner, "leaf " + std::to_string(k));
        if (HasFailure()) break;
    }
    EXPECT_GT(finished, 1000) << "lives below 0.4375 are common in the table";
}

}  // namespace
