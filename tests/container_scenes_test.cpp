// The container scenes: which sub-scene draws at a music time and with what
// sub-time, the brightness over the cut, the sub-scenes' load order and
// windows, and the real sub-scene classes each container makes.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <typeinfo>
#include <vector>

#include "common/mediadata.h"
#include "engine/tve_frame.h"
#include "engine/tve_globals.h"
#include "engine/tve_textures.h"
#include "scenes/globaldata.h"
#include "scenes/scene_container.h"
#include "scenes/scene_cup.h"
#include "scenes/scene_cuptwo.h"
#include "scenes/scene_grass.h"
#include "scenes/scene_intro.h"
#include "scenes/scene_killfall.h"
#include "scenes/scene_killme.h"
#include "scenes/scene_killself.h"
#include "scenes/scene_killthroat.h"
#include "scenes/scene_meat.h"
#include "scenes/scene_meatkilla.h"
#include "scenes/scene_meatmore.h"
#include "scenes/scene_meatrepeat.h"
#include "scenes/scene_sphere.h"
#include "scenes/scene_stair.h"
#include "scenes/scene_subbaken.h"
#include "scenes/scene_subself.h"
#include "scenes/scene_waterfilled.h"
#include "scenes/scene_waterover.h"
#include "scenes/scene_waterunder.h"
#include "support/gl_feedback.h"
#include "support/glow_probe.h"
#include "support/post_steps_probe.h"
#include "support/scene_fixture.h"
#include "support/solid_texture.h"
#include "support/test_support.h"

namespace {

// What the recording sub-scenes saw, in order: "draw 2 at 3125", "load 0".
std::vector<std::string> events;

class RecordingScene : public tve_genericscene {
public:
    explicit RecordingScene(int id) : id_(id) {}
    void draw(int32_t t) override {
        events.push_back("draw " + std::to_string(id_) + " at " + std::to_string(t));
        // As a real sub-scene: its own progress must be a valid one.
        progress_seen = scene_progress(*this, t);
    }
    void load() override { events.push_back("load " + std::to_string(id_)); }
    float progress_seen = -2;

private:
    int id_;
};

struct Container {
    const char* name;
    tve_genericscene* scene;
    TSubscenes* subscenes;
    std::function<TSubsceneCut(int32_t)> cut;
    int32_t start, end, segment;
};

tscene_meat meat;
tscene_meatmore meatmore;
tscene_meatrepeat meatrepeat;
tscene_meatkilla meatkilla;

std::vector<Container> containers() {
    return {
        {"meat", &meat, &meat_subscenes, [](int32_t t) { return meat.cut(t); }, 108672, 126784, 1132},
        {"meatmore", &meatmore, &meatmore_subscenes, [](int32_t t) { return meatmore.cut(t); }, 126784,
         144896, 1132},
        {"meatrepeat", &meatrepeat, &meatrepeat_subscenes, [](int32_t t) { return meatrepeat.cut(t); },
         144896, 163008, 566},
        {"meatkilla", &meatkilla, &meatkilla_subscenes, [](int32_t t) { return meatkilla.cut(t); }, 199232,
         235456, 1132},
    };
}

const Container& container(const std::string& name) {
    static const std::vector<Container> all = containers();
    for (const Container& c : all)
        if (name == c.name) return c;
    throw std::runtime_error("no container " + name);
}

// Recording sub-scenes with the windows a load gives, in place of each
// container's own while a test runs; a neutral letterbox and glow around them.
class ContainerDraw : public ::testing::Test {
protected:
    void SetUp() override {
        gl_test_context();
        make_frame_textures_once();
        texture_table_clear(texture_table);
        add_neutral_letterbox();
        glViewport(0, 0, 640, 480);
        events.clear();
        const std::vector<Container> all = containers();
        for (size_t k = 0; k < all.size(); ++k) {
            all[k].scene->start_time = all[k].start;
            all[k].scene->end_time = all[k].end;
            saved_.push_back(*all[k].subscenes);
            for (size_t i = 0; i < 4; ++i) (*all[k].subscenes)[i] = &recorders_[4 * k + i];
        }
        for (RecordingScene& r : recorders_) {
            r.start_time = 0;
            r.end_time = 100000;
        }
    }
    void TearDown() override {
        const std::vector<Container> all = containers();
        for (size_t k = 0; k < all.size(); ++k) *all[k].subscenes = saved_[k];
    }

