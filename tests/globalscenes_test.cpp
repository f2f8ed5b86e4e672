// The scene timeline: progress through a window, and which slot of the scene
// table draws at a given music time (the program links the sound library with
// a clock it sets).
#include "runtime/globalscenes.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <memory>
#include <typeindex>
#include <typeinfo>
#include <utility>
#include <vector>

#include "common/mediadata.h"
#include "common/tve_scenes.h"
#include "scenes/scene_atom.h"
#include "scenes/scene_baken.h"
#include "scenes/scene_giorl.h"
#include "scenes/scene_greet.h"
#include "scenes/scene_meat.h"
#include "scenes/scene_meatkilla.h"
#include "scenes/scene_meatmore.h"
#include "scenes/scene_meatrepeat.h"
#include "scenes/scene_outro.h"
#include "scenes/scene_season.h"
#include "scenes/scene_sign.h"
#include "scenes/scene_smallfall.h"
#include "scenes/scene_sphere.h"
#include "scenes/scene_title.h"
#include "snd_fixed_clock.h"

namespace {

tve_genericscene window(int32_t start, int32_t end) {
    tve_genericscene scene;
    scene.start_time = start;
    scene.end_time = end;
    return scene;
}

TEST(ScenesTest, ProgressThroughAWindow) {
    struct Case {
        int32_t start, end, t;
        float expected;
    };
    const float below_one = std::nextafter(1.0f, 0.0f);
    const Case cases[] = {
        {0, 0, 0, -1.0f},                     // a window never set, t = 0 included
        {0, 0, 5, -1.0f},
        {0, 100000, 0, 0.0f},                 // a sub-scene window set by a container
        {0, 100000, 100000, -1.0f},           // end is exclusive
        {0, 100000, -1, -1.0f},
        {100, 200, 150, 0.5f},
        {100, 200, 99, -1.0f},
        {-200, -100, -150, 0.5f},
        {18112, 36223, 18112, 0.0f},
        {0, 16777217, 16777216, below_one},   // single precision would give 1
        {INT32_MIN, INT32_MAX, 0, 0.5f},      // the widest window does not overflow
        // The quotient lies 5e-17 (relative) below the float midpoint 0x1.b02f63p-1:
        // a double quotient would round onto that midpoint and then up to ...64p-1.
        {0, 694864459, 586543103, 0x1.b02f62p-1f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "[" << c.start << ", " << c.end << ") at " << c.t);
        EXPECT_EQ(scene_progress(window(c.start, c.end), c.t), c.expected);
    }
}

TEST(ScenesTest, ProgressAtTheLastMillisecondIsBelowOne) {
    const float p = scene_progress(window(0, 18112), 18111);
    EXPECT_LT(p, 1.0f);
    EXPECT_GT(p, 0.9999f);
}

// A scene that records the slot and the time of every draw.
class RecordingScene : public tve_genericscene {
public:
    RecordingScene(int slot, std::vector<std::pair<int, int32_t>>& draws) : slot_(slot), draws_(draws) {}
    void draw(int32_t t) override { draws_.emplace_back(slot_, t); }

private:
    int slot_;
    std::vector<std::pair<int, int32_t>>& draws_;
};

// The real table, made once per process (its objects are never freed), with
// recording scenes of the same windows put in its place while a test runs.
class DispatchTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        static bool made = false;
        if (!made) globalscenes_init();
        made = true;
    }
    void SetUp() override {
        real_ = scene_table;
        for (int slot = 0; slot < 32; ++slot) {
            if (!real_[slot]) continue;
            auto recorder = std::make_unique<RecordingScene>(slot, draws_);
            recorder->start_time = real_[slot]->start_time;
            recorder->end_time = real_[slot]->end_time;
            scene_table[slot] = recorder.get();
            recorders_.push_back(std::move(recorder));
        }
    }
    void TearDown() override {
        scene_table = real_;
    }
    std::array<tve_genericscene*, 32> real_{};
    std::vector<std::pair<int, int32_t>> draws_;
    std::vector<std::unique_ptr<RecordingScene>> recorders_;
};

