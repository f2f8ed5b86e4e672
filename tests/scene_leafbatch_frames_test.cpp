// The batched leaf fields against the leaf-by-leaf reference over the sample
// data: the program's whole start-up on the offscreen driver, then for every
// scene and every sub-scene of a container, at music times spread over where
// it is shown, one presented frame in each form wherever the reference draws
// leaves, compared pixel by pixel and by the GL state each leaves.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <set>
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

// Times of each scene and sub-scene compared (where the reference draws leaves).
constexpr int32_t times_per_scene = 16;

// The bounds, over every frame of the sweep. Measured on the sample data, at
// these times (178 frames) and at 100 a scene (1112 frames) alike: at worst
// 0.2425 % of the pixels off by more than 8 and a mean difference of 0.149 of
// a channel step, both in killme at 208288 ms. Its leaves all lie in one
// plane, each in its own grey, so where two overlap the last bit of depth
// picks the grey that shows, in either form; elsewhere the edges of the
// alpha-tested leaves move a pixel here and there.
constexpr double over_8_bound = 0.003;  // share of the pixels
constexpr double mean_bound = 0.25;     // per channel, in steps of 1/255

// The scene's type, for the messages and to tell which scenes were compared.
std::string scene_name(const tve_genericscene& scene) { return typeid(scene).name(); }

template <class Scene>
std::string name_of() {
    return typeid(Scene).name();
}
template <class Container, class Scene>
std::string name_of() {
    return name_of<Container>() + "/" + name_of<Scene>();
}

struct SceneTimes {
    std::string name;
    std::vector<int32_t> times;
};

// n of the times, spread evenly.
std::vector<int32_t> spread_over(const std::vector<int32_t>& shown, int32_t n) {
    std::vector<int32_t> picked;
    if (shown.empty()) return picked;
    for (int32_t i = 0; i < n; ++i) picked.push_back(shown[static_cast<size_t>(i) * shown.size() / n]);
    return picked;
}

// Every scene that draws itself whole, and every sub-scene of a container
// under the name "container/sub-scene".
std::vector<SceneTimes> every_scene() {
    std::vector<SceneTimes> out;
    for (const tve_genericscene* scene : scene_table) {
        if (!scene) continue;
        std::vector<int32_t> window;
        for (int32_t t = scene->start_time; t < scene->end_time; ++t) window.push_back(t);
        const TSubscenes* subs = scene->subscenes();
        if (!subs) {
            out.push_back({scene_name(*scene), spread_over(window, times_per_scene)});
            continue;
        }
        for (int32_t index = 0; index < 4; ++index) {
            std::vector<int32_t> shown;
            for (int32_t t : window)
                if (container_cut_at(*scene, t)->index == index) shown.push_back(t);
            const tve_genericscene& sub = *(*subs)[static_cast<size_t>(index)];
            out.push_back({scene_name(*scene) + "/" + scene_name(sub), spread_over(shown, times_per_scene)});
        }
    }
    return out;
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

class LeafBatchFrames : public ::testing::Test {
protected:
    static void SetUpTestSuite() { start_show_offscreen(TMVL_SAMPLE_DATA_DIR); }
    static void TearDownTestSuite() {
        leaf_form_set(LeafForm::batched);
        demo_kill_window();
    }
};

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

// A scene that draws no leaf at a quarter, a half and three quarters of its
// times has no leaf field.
bool has_leaves(const SceneTimes& scene) {
    const size_t n = scene.times.size();
    return n > 0 && (draws_leaves(scene.times[n / 4]) || draws_leaves(scene.times[n / 2]) ||
                     draws_leaves(scene.times[3 * n / 4]));
}

TEST_F(LeafBatchFrames, BatchedFramesMatchTheLeafByLeafFramesAndLeaveTheSameState) {
    Difference worst;
    std::string worst_over_8_at, worst_mean_at;
    std::set<std::string> compared;
    int frames = 0;
    for (const SceneTimes& scene : every_scene()) {
        if (!has_leaves(scene)) continue;
        for (int32_t t : scene.times) {
            const std::string at = scene.name + " at t = " + std::to_string(t);
            SCOPED_TRACE(at);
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
            compared.insert(scene.name);
            ++frames;
            if (d.over_8 > worst.over_8) worst.over_8 = d.over_8, worst_over_8_at = at;
            if (d.mean > worst.mean) worst.mean = d.mean, worst_mean_at = at;
        }
    }
    std::printf("worst share of pixels off by more than 8: %.4f %% (%s)\n", 100 * worst.over_8,
                worst_over_8_at.c_str());
    std::printf("worst mean difference of a channel: %.4f (%s)\n", worst.mean, worst_mean_at.c_str());
    // Every scene and sub-scene with a leaf field came into the sweep.
    const std::string leafy[] = {
        name_of<tscene_sphere>(),
        name_of<tscene_smallfall>(),
        name_of<tscene_giorl>(),
        name_of<tscene_baken>(),
        name_of<tscene_atom>(),
        name_of<tscene_meat, tscene_stair>(),
        name_of<tscene_meatrepeat, tscene_sphere>(),
        name_of<tscene_meatkilla, tscene_killme>(),
        name_of<tscene_meatkilla, tscene_killself>(),
        name_of<tscene_meatkilla, tscene_killfall>(),
        name_of<tscene_meatkilla, tscene_killthroat>(),
    };
    for (const std::string& name : leafy) EXPECT_EQ(compared.count(name), 1u) << name;
    std::string all;
    for (const std::string& name : compared) all += name + " ";
    std::printf("compared %d frames of %s\n", frames, all.c_str());
}

}  // namespace
