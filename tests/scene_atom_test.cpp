// The atom scene on the offscreen context: its load's tables and draw count,
// the trembling eye, the sprites against a model of their rise and orbit, the
// white fade and the state the frame leaves.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "engine/tve_frame.h"
#include "engine/tve_globals.h"
#include "engine/tve_textures.h"
#include "scenes/globaldata.h"
#include "scenes/scene_atom.h"
#include "support/gl_feedback.h"
#include "support/glow_probe.h"
#include "support/leaf_probe.h"
#include "support/scene_fixture.h"
#include "support/solid_texture.h"
#include "support/tagged_mesh.h"
#include "support/test_support.h"

namespace {

constexpr uint32_t seed = 0x34873137;
constexpr int32_t start = 235456;
constexpr int32_t end = 253568;
constexpr long double pi = 3.14159265358979323846264338327950288L;
constexpr float probe_size = 0.2f;  // 31 to 131 units after the sprite's scale, 3 to 14 pixels

long double frac(long double x) { return x - std::trunc(x); }

// Six cameras whose eye moves along x, far enough back to see every orbit.
const std::vector<TCamera> cameras = camera_walk({0, 200, 4000}, {0, 200, 0});

class AtomScene : public ::testing::Test {
protected:
    static tscene_atom scene;
    static uint32_t seed_after;

    static void SetUpTestSuite() {
        gl_test_context();
        make_frame_textures();
        install_probe_leaf(probe_size);
        seed_after = load_scene_in_temp_dir(scene, start, end, "atom.camera", cameras, seed);
    }

    // The lists live as long as the context in the show; a test program hands
    // them back so the leak check sees no memory left in the GL.
    static void TearDownTestSuite() {
        glDeleteLists(atom_meadow.meadow_grass_list, 1);
        glDeleteLists(atom_meadow.meadow_tree_list, 1);
        glDeleteLists(static_cast<GLuint>(mesh_leafsmall.displayList), 1);
    }

