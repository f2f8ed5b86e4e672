// The killself and killthroat scenes on the offscreen context: their random
// tables, the falling leaves and the fold of the killself progress, the sharp
// figure before the blurred yard, and the killthroat stream sampled along its
// position path through the global camera, which it gives back unchanged.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "scenes/scene_killself.h"
#include "scenes/scene_killthroat.h"
#include "support/kill_scenes_fixture.h"
#include "support/post_steps_probe.h"
#include "support/solid_texture.h"
#include "support/tagged_mesh.h"

using namespace kill_test;

namespace {

constexpr long double pi = 3.14159265358979323846264338327950288L;

long double frac(long double x) { return x - std::trunc(x); }

// ---- killself ----

struct KillselfLeaf {
    float reach, phase;
};

class Killself : public KillScene {
protected:
    void SetUp() override {
        KillScene::SetUp();
        path_1 = view_path(10, 60);
        path_2 = view_path(10, 80);
        write("killself1.camera", path_1);
        write("killself2.camera", path_2);
        scene.end_time = 100000;
        load();
    }

    // The tables from one seed, with the paths now written.
    void load() {
        random_seed = 0x13572468u;
        uint32_t seed = random_seed;
        scene.load();
        model.clear();
        EXPECT_EQ(random_seed, random_seed_after(seed, 5 * 501 * 4 + 5 * 501 * 3))
            << "the table's draws, then as many again less one in four, all discarded";
        for (int k = 0; k < 5 * 501; ++k) {
            KillselfLeaf leaf{};
            leaf.reach = static_cast<float>(150.0L * next_random(seed) + 80);
            next_random(seed), next_random(seed);
            leaf.phase = static_cast<float>(next_random(seed));
            model.push_back(leaf);
        }
    }
    // What the leaves show at folded progress p: the place on the arc, the
    // spin whose axis the kind's parity picks, the scale and the grey.
    std::vector<ProbeExpect> leaves_at(float p) const {
        std::vector<ProbeExpect> want;
        for (size_t k = 0; k < model.size(); ++k) {
            const KillselfLeaf& m = model[k];
            const int kind = static_cast<int>(k / 501) + 1, j = static_cast<int>(k % 501);
            const long double f = frac(2.0L * p + m.phase);
            ProbeExpect e;
            e.leaf.translate(static_cast<float>(3 * m.reach * f - 47.2L),
                             static_cast<float>(290 * (std::cos(pi * f / 2) - 1) + 258), 195.2f);
            probe_spin(e.leaf, kind, j, 500, p, m.phase, 2520, 500).scale(5, 5, 5);
            const float g = static_cast<float>(0.6L * j / 500 + 0.4L);
            e.colour = {g, g, g, 1};
            want.push_back(e);
        }
        return want;
    }