    // The alpha of the brightness quad, the first polygon after the sub-scene's.
    static float drawn_brightness(const Container& c, int32_t t) {
        const auto polygons = feedback_polygons([&] { c.scene->draw(t); });
        if (polygons.empty()) throw std::runtime_error("nothing drawn");
        return polygons[0][0].a;
    }

    // Four per container, in the order of containers().
    std::vector<RecordingScene> recorders_{RecordingScene(0), RecordingScene(1), RecordingScene(2),
                                           RecordingScene(3), RecordingScene(0), RecordingScene(1),
                                           RecordingScene(2), RecordingScene(3), RecordingScene(0),
                                           RecordingScene(1), RecordingScene(2), RecordingScene(3),
                                           RecordingScene(0), RecordingScene(1), RecordingScene(2),
                                           RecordingScene(3)};
    std::vector<TSubscenes> saved_;
};

struct CutCase {
    const char* container;
    int32_t t;
    int index;
    int32_t subtime;
};

TEST_F(ContainerDraw, MusicTimeGivesSubSceneAndSubTime) {
    const CutCase cases[] = {
        {"meat", 108672, 0, 0},           // first millisecond: waterover from its start
        {"meat", 109803, 0, 24977},       // last millisecond of the first segment
        {"meat", 109804, 1, 0},           // the cut to the stair
        {"meat", 113200, 0, 25000},       // waterover again, its second quarter
        {"meat", 126783, 3, 99977},       // last millisecond: the intro's last piece
        {"meatmore", 126784 + 1132 * 6 + 566, 2, 25000 + 12500},
        {"meatkilla", 199232, 0, 0},
        {"meatkilla", 200364, 1, 0},      // killself from its start
        {"meatkilla", 235455, 3, 99988},  // killthroat's last eighth ends below 100000
        {"meatrepeat", 144896, 0, 0},
        {"meatrepeat", 145462, 1, 3125},  // the first sphere object
        {"meatrepeat", 145462 + 566, 2, 6250},
        {"meatrepeat", 163007, 3, 99994}, // the second sphere object, one continuous clock
        // p = 0.66535997 as a float: 100000 p is 66535.997 in extended precision,
        // while a single-precision product would round up to 66536.
        {"meatrepeat", 156947, 1, 66535},
    };
    for (const CutCase& k : cases) {
        SCOPED_TRACE(testing::Message() << k.container << " at t = " << k.t);
        const Container& c = container(k.container);
        events.clear();
        c.scene->draw(k.t);
        const std::vector<std::string> expected = {"draw " + std::to_string(k.index) + " at " +
                                                   std::to_string(k.subtime)};
        EXPECT_EQ(events, expected);
        auto* drawn = static_cast<RecordingScene*>((*c.subscenes)[k.index]);
        EXPECT_GE(drawn->progress_seen, 0.0f);
        EXPECT_LT(drawn->progress_seen, 1.0f);
        const TSubsceneCut cut = c.cut(k.t);
        EXPECT_EQ(cut.index, k.index) << "the cut the frame renderer reports";
        EXPECT_EQ(cut.subtime, k.subtime);
    }
}

// Each sub-scene's clock only rises over the window and stays below 100000;
// in the cutting containers every sub-scene plays its whole progress once.
TEST_F(ContainerDraw, EachSubSceneClockRisesThroughTheWindow) {
    for (const Container& c : containers()) {
        SCOPED_TRACE(c.name);
        int32_t last[4] = {-1, -1, -1, -1};
        for (int32_t t = c.start; t < c.end; t += 37) {
            const TSubsceneCut cut = c.cut(t);
            ASSERT_GE(cut.index, 0);
            ASSERT_LT(cut.index, 4);
            EXPECT_GT(cut.subtime, last[cut.index]) << "t = " << t;
            EXPECT_LT(cut.subtime, 100000);
            last[cut.index] = cut.subtime;
        }
        EXPECT_EQ(c.cut(c.end - 1).index, 3);
        const bool cutting = c.segment == 1132;
        for (int32_t i = 0; i < 4 && cutting; ++i) {
            EXPECT_GT(last[i], 95000) << "sub-scene " << i;
        }
    }
}

TEST_F(ContainerDraw, BrightnessIsFullAtEveryCut) {
    for (const Container& c : containers()) {
        SCOPED_TRACE(c.name);
        for (int32_t t = c.start; t < c.end; t += c.segment) EXPECT_EQ(drawn_brightness(c, t), 1.0f) << t;
    }
}

TEST_F(ContainerDraw, BrightnessIsLowestMidSegment) {
    struct Case {
        const char* container;
        int32_t into;  // ms after a cut
        float a;
    };
    const Case cases[] = {
        {"meat", 566, 0.4f},
        {"meat", 283, 1 - 0.6f * std::sqrt(0.5f)},
        {"meatmore", 566, 0.4f},
        {"meatrepeat", 283, 0.4f},
        {"meatkilla", 566, 0.55f},
        {"meatkilla", 283, 1 - 0.45f * std::sqrt(std::sqrt(0.5f))},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.container << " " << k.into << " ms after the fifth cut");
        const Container& c = container(k.container);
        EXPECT_NEAR(drawn_brightness(c, c.start + 5 * c.segment + k.into), k.a, 2e-6);
    }
}