    void SetUp() override {
        texture_table_clear(texture_table);
        add_neutral_letterbox();
        texture_table_add(texture_table, "font", make_solid_texture(255, 255, 255, 255));
        texture_table_add(texture_table, "atom", make_solid_texture(255, 0, 0, 128));
        glViewport(0, 0, 640, 480);
        glColor4f(1, 1, 1, 0.75f);
    }
};

tscene_atom AtomScene::scene;
uint32_t AtomScene::seed_after = 0;

TEST_F(AtomScene, LoadFillsJitterAndSpritesSkipsTwentyFourThenBuildsTheMeadow) {
    EXPECT_EQ(seed_after, random_seed_after(seed, 40597));

    random_seed = random_seed_after(seed, 3000);
    for (size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        EXPECT_FLOAT_EQ(atom_sprite_phase[i], static_cast<float>(globals_random()));
        EXPECT_FLOAT_EQ(atom_sprite_offset[i].x, static_cast<float>((globals_random() - 0.5L) * 140));
        EXPECT_FLOAT_EQ(atom_sprite_offset[i].z, static_cast<float>((globals_random() - 0.5L) * 140));
    }
    // The 24 unused draws come before the meadow.
    random_seed = random_seed_after(seed, 3000 + 3501 * 3 + 24);
    EXPECT_FLOAT_EQ(atom_meadow.meadow_tufts[0][0], static_cast<float>((globals_random() - 0.5) * 800));

    for (size_t i = 0; i < atom_sprite_phase.size(); ++i) {
        ASSERT_GE(atom_sprite_phase[i], 0) << i;
        ASSERT_LT(atom_sprite_phase[i], 1) << i;
        for (float v : {atom_sprite_offset[i].x, atom_sprite_offset[i].z}) {
            ASSERT_GE(v, -70) << i;
            ASSERT_LT(v, 70) << i;
        }
        ASSERT_EQ(atom_sprite_offset[i].y, 0) << i;
    }
    EXPECT_EQ(atom_path.count, 6);
}

TEST_F(AtomScene, EyeTremblesByTheJitterEntryOfTheThousandth) {
    struct Case {
        int32_t t;
        size_t k;
    };
    // 9055 ms is just short of half way, the last millisecond is entry 999.
    for (const Case& c : {Case{start, 0}, Case{start + 9055, 499}, Case{start + 9056, 500}, Case{end - 1, 999}}) {
        SCOPED_TRACE(c.t);
        scene.draw(c.t);
        TCamera sampled{};
        camera_path_sample(sampled, atom_path, 0.88f * scene_progress(scene, c.t));
        const TVector3& j = atom_jitter[c.k];
        EXPECT_EQ(global_camera.position.x, sampled.position.x + j.x);
        EXPECT_EQ(global_camera.position.y, sampled.position.y + j.y);
        EXPECT_EQ(global_camera.position.z, sampled.position.z + j.z);
        EXPECT_EQ(global_camera.target.x, sampled.target.x);
        EXPECT_EQ(global_camera.up.y, sampled.up.y);
    }
}

// The tremble is a fresh draw per axis and entry, moved to a sixth either way
// of the path: over the thousand entries of the suite's load each axis stays
// within it, comes near both ends and averages near zero, and neighbours
// differ. From the seed whose next three draws are 0, 0 and 31379 per million
// (seed' = 134775813 seed + 1 and a draw of seed' 10^6 / 2^32, worked out from
// 0x26b05733 by hand), the first entry moves the eye by (-1/6, -1/6,
// (0.031379 - 0.5) / 3).
TEST_F(AtomScene, EyeTremblesByFreshDrawsOfUpToASixthAlongEachAxis) {
    for (int axis = 0; axis < 3; ++axis) {
        SCOPED_TRACE(axis);
        const auto along = [axis](const TVector3& j) { return axis == 0 ? j.x : axis == 1 ? j.y : j.z; };
        double low = 1, high = -1, sum = 0;
        for (size_t k = 0; k < atom_jitter.size(); ++k) {
            const float v = along(atom_jitter[k]);
            ASSERT_GE(v, -1.0f / 6) << k;
            ASSERT_LT(v, 1.0f / 6) << k;
            if (k > 0) {
                ASSERT_NE(v, along(atom_jitter[k - 1])) << k;
            }
            low = std::min(low, static_cast<double>(v));
            high = std::max(high, static_cast<double>(v));
            sum += v;
        }
        EXPECT_LT(low, -0.16);
        EXPECT_GT(high, 0.16);
        EXPECT_NEAR(sum / 1000, 0, 0.02);
    }

    // The suite's tables and meadow are put back afterwards.
    const auto jitter_saved = atom_jitter;
    const auto phase_saved = atom_sprite_phase;
    const auto offset_saved = atom_sprite_offset;
    const TMeadow meadow_saved = atom_meadow;
    tscene_atom other;
    load_scene_in_temp_dir(other, start, end, "atom.camera", cameras, 0x26b05733u);
    other.draw(start);
    TCamera sampled{};
    camera_path_sample(sampled, atom_path, 0);
    EXPECT_EQ(global_camera.position.x, sampled.position.x + -0.166666672f);
    EXPECT_EQ(global_camera.position.y, sampled.position.y + -0.166666672f);
    EXPECT_EQ(global_camera.position.z, sampled.position.z + -0.156206995f);
    glDeleteLists(atom_meadow.meadow_grass_list, 1);
    glDeleteLists(atom_meadow.meadow_tree_list, 1);
    atom_jitter = jitter_saved;
    atom_sprite_phase = phase_saved;
    atom_sprite_offset = offset_saved;
    atom_meadow = meadow_saved;
}

// Sprite i at progress p: its frame's turn, rise or orbit in it, its offset,
// its spin and its stretch to sprite size. True when it orbits.
bool model_sprite(float p, int32_t i, ProbeExpect& e) {
    const size_t n = static_cast<size_t>(i);
    const float rest = 1 - p;
    const float s = static_cast<float>(frac(p / 30.0L + atom_sprite_phase[n]));
    e.leaf = ProbeMatrix{};
    e.leaf.rotate(static_cast<float>(i * 360.0L / 3500), 0, 1, 0);
    const bool orbit = s > rest;
    if (!orbit) {
        e.leaf.translate(0, static_cast<float>(300 * frac(8.0L * s / rest)), 0);
    } else {
        const long double u = (s - static_cast<long double>(rest)) / (1 - static_cast<long double>(rest));
        const float theta = static_cast<float>((1 - u) * 2 * pi);
        e.leaf.translate(0, static_cast<float>(300 + std::cos(static_cast<long double>(theta)) * 0.15L * 370),
                         static_cast<float>(-(600.0L * p + 370) * std::sin(static_cast<long double>(theta))));
    }
    e.leaf.translate(atom_sprite_offset[n].x, 0, atom_sprite_offset[n].z);
    probe_spin(e.leaf, i, i, 3500, p, atom_sprite_phase[n], 160, 4500);
    e.leaf.scale(155, 655, 155);
    e.colour = {1, 1, 1, 0.75f};  // none of its own: the previous frame's glow colour
    return orbit;
}

TEST_F(AtomScene, SpritesRiseAtTheStartAndAlmostAllOrbitNearTheEnd) {
    struct Case {
        int32_t t;
        int min_orbits, max_orbits;
    };
    for (const Case& c : {Case{start, 0, 0}, Case{start + 9056, 1000, 2500}, Case{end - 1, 3450, 3501}}) {
        const float p = scene_progress(scene, c.t);
        std::vector<ProbeExpect> want(3501);
        int orbits = 0;
        for (int32_t i = 0; i < 3501; ++i) orbits += model_sprite(p, i, want[static_cast<size_t>(i)]);
        EXPECT_GE(orbits, c.min_orbits);
        EXPECT_LE(orbits, c.max_orbits);
        SCOPED_TRACE(testing::Message() << "p = " << p);
        const auto polygons = feedback_polygons([&] { scene.draw(c.t); });
        camera_apply(global_camera);
        EXPECT_EQ(expect_probe_leaves(polygons, want, probe_size), want.size());
    }
}

// Two even sprites on one line of sight from a close eye, the nearer drawn
// first, over the black clear, and a patch of the wide sky dome between the
// eye and the nearer one. Half way the fade keeps the whole frame, so the
// capture the glow takes holds it after the halving dimming: where the
// sprites overlap the farther is blended over the nearer (no depth written,
// source alpha over one minus it), and the sky in front hides the sprite
// through the depth test. Close up, the eye's tremble moves every corner.
// A third sprite stands where one float step matters (phases found by
// search): half way its s is exactly L, the foot of its climb; at 249095 ms
// the phase 0.221862108 puts the sum, formed in extended precision, one float
// past L, the start of its orbit 355 up, where a sum formed in floats would
// round back onto L; at 244514 ms it is a hair short of the top of its
// seventh climb, 300 up, where 8 s / L divided in floats would round to 7.
TEST_F(AtomScene, SpritesBlendOverEachOtherAndHideBehindTheSky) {
    const TCameraPath path_saved = atom_path;
    const auto phase_saved = atom_sprite_phase;
    const auto offset_saved = atom_sprite_offset;
    const TGeoxData sphere_saved = mesh_sphere;
    const int32_t t = start + 9056;  // p = 0.5
    const float p = scene_progress(scene, t);
    float edge = 0.4833f;  // the phase whose s is L
    while (static_cast<float>(frac(p / 30.0L + edge)) < 0.5f) edge = std::nextafter(edge, 1.0f);
    ASSERT_EQ(static_cast<float>(frac(p / 30.0L + edge)), 1 - p);
    struct Edge {
        int32_t t;
        float phase;
        size_t in_view;
    };
    // At 249095 ms sprite 0 has climbed out of the top.
    const Edge edges[] = {{t, edge, 3}, {249095, 0.221862108f, 2}, {244514, 0.420733005f, 3}};
    // Phase 0 half way: every sprite rises to 80 at its offset, and sprites 0
    // and 2 spin all but alike. The eye looks up, so they stay clear of the caption.
    const TVector3 eye{0, 80, 400};
    atom_path = TCameraPath{};
    atom_path.count = 6;
    for (size_t k = 1; k <= 6; ++k) atom_path.cameras[k] = {60, eye, {0, 180, 0}, {0, 1, 0}};
    atom_sprite_phase.fill(0);
    atom_sprite_offset.fill({0, 0, 200000});  // beyond the far plane
    atom_sprite_offset[0] = {0, 0, 100};      // 300 from the eye
    atom_sprite_offset[2] = {0, 0, -200};     // 600 from the eye, half the size on screen
    atom_sprite_offset[4] = {-60, 0, -600};   // 1000 from the eye, in view on both sides of the edge
    // Where a point of a sprite's probe lies in the world.
    const auto world = [&](int32_t sprite, double x, double y) {
        ProbeExpect e;
        model_sprite(p, sprite, e);
        return e.leaf.apply(x * probe_size, y * probe_size, 0);
    };
    struct Case {
        const char* where;
        int32_t sprite;
        double x, y;
        std::array<double, 3> want;
    };
    const double a = 128 / 255.0 * 0.75;  // texture alpha times the glow's colour alpha
    const Case cases[] = {
        {"nearer alone", 0, 0.55, 0.2, {255 * a / 2, 0, 0}},
        {"farther over the nearer", 2, 0.2, 0.3, {255 * (a + (1 - a) * a) / 2, 0, 0}},
        {"sky in front of the nearer", 0, 0.1, 0.75, {127.5, 127.5, 127.5}},
    };
    // The sky patch, 150 from the eye on the line to the last case's point,
    // given before the dome's scale of 150.
    const auto hidden = world(0, 0.1, 0.75);
    const double d = std::sqrt((hidden[0] - eye.x) * (hidden[0] - eye.x) + (hidden[1] - eye.y) * (hidden[1] - eye.y) +
                               (hidden[2] - eye.z) * (hidden[2] - eye.z));
    const auto sky = [&](double dx, double dy) {
        return TVector3{static_cast<float>((eye.x + (hidden[0] - eye.x) * 150 / d + dx) / 150),
                        static_cast<float>((eye.y + (hidden[1] - eye.y) * 150 / d + dy) / 150),
                        static_cast<float>((eye.z + (hidden[2] - eye.z) * 150 / d) / 150)};
    };
    mesh_sphere = tagged_triangle(43, sky(-4, -4), sky(8, -4), sky(-4, 8));

    for (const Edge& e : edges) {
        SCOPED_TRACE(e.t);
        atom_sprite_phase[4] = e.phase;
        const float pe = scene_progress(scene, e.t);
        const auto polygons = feedback_polygons([&] { scene.draw(e.t); });
        camera_apply(global_camera);
        std::vector<ProbeExpect> want(3501);
        for (int32_t i = 0; i < 3501; ++i) model_sprite(pe, i, want[static_cast<size_t>(i)]);
        EXPECT_EQ(expect_probe_leaves(polygons, want, probe_size), e.in_view);
    }
    const float s4 = static_cast<float>(frac(scene_progress(scene, 249095) / 30.0L + 0.221862108f));
    EXPECT_EQ(s4, std::nextafter(1 - scene_progress(scene, 249095), 1.0f));
    atom_sprite_phase[4] = edge;

    scene.draw(t);
    std::vector<uint8_t> capture(1024 * 512 * 3);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glBindTexture(GL_TEXTURE_2D, frame_capture_texture);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGB, GL_UNSIGNED_BYTE, capture.data());
    camera_apply(global_camera);
    for (const Case& c : cases) {
        const auto w = world(c.sprite, c.x, c.y);
        const ProjectedPoint s = project_point(w[0], w[1], w[2]);
        const size_t k = (static_cast<size_t>(std::lround(s.y)) * 1024 + static_cast<size_t>(std::lround(s.x))) * 3;
        for (size_t ch = 0; ch < 3; ++ch)
            EXPECT_NEAR(capture[k + ch], c.want[ch], 2) << c.where << " at (" << s.x << ", " << s.y << "), channel " << ch;
    }