    TCameraPath path_1{}, path_2{};
    tscene_killself scene;
    std::vector<KillselfLeaf> model;
};

struct KillselfCase {
    int32_t t;
    int half;
    bool leaves;
};

TEST_F(Killself, LeavesFromAFifthOfEachHalfAndTheCameraOfEachHalf) {
    const KillselfCase cases[] = {
        {0, 1, false},
        {18749, 1, false},  // just below 0.1875: no leaf, but the alpha test is still reset
        {18750, 1, true},   // the leaves appear mid-fall
        {30000, 1, true},
        {49999, 1, true},   // the camera at 0.925 of the first path
        {50000, 2, false},  // the jump to the start of the second path
        {68749, 2, false},
        {68750, 2, true},
        {99999, 2, true},
    };
    for (const KillselfCase& c : cases) {
        const std::string what = "t = " + std::to_string(c.t);
        glEnable(GL_ALPHA_TEST);
        glAlphaFunc(GL_GREATER, 0.25f);
        glColor4f(0.5f, 0.5f, 0.5f, 0.5f);
        const auto polygons = feedback_polygons([&] { scene.draw(c.t); });
        const float p = static_cast<float>(c.t) / 100000 - (c.half == 2 ? 0.5f : 0.0f);
        const float parameter = static_cast<float>(1.85L * p);
        EXPECT_TRUE(same_camera(global_camera, sampled(c.half == 1 ? path_1 : path_2, parameter))) << what;

        camera_apply(global_camera);
        ASSERT_EQ(probe_leaves(polygons).size(), c.leaves ? model.size() : 0u) << what;
        if (c.leaves) {
            EXPECT_EQ(expect_leaves(polygons, leaves_at(p)), model.size()) << what;
        }
        expect_state_after_draw(1);
    }
}

// Seen from 250 in front of the arcs with the probe's corners 20 from each
// leaf, a degree of spin moves a corner a pixel.
TEST_F(Killself, LeavesSpinByTheParityOfTheirKindSeenFromClose) {
    write("killself1.camera", close_path({300, 120, 445}, {300, 120, 195.2f}));
    load();
    use_probe(4);
    for (const int32_t t : {20000, 42000}) {
        const float p = static_cast<float>(t) / 100000;
        SCOPED_TRACE(testing::Message() << "t = " << t);
        const auto polygons = feedback_polygons([&] { scene.draw(t); });
        camera_apply(global_camera);
        EXPECT_GT(expect_leaves(polygons, leaves_at(p)), 1000u);
    }
}

// A wall of the yard stands between the camera and the figure: the figure,
// drawn after the depth clear, shows in front of the blurred wall all the same.
// Lifted 8, scaled 4 and turned half round about y, read back from close:
// the marker's corner along x ends 4 along -x, its corner up the GL's y 4 up.
TEST_F(Killself, TheFigureStandsWhereItsPlacementPutsIt) {
    TGeoxData upright = marker_triangle(figure_u, figure_v);
    upright.vertices[2] = {0, 0, 1, figure_u, figure_v, 0, 1, 0};
    meshset_killself.meshes = {upright};
    write("killself1.camera", close_path({10, 40, 60}, {0, 10, 0}));
    load();
    glColor4f(0.5f, 0.5f, 0.5f, 0.5f);
    const auto polygons = feedback_polygons([&] { scene.draw(10000); });
    // The yard behind it is its blurred copy alone: the glow goes back with mix 0.
    EXPECT_EQ(probe_post_steps(polygons), "shrink, small, capture, glow 0.000000");
    const auto figure = marked_polygons(polygons, figure_u, figure_v);
    ASSERT_EQ(figure.size(), 1u);
    expect_window_point(figure[0][0], {0, 8, 0}, "origin");
    expect_window_point(figure[0][1], {-4, 8, 0}, "corner along x");
    expect_window_point(figure[0][2], {0, 12, 0}, "top");
    for (const FeedbackVertex& v : figure[0]) {
        EXPECT_FLOAT_EQ(v.r, 1);
        EXPECT_FLOAT_EQ(v.g, 1);
        EXPECT_FLOAT_EQ(v.b, 1);
        EXPECT_FLOAT_EQ(v.a, 1) << "the figure drawn in white";
    }
}

TEST_F(Killself, TheFigureIsNeverHiddenByTheYard) {
    // Upright in the GL's x and y, across the whole view.
    set_meshes(meshset_yard, {{"wall", quad_mesh({{{-9000, 0, -9000}, {9000, 0, -9000}, {9000, 0, 9000}, {-9000, 0, 9000}}})}});
    TGeoxData figure;  // an upright triangle 800 tall in the yard
    figure.vertices = {{-100, 0, 0, 0.5f, 0.5f, 0, 0, 1}, {100, 0, 0, 0.5f, 0.5f, 0, 0, 1},
                       {0, 0, 200, 0.5f, 0.5f, 0, 0, 1}};
    figure.faces = {{0, 1, 2, 0, 0, 1}};
    figure.vertexCount = 3;
    figure.faceCount = 1;
    meshset_killself.meshes = {figure};
    texture_table_add(texture_table, "yard.wall", make_solid_texture(255, 0, 0, 255));
    texture_table_add(texture_table, "killself.parta", make_solid_texture(0, 255, 0, 255));

    scene.draw(10000);  // before the leaves
    const Point at = project({0, 8 + 4 * 60.0, 0});
    const Rgb inside = read_pixel(static_cast<int>(at.x), static_cast<int>(at.y));
    EXPECT_GT(inside.g, 200) << "the figure";
    EXPECT_LT(inside.r, 40);
    const Rgb beside = read_pixel(40, 40);
    EXPECT_GT(beside.r, 150) << "the blurred wall";
    EXPECT_LT(beside.g, 40);
}

// The frame before leaves the depth test off (its cinema frame does): the
// yard is drawn with it on all the same, so its near wall (blue, drawn first)
// hides the far one (red) in the blurred copy. Where the yard draws nothing
// the clear colour shows.
TEST_F(Killself, TheYardIsDrawnWithTheDepthTestOverBlack) {
    const auto quad = [](float x0, float x1, float y, float z1) {  // upright in the GL's x and y, at GL z = y
        return quad_mesh({{{x0, y, 0}, {x1, y, 0}, {x1, y, z1}, {x0, y, z1}}});
    };
    set_meshes(meshset_yard, {{"near", quad(-4000, -1000, 3000, 2000)}, {"far", quad(-6000, 0, 0, 3000)}});
    texture_table_add(texture_table, "yard.near", make_solid_texture(0, 0, 255, 255));
    texture_table_add(texture_table, "yard.far", make_solid_texture(255, 0, 0, 255));
    glDisable(GL_DEPTH_TEST);
    glClearColor(0.5f, 0.5f, 0.5f, 0.5f);
    scene.draw(10000);  // before the leaves
    // The yard lies 1850 further along z than its meshes.
    const Point mid = project({-2500, 1000, 3000 + 1850});
    const Rgb near = read_pixel(static_cast<int>(mid.x), static_cast<int>(mid.y));
    EXPECT_GT(near.b, 200) << "the near wall";
    EXPECT_LT(near.r, 40);
    const Rgb corner = read_pixel(637, 477);
    EXPECT_EQ(corner.r + corner.g + corner.b, 0) << "cleared to black";
}

// ---- killthroat ----

struct ThroatLeaf {
    float phase;
    TVector3 offset;
};

// A position path whose eye moves on every key; count below four holds one point.
TCameraPath throat_path_of(int n) {
    TCameraPath path = view_path(n, 50);
    for (int k = 0; k < n; ++k)
        path.cameras[static_cast<size_t>(k)].position = {100.0f * k, 1000 - 40.0f * k, -50.0f * k + 7};
    return path;
}

class Killthroat : public KillScene {
protected:
    void SetUp() override {
        KillScene::SetUp();
        path = view_path(10, 60);
        write("killthroat.camera", path);
        scene.end_time = 100000;
    }