// To the last bit, at times off the middle of a segment: 1 - 0.6 |sin(n pi p)|, or
// 1 - 0.45 sqrt(|sin(32 pi p)|), formed in extended precision and rounded once;
// worked out in double precision, where neither a wave nor a dip rounded to
// single precision first nor the other pulse's form gives the same float.
TEST_F(ContainerDraw, BrightnessIsRoundedOnceFromItsPulse) {
    struct Case {
        const char* container;
        int32_t t;
        float a;
    };
    const Case cases[] = {
        {"meat", 110397, 0.40168365836143494f},        // p = 0.09524073
        {"meatmore", 128509, 0.40168365836143494f},    // the same progress
        {"meatrepeat", 147465, 0.4044678211212158f},   // p = 0.14183967
        {"meatkilla", 214250, 0.6120089292526245f},    // p = 0.41458702
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.container << " at " << k.t);
        EXPECT_EQ(drawn_brightness(container(k.container), k.t), k.a);
    }
}

// Over whatever the sub-scene drew: the brightness quad, the letterbox and
// G(135, 0.5), in this order, in the middle of a segment (0.4 and, for the
// softer pulse, 1 - 0.45 = 0.55).
TEST_F(ContainerDraw, OverlaysFollowTheSubSceneInOrderAndEndAsTheGlowLeavesThem) {
    struct Case {
        const char* container;
        const char* brightness;
    };
    for (const Case& k : {Case{"meat", "black 0.400000"}, Case{"meatmore", "black 0.400000"},
                          Case{"meatrepeat", "black 0.400000"}, Case{"meatkilla", "black 0.550000"}}) {
        SCOPED_TRACE(k.container);
        const Container& c = container(k.container);
        const int32_t t = c.start + 5 * c.segment + c.segment / 2;
        EXPECT_EQ(probe_post_steps(feedback_polygons([&] { c.scene->draw(t); })),
                  std::string(k.brightness) +
                      ", bar, bar, vignette, grain, shrink, small, capture, glow 0.500000, glow 0.500000");

        // Drawn for real at a cut, at full brightness, over a white frame with a
        // black corner, since the recording sub-scenes draw nothing.
        glClearColor(1, 1, 1, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glEnable(GL_SCISSOR_TEST);
        glScissor(0, 0, 200, 200);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glDisable(GL_SCISSOR_TEST);
        glColor4f(0.3f, 0.2f, 0.1f, 0.9f);
        c.scene->draw(c.start + 5 * c.segment);
        GLfloat colour[4];
        glGetFloatv(GL_CURRENT_COLOR, colour);
        EXPECT_FLOAT_EQ(colour[3], 0.5f) << "the glow's mix alpha";
        EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST)) << "the letterbox switched it off";
        EXPECT_FALSE(glIsEnabled(GL_BLEND));
        EXPECT_EQ(last_glow_weight_mismatch(135), "");
    }
}