    atom_path = path_saved;
    atom_sprite_phase = phase_saved;
    atom_sprite_offset = offset_saved;
    mesh_sphere = sphere_saved;
}

struct Box {
    float x0 = 640, x1 = 0, y0 = 480, y1 = 0;
};
Box bounds(const FeedbackPolygon& poly) {
    Box b;
    for (const FeedbackVertex& v : poly) {
        b.x0 = std::min(b.x0, v.x), b.x1 = std::max(b.x1, v.x);
        b.y0 = std::min(b.y0, v.y), b.y1 = std::max(b.y1, v.y);
    }
    return b;
}
bool full_screen(const Box& b) { return b.x0 == 0 && b.x1 == 640 && b.y0 == 0 && b.y1 == 480; }

TEST_F(AtomScene, WhiteCaptionConstantDimmingAndFadeFromAndToWhite) {
    struct Case {
        int32_t t;
        float whiteout;
    };
    for (const Case& c : {Case{start, 0}, Case{start + 9056, 1}, Case{start + 13584, 0.8408964f}}) {
        SCOPED_TRACE(c.t);
        const auto polygons = feedback_polygons([&] { scene.draw(c.t); });
        float dim = -1, white = -1;
        Box caption;
        for (const FeedbackPolygon& poly : polygons) {
            const Box b = bounds(poly);
            const FeedbackVertex& v = poly[0];
            const bool black = v.r == 0 && v.g == 0 && v.b == 0;
            const bool bright = v.r == 1 && v.g == 1 && v.b == 1;
            if (full_screen(b) && black && dim < 0) dim = v.a;
            if (full_screen(b) && bright && dim >= 0 && white < 0) white = v.a;
            // "collapse me": glyphs 50 high around window row 320.
            if (bright && v.a == 1 && std::fabs(b.y1 - b.y0 - 50) < 0.01f &&
                std::fabs((b.y0 + b.y1) / 2 - 320) < 0.01f) {
                caption.x0 = std::min(caption.x0, b.x0);
                caption.x1 = std::max(caption.x1, b.x1);
            }
        }
        EXPECT_FLOAT_EQ(dim, 0.5f);
        EXPECT_NEAR(white, c.whiteout, 1e-6);
        // Eleven glyphs 40 apart around x 320.
        EXPECT_NEAR(caption.x0, 95, 0.01);
        EXPECT_NEAR(caption.x1, 545, 0.01);
    }
}