    void load_with(const TCameraPath& throat) {
        throat_path = throat;
        write("throat.path", throat);
        random_seed = 0x2468ace0u;
        uint32_t seed = random_seed;
        scene.load();
        EXPECT_EQ(random_seed, random_seed_after(seed, 6501 * 4));
        model.clear();
        for (int i = 0; i < 6501; ++i) {
            ThroatLeaf leaf{};
            leaf.phase = static_cast<float>(next_random(seed));
            leaf.offset.x = static_cast<float>((0.5L - next_random(seed)) * 350);
            leaf.offset.y = static_cast<float>((0.5L - next_random(seed)) * 350);
            leaf.offset.z = static_cast<float>((0.5L - next_random(seed)) * 350);
            model.push_back(leaf);
        }
    }

    // What the stream shows at p: each leaf at its centre, scaled, spun by
    // the parity of its number, grey by index.
    std::vector<ProbeExpect> leaves_at(float p) const {
        std::vector<ProbeExpect> want;
        for (size_t i = 0; i < model.size(); ++i) {
            const TVector3 c = centre_of(model[i], p);
            ProbeExpect e;
            e.leaf.translate(c.x, c.y, c.z).scale(35, 35, 35);
            const int n = static_cast<int>(i);
            probe_spin(e.leaf, n, n, 6500, p, model[i].phase, 2520, 6500);
            const float g = static_cast<float>(0.5L * n / 6500 + 0.5L);
            e.colour = {g, g, g, 1};
            want.push_back(e);
        }
        return want;
    }