TEST_F(DispatchTest, OneSlotDrawsAtATimeByTheMusicClock) {
    struct Case {
        int32_t t;
        int slot;  // -1: no scene draws
    };
    const Case cases[] = {
        {INT32_MIN, -1}, {-1, -1},
        {0, 0}, {18111, 0},                      // title
        {18112, 1}, {36222, 1},                  // sphere, one millisecond short
        {36223, -1},                             // the gap
        {36224, 2}, {54335, 2},                  // smallfall
        {54336, 15}, {90559, 15},                // giorl, in slot 15
        {90560, 5}, {108671, 5},                 // season
        {108672, 6}, {126783, 6},                // meat
        {126784, 7}, {144895, 7},                // meatmore
        {144896, 8}, {163007, 8},                // meatrepeat
        {163008, 9}, {181119, 9},                // baken
        {181120, 10}, {199231, 10},              // sign
        {199232, 11}, {235455, 11},              // meatkilla
        {235456, 12}, {253567, 12},              // atom
        {253568, 13}, {289791, 13},              // greet
        {289792, 16}, {307903, 16},              // outro
        {307904, -1}, {400000, -1}, {INT32_MAX, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "t = " << c.t);
        draws_.clear();
        snd_fixed_clock_set(c.t);
        demo_draw_frame();
        EXPECT_EQ(music_time, c.t);
        if (c.slot < 0) {
            EXPECT_TRUE(draws_.empty());
        } else {
            ASSERT_EQ(draws_.size(), 1u);
            EXPECT_EQ(draws_[0], std::make_pair(c.slot, c.t));
        }
    }
}

// Slot order is the load order, which hands every scene its random draws, so
// each class must sit in its own slot; giorl plays fourth but loads last but one.
TEST_F(DispatchTest, EachSlotHoldsItsSceneClassAndWindow) {
    struct Slot {
        std::type_index type;
        int32_t start, end;
    };
    const std::pair<int, Slot> filled[] = {
        {0, {typeid(tscene_title), 0, 18112}},
        {1, {typeid(tscene_sphere), 18112, 36223}},
        {2, {typeid(tscene_smallfall), 36224, 54336}},
        {5, {typeid(tscene_season), 90560, 108672}},
        {6, {typeid(tscene_meat), 108672, 126784}},
        {7, {typeid(tscene_meatmore), 126784, 144896}},
        {8, {typeid(tscene_meatrepeat), 144896, 163008}},
        {9, {typeid(tscene_baken), 163008, 181120}},
        {10, {typeid(tscene_sign), 181120, 199232}},
        {11, {typeid(tscene_meatkilla), 199232, 235456}},
        {12, {typeid(tscene_atom), 235456, 253568}},
        {13, {typeid(tscene_greet), 253568, 289792}},
        {15, {typeid(tscene_giorl), 54336, 90560}},
        {16, {typeid(tscene_outro), 289792, 307904}},
    };
    std::array<const Slot*, 32> want{};
    for (const auto& f : filled) want[static_cast<size_t>(f.first)] = &f.second;
    for (int slot = 0; slot < 32; ++slot) {
        SCOPED_TRACE(testing::Message() << "slot " << slot);
        const tve_genericscene* scene = real_[static_cast<size_t>(slot)];
        const Slot* w = want[static_cast<size_t>(slot)];
        if (!w) {
            EXPECT_EQ(scene, nullptr);
            continue;
        }
        ASSERT_NE(scene, nullptr);
        EXPECT_EQ(std::type_index(typeid(*scene)), w->type) << typeid(*scene).name();
        EXPECT_EQ(scene->start_time, w->start);
        EXPECT_EQ(scene->end_time, w->end);
    }
}

TEST_F(DispatchTest, EmptySlotsAndUnsetWindowsStayEmpty) {
    for (int slot : {3, 4, 14, 17, 18, 31}) EXPECT_EQ(real_[slot], nullptr) << slot;
    // A scene whose window was never set is never drawn, at t = 0 included.
    RecordingScene unset(20, draws_);
    scene_table[20] = &unset;
    snd_fixed_clock_set(36223);
    demo_draw_frame();
    snd_fixed_clock_set(0);
    demo_draw_frame();
    EXPECT_EQ(draws_, (std::vector<std::pair<int, int32_t>>{{0, 0}}));
}

TEST_F(DispatchTest, OverlappingWindowsDrawInSlotOrderWithOneClockRead) {
    RecordingScene late(20, draws_);
    late.start_time = 0;
    late.end_time = 100000;
    scene_table[20] = &late;
    snd_fixed_clock_set(18112);
    demo_draw_frame();
    EXPECT_EQ(draws_, (std::vector<std::pair<int, int32_t>>{{1, 18112}, {20, 18112}}));
}

}  // namespace
