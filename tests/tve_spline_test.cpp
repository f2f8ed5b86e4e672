// The Hermite segment that every path sample is made of.
#include "engine/tve_spline.h"

#include <gtest/gtest.h>

namespace {

TEST(SplineHermite, EndsAndTangents) {
    struct Case {
        float p0, p1, p2, t, want;
    };
    const Case cases[] = {
        {0.1f, 7.3f, -2.9f, 0.0f, 0.1f},   // exactly p0
        {0.1f, 7.3f, -2.9f, 1.0f, 7.3f},   // exactly p1
        // 0.5*p0 + 0.125*(p1 - p0) + 0.5*p1 - 0.125*(p2 - p1): the start tangent
        // is p1 - p0, not half of p2 - p0 as a Catmull-Rom segment would take.
        {0, 1, 3, 0.5f, 0.375f},
        {2, 2, 2, 0.37f, 2},
        {0, 1, 2, 0.25f, 0.25f},            // evenly spaced keys give a straight flight
        {0, 1, 2, -0.5f, -0.5f},            // and so does the backwards extension
        {0, 1, 1, 2.0f, -2.0f},            // past the end: h10 = 2, h01 = -4
        // The exact sum rounded once; float terms would give -61.2702026.
        {6.5f, -54.953125f, 26.640625f, 215.0f / 256, -61.2701988f},
        // Worked out in exact arithmetic with every step rounded to extended
        // precision: t^2 or t^3 rounded to float, or the last two terms summed
        // in float, give other last bits.
        {0x1.cb4a26p+2f, -0x1.adcba4p+4f, -0x1.6199d2p+6f, 0x1.03ce9ep-1f, -0x1.a6ed66p+2f},
        {-0x1.e313c2p+3f, 0x1.057b5p+6f, -0x1.2cf55cp+6f, 0x1.c93182p-3f, 0x1.6d9a36p+3f},
        // The two halves of the sum rounded to double first give -0x1.30afacp+5.
        {0x1.82dc4p+1f, -0x1.f6664p+4f, 0x1.c000e8p+5f, 0x1.570546p-1f, -0x1.30afaep+5f},
        // Terms that nearly cancel: added in the order h00, h01, h10, h11 the
        // extended sum rounds to 0x1.c2e91ep-22.
        {0x1.6f5142p+6f, 0x1.bd157cp+5f, 0x1.e8e74ep+8f, 0x1.433358p-1f, 0x1.c2e92p-22f},
        // Here h01 rounded to double on its way gives 0x1.c3ac4ap-25.
        {-0x1.21fceep+6f, -0x1.15edeap+6f, -0x1.621dacp+9f, 0x1.b2894ap-1f, 0x1.c3ac48p-25f},
    };
    for (const Case& c : cases)
        EXPECT_EQ(spline_hermite(c.p0, c.p1, c.p2, c.t), c.want) << c.p0 << " " << c.p1 << " " << c.p2 << " " << c.t;
}

}  // namespace