    // The path point at u = s², spread by u times the leaf's offset, each sum
    // formed in extended precision and rounded once.
    TVector3 centre_of(const ThroatLeaf& leaf, float p) const {
        const long double s = frac(p / 5.0L + leaf.phase);
        const float u = static_cast<float>(s * s);
        const TVector3 eye = sampled(throat_path, u).position;
        const auto spread = [u](float e, float d) { return static_cast<float>(e + static_cast<long double>(u) * d); };
        return {spread(eye.x, leaf.offset.x), spread(eye.y, leaf.offset.y), spread(eye.z, leaf.offset.z)};
    }

    TCameraPath path{}, throat_path{};
    tscene_killthroat scene;
    std::vector<ThroatLeaf> model;
};

TEST_F(Killthroat, EachLeafSamplesThePositionPathOnceAndTheGlobalCameraIsGivenBack) {
    for (int keys : {20, 3}) {
        load_with(throat_path_of(keys));
        for (float p : {0.0f, 0.7f, 0.99999f}) {
            const std::string what = std::to_string(keys) + " keys, p = " + std::to_string(p);
            TCamera before{};
            before.fov = 33;
            before.position = {1, 2, 3};
            before.target = {4, 5, 6};
            before.up = {0, 1, 0};
            global_camera = before;
            killthroat_place_leaves(p);
            EXPECT_TRUE(same_camera(global_camera, before)) << what;
            for (size_t i = 0; i < model.size(); ++i) {
                const TVector3 want = centre_of(model[i], p);
                const TVector3& got = killthroat_leaf_centre[i];
                EXPECT_EQ(got.x, want.x) << what << ", leaf " << i;
                EXPECT_EQ(got.y, want.y) << what << ", leaf " << i;
                EXPECT_EQ(got.z, want.z) << what << ", leaf " << i;
                if (HasFailure()) return;
            }
        }
    }
}

TEST_F(Killthroat, TheStreamAndTheSilhouetteInTheFrame) {
    load_with(throat_path_of(20));
    // The colour the previous frame left is the silhouette's colour.
    glColor4f(1, 1, 1, 0.5f);
    const auto polygons = feedback_polygons([&] { scene.draw(50000); });
    EXPECT_TRUE(same_camera(global_camera, sampled(path, static_cast<float>(0.88L * 0.5f))));

    camera_apply(global_camera);
    EXPECT_EQ(expect_leaves(polygons, leaves_at(0.5f)), model.size());

    // Positions only: every vertex keeps the texture coordinate (0, 1) that the
    // sky plane's last vertex left, and the colour from before the draw.
    const auto silhouette = marked_polygons(polygons, 0, 1);
    ASSERT_EQ(silhouette.size(), 2u);
    for (const FeedbackPolygon& polygon : silhouette) {
        for (const FeedbackVertex& v : polygon) {
            EXPECT_FLOAT_EQ(v.s, 0);
            EXPECT_FLOAT_EQ(v.t, 1);
            EXPECT_FLOAT_EQ(v.a, 0.5f);
        }
        expect_window_point(polygon[0], {-240, 8, -230}, "the killer group's place");
    }
    expect_state_after_draw(1);
}

// A frame drawn for real from close, with leaves of no area, over the depths
// of the frame before: the silhouette shows the sky's texture in the colour
// the previous frame left, and the window's corner the clear colour.
TEST_F(Killthroat, TheSilhouetteShowsTheSkyTexture) {
    meshset_killkiller.meshes = {marker_triangle(figure_u, figure_v, 20), marker_triangle(figure_u, figure_v, 20)};
    texture_table_add(texture_table, "flatsky", make_solid_texture(0, 0, 255, 255));
    texture_table_add(texture_table, "leaf4", make_solid_texture(255, 0, 0, 255));
    write("killthroat.camera", close_path({-170, 300, 600}, {-170, 0, 0}));
    load_with(throat_path_of(20));
    use_probe(0);
    glClearColor(0.5f, 0.5f, 0.5f, 0.5f);
    glColor4f(1, 1, 1, 0.5f);
    // The frame before left depths nearer than anything of this one.
    glClearDepth(0);
    glClear(GL_DEPTH_BUFFER_BIT);
    glClearDepth(1);
    scene.draw(50000);
    camera_apply(global_camera);
    // 20 along the marker's x and z past the group's scale 4 and turn; clear of the blot.
    const Under u = under(plus({-240, 0, -230}, turn_y(210, {20, 8, 20})));
    EXPECT_EQ(u.colour.r, 0);
    EXPECT_EQ(u.colour.g, 0);
    EXPECT_EQ(u.colour.b, 255) << "the sky's texture";
    const Rgb corner = read_pixel(2, 477);
    EXPECT_EQ(corner.r + corner.g + corner.b, 0) << "cleared to black";
}

// Seen from close beside the stream, its leaves show "leaf4".
TEST_F(Killthroat, TheStreamShowsLeaf4) {
    texture_table_add(texture_table, "leaf4", make_solid_texture(255, 0, 0, 0));
    write("killthroat.camera", close_path({950, 620, 230}, {950, 620, -470}));
    load_with(throat_path_of(20));
    use_probe(3);
    scene.draw(50000);
    EXPECT_GT(frame_tints().red, 1000);
}

// The camera's path parameter is formed in extended precision and rounded
// once, from each scene's own factors.
TEST_F(KillScene, TheCameraParameterIsRoundedOnce) {
    const TCameraPath steep = steep_path();
    for (const char* name : {"killself1.camera", "killself2.camera", "killthroat.camera", "throat.path"})
        write(name, steep);
    tscene_killself killself;
    tscene_killthroat killthroat;
    for (tve_genericscene* scene : {static_cast<tve_genericscene*>(&killself), static_cast<tve_genericscene*>(&killthroat)}) {
        scene->end_time = 100000;
        scene->load();
    }
    const auto self = [&](int32_t t) { killself.draw(t); };
    // Times at which the factor times p, formed in float or with the factor
    // rounded to float, is another float.
    const CameraStretch stretches[] = {
        {"killself, first half", self, &steep, {7943, 10387, 12831}, 1.85L, 0},
        {"killself, second half", self, &steep, {53055, 56110, 59776}, 1.85L, 0.5f},
        {"killthroat", [&](int32_t t) { killthroat.draw(t); }, &steep, {0, 30000, 68035, 92775}, 0.88L, 0},
    };
    for (const CameraStretch& c : stretches) expect_parameter_rounded_once(c);
}

// Seen from 700 beside the middle of the stream with the probe's corners 105
// from each leaf, a degree of spin moves a corner a pixel.
TEST_F(Killthroat, TheStreamSpinsEachLeafByItsParitySeenFromClose) {
    write("killthroat.camera", close_path({950, 620, 230}, {950, 620, -470}));
    load_with(throat_path_of(20));
    use_probe(3);
    const auto polygons = feedback_polygons([&] { scene.draw(50000); });
    camera_apply(global_camera);
    EXPECT_GT(expect_leaves(polygons, leaves_at(0.5f)), 2000u);
}

}  // namespace

// The arc's clock 2p + phase is summed in extended precision; summed in
// floats it lands a float step of the sum off, which moves the leaf by less
// than a pixel's hundredth, so the bits are checked here.
TEST(KillselfLeafArc, ClockIsSummedUnrounded) {
    struct Case {
        const char* name;
        float p, phase, reach;
        float x, y;
    };
    const Case cases[] = {
        // 0.700000025...: the float sum rounds up to 0.700000048.
        {"along the arc", 0.3f, 0.1f, 100, 162.800003f, 99.6572342f},
        // 1.300000011... wraps to 0.3; the float sum 1.29999995 wraps short of it.
        {"past the wrap", 0.3f, 0.7f, 150, 87.8000031f, 226.391891f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TVector3 at = killself_leaf_arc(c.p, c.phase, c.reach);
        EXPECT_EQ((std::array<float, 3>{at.x, at.y, at.z}), (std::array<float, 3>{c.x, c.y, 195.2f}));
    }
}