TEST(ContainerLoad, LoadsTheFourInIndexOrderThenGivesThemTheirWindows) {
    events.clear();
    RecordingScene a(0), b(1), c(2), d(3);
    b.start_time = 5;
    b.end_time = 7;
    container_load({&a, &b, &c, &d});
    const std::vector<std::string> expected = {"load 0", "load 1", "load 2", "load 3"};
    EXPECT_EQ(events, expected);
    for (const RecordingScene* s : {&a, &b, &c, &d}) {
        EXPECT_EQ(s->start_time, 0);
        EXPECT_EQ(s->end_time, 100000);
    }
}

// The real loads over the sample data: each container makes the sub-scene
// classes of its table, two distinct sphere objects among them.
TEST(ContainerLoad, ContainersMakeTheirSubSceneClasses) {
    ScopedChdir in(std::string(TMVL_SAMPLE_DATA_DIR) + "/..");
    gl_test_context();
    random_seed = 0x34873137;
    texture_table_clear(texture_table);
    globaldata_load();
    meat.load();
    meatmore.load();
    meatrepeat.load();
    meatkilla.load();

    struct Case {
        const TSubscenes* subscenes;
        int index;
        const std::type_info& type;
    };
    const Case cases[] = {
        {&meat_subscenes, 0, typeid(tscene_waterover)},
        {&meat_subscenes, 1, typeid(tscene_stair)},
        {&meat_subscenes, 2, typeid(tscene_cup)},
        {&meat_subscenes, 3, typeid(tscene_intro)},
        {&meatmore_subscenes, 0, typeid(tscene_grass)},
        {&meatmore_subscenes, 1, typeid(tscene_waterunder)},
        {&meatmore_subscenes, 2, typeid(tscene_waterfilled)},
        {&meatmore_subscenes, 3, typeid(tscene_cuptwo)},
        {&meatrepeat_subscenes, 0, typeid(tscene_subself)},
        {&meatrepeat_subscenes, 1, typeid(tscene_sphere)},
        {&meatrepeat_subscenes, 2, typeid(tscene_subbaken)},
        {&meatrepeat_subscenes, 3, typeid(tscene_sphere)},
        {&meatkilla_subscenes, 0, typeid(tscene_killme)},
        {&meatkilla_subscenes, 1, typeid(tscene_killself)},
        {&meatkilla_subscenes, 2, typeid(tscene_killfall)},
        {&meatkilla_subscenes, 3, typeid(tscene_killthroat)},
    };
    for (const Case& k : cases) {
        const tve_genericscene* s = (*k.subscenes)[k.index];
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(typeid(*s), k.type) << k.type.name() << " at " << k.index;
        EXPECT_EQ(s->start_time, 0);
        EXPECT_EQ(s->end_time, 100000);
    }
    EXPECT_NE(meatrepeat_subscenes[1], meatrepeat_subscenes[3]);
    globaldata_free();
}

}  // namespace
