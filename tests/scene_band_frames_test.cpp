// The 3D layers clipped to the letterbox band against the same frames drawn
// whole, over the sample data: the program's whole start-up on the offscreen
// driver, then every scene and sub-scene at a table of music times, one
// presented frame in each form, compared byte for byte and by the GL state
// each leaves.
#include <GL/gl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "frame_turns.h"
#include "platform/pf_sound.h"
#include "runtime/globalscenes.h"
#include "scenes/globaldata.h"
#include "scenes/scene_meat.h"
#include "scenes/scene_overlays.h"
#include "support/gl_state.h"
#include "support/show_offscreen.h"

namespace {

constexpr int width = show_width, height = show_height;
using Picture = std::vector<uint8_t>;

// With its alpha: the bars must be overwritten exactly.
Picture presented() { return presented_picture(GL_RGBA); }

struct Shot {
    std::string name;
    int32_t t;
};

// Early, middle and late in every top-level scene (the closing scene before
// it marks Escape), and two visits of every sub-scene of a container.
std::vector<Shot> shots() {
    std::vector<Shot> out;
    for (const tve_genericscene* scene : scene_table) {
        if (!scene) continue;
        const std::string name = typeid(*scene).name();
        const int32_t length = scene->end_time - scene->start_time;
        for (double p : {0.1, 0.45, 0.75})
            out.push_back({name, scene->start_time + static_cast<int32_t>(p * length)});
        if (!scene->subscenes()) continue;
        for (int32_t index = 0; index < 4; ++index) {
            std::vector<int32_t> shown;
            for (int32_t t = scene->start_time; t < scene->end_time; ++t)
                if (container_cut_at(*scene, t)->index == index) shown.push_back(t);
            for (size_t k : {shown.size() / 4, shown.size() * 3 / 4})
                out.push_back({name + " sub-scene " + std::to_string(index), shown.at(k)});
        }
    }
    return out;
}

class BandFrames : public ::testing::Test {
protected:
    static void SetUpTestSuite() { start_show_offscreen(TMVL_SAMPLE_DATA_DIR); }
    static void TearDownTestSuite() {
        band_clip_set(BandClip::band);
        demo_kill_window();
    }
};

TEST_F(BandFrames, ClippedFramesEqualTheWholeFramesByteForByteAndLeaveTheSameState) {
    for (const Shot& shot : shots()) {
        SCOPED_TRACE(shot.name + " at t = " + std::to_string(shot.t));
        // Both frames start from the state a whole frame at t leaves, and the
        // clipped one over what that frame left in the bars.
        band_clip_set(BandClip::full);
        show_frame_turn(shot.t);
        show_frame_turn(shot.t);
        const Picture whole = presented();
        const GlState whole_state = gl_state();
        band_clip_set(BandClip::band);
        show_frame_turn(shot.t);
        const Picture clipped = presented();
        const GlState clipped_state = gl_state();

        size_t differ = 0;
        for (size_t k = 0; k < whole.size(); ++k) differ += whole[k] != clipped[k];
        EXPECT_EQ(differ, 0u) << "bytes that differ";
        EXPECT_EQ(gl_state_differences(whole_state, clipped_state), "");
    }
    key_states[VK_ESCAPE] = 0;
}

// The clip must cut something, or the comparison above shows nothing: the
// stair clears to white and its meshes reach into the bars, which keep the
// clear's white in the band form only; the band itself is the same in both.
TEST_F(BandFrames, TheClipKeepsTheLayersOutOfTheBarsOnly) {
    const tve_genericscene* meat = nullptr;
    for (const tve_genericscene* scene : scene_table)
        if (scene && dynamic_cast<const tscene_meat*>(scene)) meat = scene;
    ASSERT_NE(meat, nullptr);
    int32_t t = meat->start_time;
    while (container_cut_at(*meat, t)->index != 1) ++t;
    const TSubsceneCut cut = *container_cut_at(*meat, t + 100);
    ASSERT_EQ(cut.index, 1);
    tve_genericscene& stair = *meat_subscenes[1];

    const auto drawn = [&](BandClip clip) {
        band_clip_set(clip);
        stair.draw(cut.subtime);
        Picture p(static_cast<size_t>(width) * height * 4);
        glFinish();
        glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, p.data());
        return p;
    };
    const Picture whole = drawn(BandClip::full);
    const Picture clipped = drawn(BandClip::band);
    band_clip_set(BandClip::band);

    size_t bar_bytes_not_white[2] = {0, 0}, band_differ = 0;
    for (int y = 0; y < height; ++y)
        for (size_t k = static_cast<size_t>(y) * width * 4; k < static_cast<size_t>(y + 1) * width * 4; ++k) {
            if (k % 4 == 3) continue;  // the clear's alpha is 0
            if (y < 60 || y >= 420) {
                bar_bytes_not_white[0] += whole[k] != 255;
                bar_bytes_not_white[1] += clipped[k] != 255;
            } else {
                band_differ += whole[k] != clipped[k];
            }
        }
    EXPECT_GT(bar_bytes_not_white[0], 1000u) << "the stair should reach into the bars when drawn whole";
    EXPECT_EQ(bar_bytes_not_white[1], 0u);
    EXPECT_EQ(band_differ, 0u);
}

}  // namespace
