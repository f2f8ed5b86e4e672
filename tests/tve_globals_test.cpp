// The random generator and the start values of the shared camera state.
#include "engine/tve_globals.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

// The seed that, after one generator step, becomes next.
uint32_t seed_before(uint32_t next) {
    const uint32_t a = 134775813u;
    uint32_t inverse = a;  // Newton's iteration for the inverse modulo 2^32
    for (int i = 0; i < 5; ++i) inverse *= 2u - a * inverse;
    return (next - 1u) * inverse;
}

// The smallest generator state whose draw below 1000000 is r.
uint32_t state_for_draw(uint32_t r) {
    return static_cast<uint32_t>((static_cast<uint64_t>(r) * 4294967296ull + 999999u) / 1000000u);
}

TEST(GlobalsRandom, SequenceFromTheStartUpSeed) {
    random_seed = 881275191;
    const double expected[] = {0.991154, 0.248533, 0.180231};
    for (double value : expected) EXPECT_EQ(globals_random(), value);
}

TEST(GlobalsRandom, EndsOfTheRange) {
    struct Case {
        uint32_t state;  // the seed after the step
        double value;
    };
    const Case cases[] = {
        {0u, 0.0},                 // draw 0 gives exactly 0
        {state_for_draw(1), 0.000001},
        {0xFFFFFFFFu, 0.999999},   // the largest draw stays below 1
    };
    for (const Case& c : cases) {
        random_seed = seed_before(c.state);
        const double value = globals_random();
        EXPECT_EQ(random_seed, c.state);
        EXPECT_EQ(value, c.value) << "state " << c.state;
        EXPECT_LT(value, 1.0);
    }
}

// For a few draws the quotient rounded from extended precision is one bit off
// the direct double quotient; the layouts depend on the extended one.
TEST(GlobalsRandom, QuotientIsRoundedFromExtendedPrecision) {
    std::vector<uint32_t> differing;
    for (uint32_t r = 0; r < 1000000; ++r)
        if (static_cast<double>(r / 1000000.0L) != r / 1000000.0) differing.push_back(r);
    ASSERT_EQ(differing.size(), 256u);
    for (uint32_t r : differing) {
        random_seed = seed_before(state_for_draw(r));
        const double value = globals_random();
        EXPECT_EQ(value, static_cast<double>(r / 1000000.0L)) << "draw " << r;
        EXPECT_NE(value, r / 1000000.0) << "draw " << r;
    }
}

TEST(GlobalsInit, DefaultCameraAndEmptyRecording) {
    global_camera_path.count = 7;
    global_camera.fov = 12;
    globals_init();
    const TCamera& c = global_camera;
    const float got[] = {c.fov, c.position.x, c.position.y, c.position.z, c.target.x,
                         c.target.y, c.target.z, c.up.x, c.up.y, c.up.z};
    const float want[] = {70, 0, 0, -10, 0, 0, 10, 0, 10, 0};
    for (int i = 0; i < 10; ++i) EXPECT_EQ(got[i], want[i]) << "field " << i;
    EXPECT_EQ(global_camera_path.count, 0);
}

}  // namespace
