// The batched leaf fields against the leaf-by-leaf form over the sample data:
// the program's whole start-up on the offscreen driver, then for every scene
// with a leaf field, at a table of music times, one presented frame in each
// form, compared pixel by pixel and by the GL state each leaves.
#include <GL/gl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "common/mediadata.h"
#include "platform/pf_sound.h"
#include "platform/pf_window.h"
#include "runtime/demo_main.h"
#include "runtime/globalscenes.h"
#include "scenes/globaldata.h"
#include "scenes/scene_atom.h"
#include "scenes/scene_baken.h"
#include "scenes/scene_giorl.h"
#include "scenes/scene_leafbatch.h"
#include "scenes/scene_meat.h"
#include "scenes/scene_meatkilla.h"
#include "scenes/scene_meatrepeat.h"
#include "scenes/scene_smallfall.h"
#include "scenes/scene_sphere.h"
#include "support/gl_state.h"
#include "support/show_offscreen.h"

namespace {

constexpr int width = show_width, height = show_height;
using Picture = std::vector<uint8_t>;

Picture presented() { return presented_picture(GL_RGB); }

template <class Scene>
const tve_genericscene& slot_of() {
    for (const tve_genericscene* s : scene_table)
        if (dynamic_cast<const Scene*>(s)) return *s;
    throw std::runtime_error("scene not in the table");
}

// Music times at the given progress values of a top-level scene.
std::vector<int32_t> at_progress(const tve_genericscene& scene, std::initializer_list<double> ps) {
    std::vector<int32_t> out;
    for (double p : ps) out.push_back(scene.start_time + static_cast<int32_t>(p * (scene.end_time - scene.start_time)));
    return out;
}

// The middle of the container's visits to sub-scene `index` numbered in `visits`.
std::vector<int32_t> visits_of(const tve_genericscene& container, const std::function<TSubsceneCut(int32_t)>& cut,
                               int32_t index, std::initializer_list<int> visits) {
    std::vector<std::pair<int32_t, int32_t>> runs;  // first and last time of each visit
    for (int32_t t = container.start_time; t < container.end_time; ++t) {
        if (cut(t).index != index) continue;
        if (runs.empty() || runs.back().second != t - 1) runs.push_back({t, t});
        runs.back().second = t;
    }
    std::vector<int32_t> out;
    for (int v : visits) {
        const auto& run = runs.at(static_cast<size_t>(v));
        out.push_back((run.first + run.second) / 2);
    }
    return out;
}

struct SceneTimes {
    std::string name;
    std::vector<int32_t> times;
    // Pixels in a thousand that may differ by more than 8.
    double over_8_per_mille = 1;
};

class LeafBatchFrames : public ::testing::Test {
protected:
    static void SetUpTestSuite() { start_show_offscreen(TMVL_SAMPLE_DATA_DIR); }
    static void TearDownTestSuite() {
        leaf_form_set(LeafForm::batched);
        demo_kill_window();
    }
};

std::vector<SceneTimes> leaf_scenes() {
    const auto& meat = dynamic_cast<const tscene_meat&>(slot_of<tscene_meat>());
    const auto& repeat = dynamic_cast<const tscene_meatrepeat&>(slot_of<tscene_meatrepeat>());
    const auto& killa = dynamic_cast<const tscene_meatkilla&>(slot_of<tscene_meatkilla>());
    const auto meat_cut = [&meat](int32_t t) { return meat.cut(t); };
    const auto repeat_cut = [&repeat](int32_t t) { return repeat.cut(t); };
    const auto killa_cut = [&killa](int32_t t) { return killa.cut(t); };
    return {
        {"sphere", at_progress(slot_of<tscene_sphere>(), {0.28, 0.53, 0.9})},
        {"smallfall", at_progress(slot_of<tscene_smallfall>(), {0.2, 0.45, 0.7})},
        {"giorl", at_progress(slot_of<tscene_giorl>(), {0.3, 0.6, 0.85})},
        {"baken", at_progress(slot_of<tscene_baken>(), {0.5, 0.7, 0.9})},
        {"atom", at_progress(slot_of<tscene_atom>(), {0.3, 0.5, 0.8})},
        {"stair", visits_of(meat, meat_cut, 1, {0, 2, 3})},
        {"sphere in its container", visits_of(repeat, repeat_cut, 1, {2, 6})},
        // Killme's leaves all lie in one plane, each in its own grey: where two
        // overlap, the last bit of depth picks the grey that shows, in either
        // form (489 such pixels at these times, where the camera is near them).
        {"killme", visits_of(killa, killa_cut, 0, {1, 6}), 2},
        {"killself", visits_of(killa, killa_cut, 1, {2, 7})},
        {"killfall", visits_of(killa, killa_cut, 2, {1, 6})},
        {"killthroat", visits_of(killa, killa_cut, 3, {2, 5})},
    };
}

// The mean absolute difference of each channel, and the pixels where some
// channel differs by more than 8 (alpha-test edges and rounding).
struct Difference {
    std::array<double, 3> mean{};
    int over_8 = 0;
};

Difference difference(const Picture& a, const Picture& b) {
    Difference d;
    std::array<long, 3> sum{};
    for (size_t px = 0; px < a.size(); px += 3) {
        int worst = 0;
        for (size_t c = 0; c < 3; ++c) {
            const int diff = std::abs(a[px + c] - b[px + c]);
            sum[c] += diff;
            worst = std::max(worst, diff);
        }
        d.over_8 += worst > 8;
    }
    for (size_t c = 0; c < 3; ++c) d.mean[c] = static_cast<double>(sum[c]) / (width * height);
    return d;
}

TEST_F(LeafBatchFrames, BatchedFramesMatchTheLeafByLeafFramesAndLeaveTheSameState) {
    for (const SceneTimes& scene : leaf_scenes()) {
        for (int32_t t : scene.times) {
            SCOPED_TRACE(scene.name + " at t = " + std::to_string(t));
            // Both frames start from the state a frame at t leaves.
            leaf_form_set(LeafForm::per_leaf);
            show_frame_turn(t);
            show_frame_turn(t);
            const Picture reference = presented();
            const GlState reference_state = gl_state();
            leaf_form_set(LeafForm::batched);
            show_frame_turn(t);
            const Picture batched = presented();
            const GlState batched_state = gl_state();

            const Difference d = difference(reference, batched);
            for (double m : d.mean) EXPECT_LT(m, 0.5);
            EXPECT_LE(d.over_8, scene.over_8_per_mille * width * height / 1000);
            EXPECT_EQ(gl_state_differences(reference_state, batched_state), "");
            std::printf("%-24s t=%6d mean difference %.4f %.4f %.4f, pixels over 8: %d\n", scene.name.c_str(), t,
                        d.mean[0], d.mean[1], d.mean[2], d.over_8);
        }
    }
}

}  // namespace
