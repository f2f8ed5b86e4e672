// The batched leaf fields against the leaf-by-leaf reference over the sample
// data: the program's whole start-up on the offscreen driver, then for every
// scene and sub-scene with a leaf field, at music times spread over where it
// is shown, one presented frame in each form wherever the reference draws
// leaves, compared pixel by pixel and by the GL state each leaves; and no
// other scene or sub-scene draws leaves.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <ostream>
#include <string>
#include <typeinfo>
#include <vector>

#include "common/mediadata.h"
#include "frame_turns.h"
#include "runtime/globalscenes.h"
#include "scenes/scene_atom.h"
#include "scenes/scene_baken.h"
#include "scenes/scene_giorl.h"
#include "scenes/scene_killfall.h"
#include "scenes/scene_killme.h"
#include "scenes/scene_killself.h"
#include "scenes/scene_killthroat.h"
#include "scenes/scene_meat.h"
#include "scenes/scene_meatkilla.h"
#include "scenes/scene_meatrepeat.h"
#include "scenes/scene_smallfall.h"
#include "scenes/scene_sphere.h"
#include "scenes/scene_stair.h"
#include "support/gl_state.h"
#include "support/leaf_reference.h"
#include "support/show_offscreen.h"

namespace {

constexpr int width = show_width, height = show_height;
using Picture = std::vector<uint8_t>;

// Times of each scene compared (where the reference draws leaves).
constexpr int32_t times_per_scene = 16;

// The bounds, over every frame of the sweep. Measured on the sample data, at
// these times (162 frames) and at 100 a scene (1112 frames) alike: at worst
// 0.2425 % of the pixels off by more than 8 and a mean difference of 0.149 of
// a channel step, both in killme at 208288 ms. Its leaves all lie in one
// plane, each in its own grey, so where two overlap the last bit of depth
// picks the grey that shows, in either form; elsewhere the edges of the
// alpha-tested leaves move a pixel here and there.
constexpr double over_8_bound = 0.003;  // share of the pixels
constexpr double mean_bound = 0.25;     // per channel, in steps of 1/255

// The scene's type, for the messages and to tell the scenes apart.
std::string scene_name(const tve_genericscene& scene) { return typeid(scene).name(); }

template <class Scene>
std::string name_of() {
    return typeid(Scene).name();
}
template <class Container, class Scene>
std::string name_of() {
    return name_of<Container>() + "/" + name_of<Scene>();
}

// Every music time each scene that draws itself whole is shown at, and each
// sub-scene of a container, the latter under "container/sub-scene" (a
// sub-scene a container cuts to in two places gathers both).
std::map<std::string, std::vector<int32_t>> shown_times() {
    std::map<std::string, std::vector<int32_t>> out;
    for (const tve_genericscene* scene : scene_table) {
        if (!scene) continue;
        const TSubscenes* subs = scene->subscenes();
        for (int32_t t = scene->start_time; t < scene->end_time; ++t) {
            std::string name = scene_name(*scene);
            if (subs) name += "/" + scene_name(*(*subs)[static_cast<size_t>(container_cut_at(*scene, t)->index)]);
            out[name].push_back(t);
        }
    }
    return out;
}

// n of the times, spread evenly.
std::vector<int32_t> spread_over(const std::vector<int32_t>& shown, int32_t n) {
    std::vector<int32_t> picked;
    if (shown.empty()) return picked;
    for (int32_t i = 0; i < n; ++i) picked.push_back(shown[static_cast<size_t>(i) * shown.size() / n]);
    return picked;
}

// The share of the pixels where some channel differs by more than 8 (edges
// and rounding), and the largest mean absolute difference of a channel.
struct Difference {
    double over_8 = 0;
    double mean = 0;
};

Difference difference(const Picture& a, const Picture& b) {
    std::array<long, 3> sum{};
    long over_8 = 0;
    for (size_t px = 0; px < a.size(); px += 3) {
        int worst = 0;
        for (size_t c = 0; c < 3; ++c) {
            const int diff = std::abs(a[px + c] - b[px + c]);
            sum[c] += diff;
            worst = std::max(worst, diff);
        }
        over_8 += worst > 8;
    }
    constexpr double pixels = width * height;
    return {static_cast<double>(over_8) / pixels, static_cast<double>(*std::max_element(sum.begin(), sum.end())) / pixels};
}

// The show, started once per program.
class ShowStarted : public ::testing::Environment {
public:
    void SetUp() override { start_show_offscreen(TMVL_SAMPLE_DATA_DIR); }
    void TearDown() override {
        leaf_form_set(LeafForm::batched);
        demo_kill_window();
    }
};
[[maybe_unused]] const ::testing::Environment* const show = ::testing::AddGlobalTestEnvironment(new ShowStarted);

// A presented frame at t in the given form; the closing scene's late frames
// mark Escape, which would end the loop, so the mark is cleared.
void frame_in(LeafForm form, int32_t t) {
    leaf_form_set(form);
    show_frame_turn(t);
    key_states[VK_ESCAPE] = 0;
    leaf_form_set(LeafForm::batched);
}

// Whether the reference draws leaves at t (it draws the frame to find out).
bool draws_leaves(int32_t t) {
    const int64_t before = reference_leaves_drawn();
    frame_in(LeafForm::per_leaf, t);
    return reference_leaves_drawn() > before;
}

struct LeafScene {
    const char* label;
    std::string name;
};
void PrintTo(const LeafScene& scene, std::ostream* out) { *out << scene.label; }

const std::vector<LeafScene>& leaf_scenes() {
    static const std::vector<LeafScene> scenes = {
        {"sphere", name_of<tscene_sphere>()},
        {"smallfall", name_of<tscene_smallfall>()},
        {"giorl", name_of<tscene_giorl>()},
        {"baken", name_of<tscene_baken>()},
        {"atom", name_of<tscene_atom>()},
        {"meat_stair", name_of<tscene_meat, tscene_stair>()},
        {"meatrepeat_sphere", name_of<tscene_meatrepeat, tscene_sphere>()},
        {"meatkilla_killme", name_of<tscene_meatkilla, tscene_killme>()},
        {"meatkilla_killself", name_of<tscene_meatkilla, tscene_killself>()},
        {"meatkilla_killfall", name_of<tscene_meatkilla, tscene_killfall>()},
        {"meatkilla_killthroat", name_of<tscene_meatkilla, tscene_killthroat>()},
    };
    return scenes;
}

class LeafBatchFrames : public ::testing::TestWithParam<LeafScene> {};

TEST_P(LeafBatchFrames, BatchedFramesMatchTheLeafByLeafFramesAndLeaveTheSameState) {
    const std::vector<int32_t> times = spread_over(shown_times()[GetParam().name], times_per_scene);
    ASSERT_FALSE(times.empty()) << "not in the show";
    Difference worst;
    int32_t worst_over_8_at = 0, worst_mean_at = 0, compared = 0;
    for (int32_t t : times) {
        SCOPED_TRACE(testing::Message() << "t = " << t);
        // Both frames start from the state a frame at t leaves.
        if (!draws_leaves(t)) continue;
        frame_in(LeafForm::per_leaf, t);
        const Picture reference = presented_picture(GL_RGB);
        const GlState reference_state = gl_state();
        frame_in(LeafForm::batched, t);
        const Picture batched = presented_picture(GL_RGB);
        const GlState batched_state = gl_state();

        const Difference d = difference(reference, batched);
        EXPECT_LE(d.over_8, over_8_bound);
        EXPECT_LE(d.mean, mean_bound);
        EXPECT_EQ(gl_state_differences(reference_state, batched_state), "");
        ++compared;
        if (d.over_8 > worst.over_8) worst.over_8 = d.over_8, worst_over_8_at = t;
        if (d.mean > worst.mean) worst.mean = d.mean, worst_mean_at = t;
    }
    EXPECT_GE(compared, times_per_scene / 2) << "leaves at too few of the times";
    std::printf("%s: %d frames compared, the worst share of pixels off by more than 8 %.4f %% (t = %d), "
                "the worst mean difference %.4f (t = %d)\n",
                GetParam().label, compared, 100 * worst.over_8, worst_over_8_at, worst.mean, worst_mean_at);
}

INSTANTIATE_TEST_SUITE_P(EveryLeafScene, LeafBatchFrames, ::testing::ValuesIn(leaf_scenes()),
                         [](const ::testing::TestParamInfo<LeafScene>& info) { return std::string(info.param.label); });

// The list above is the whole of it: no other scene or sub-scene draws a leaf
// at a quarter, a half or three quarters of its times.
TEST(LeafScenes, NoOtherSceneDrawsLeaves) {
    for (const auto& [name, shown] : shown_times()) {
        bool listed = false;
        for (const LeafScene& s : leaf_scenes()) listed = listed || s.name == name;
        if (listed) continue;
        SCOPED_TRACE(name);
        const size_t n = shown.size();
        for (size_t k : {n / 4, n / 2, 3 * n / 4}) EXPECT_FALSE(draws_leaves(shown[k])) << "t = " << shown[k];
    }
}

}  // namespace