TEST_F(AtomScene, FirstFrameIsWhiteBetweenTheBarsAndLeavesItsStateReset) {
    glDepthMask(GL_FALSE);
    scene.draw(start);
    const Rgb centre = read_pixel(320, 300);
    EXPECT_GE(centre.r, 250);
    EXPECT_GE(centre.b, 250);
    const Rgb bar = read_pixel(320, 10);
    EXPECT_LE(bar.r, 5);

    GLboolean depth_writes = GL_FALSE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depth_writes);
    EXPECT_TRUE(depth_writes);
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    EXPECT_FALSE(glIsEnabled(GL_FOG));
    EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
    GLfloat fog_end = 0;
    glGetFloatv(GL_FOG_END, &fog_end);
    EXPECT_EQ(fog_end, 1000);
    std::array<GLfloat, 4> colour{};
    glGetFloatv(GL_CURRENT_COLOR, colour.data());
    EXPECT_EQ(colour, (std::array<GLfloat, 4>{1, 1, 1, 0.75f}));
    // The bar's edge in the block tells one blur weight from the next.
    EXPECT_EQ(last_glow_weight_mismatch(135), "");
}

}  // namespace

// The orbit's angle is stored as a float before its cosine and sine are
// taken; one float step of the angle moves a point of the orbit by a few
// hundredths of a pixel at most, so the bits are checked here.
TEST(AtomSpritePath, OrbitTurnsOnTheAngleRoundedToAFloat) {
    struct Case {
        const char* name;
        float p, s;
        TVector3 at;
    };
    const Case cases[] = {
        {"climbing: 8 s / L = 5 1/3", 0.25f, 0.5f, {0, 100, 0}},
        // Half way round the angle is the float nearest pi, a little short of
        // it, so the sine leaves the sprite 6e-5 off the axis, not 3e-17.
        {"half way round", 0.5f, 0.75f, {0, 244.5f, 5.85732632e-05f}},
        {"a quarter turn left", 0.75f, 0.875f, {0, 327.75f, -710.140869f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TVector3 at = atom_sprite_path(c.p, 1 - c.p, c.s);
        EXPECT_EQ((std::array<float, 3>{at.x, at.y, at.z}), (std::array<float, 3>{c.at.x, c.at.y, c.at.z}));
    }
}
