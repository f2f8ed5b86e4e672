// Reads the captions of a frame back from GL feedback. Every glyph quad of the
// text drawing spans exactly one cell of the 16x16 glyph grid, and that cell
// names its character; consecutive glyphs of one colour, size and row are one
// line. So a test sees each caption's text, centre, glyph size, advance and
// colour as the GL received them, whatever texture the font lookup found.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "support/gl_feedback.h"

struct ProbedCaption {
    std::string text;
    float x = 0, y = 0;  // centre of the line in screen pixels, y from the top
    float w = 0, h = 0;  // of every glyph quad
    float advance = 0;   // between neighbouring glyph centres; 0 for a single glyph
    float r = 0, g = 0, b = 0, a = 0;
};

inline std::ostream& operator<<(std::ostream& out, const ProbedCaption& c) {
    return out << '"' << c.text << "\" at (" << c.x << ", " << c.y << ") " << c.w << "x" << c.h
               << " advance " << c.advance << " colour (" << c.r << ", " << c.g << ", " << c.b << ", "
               << c.a << ")";
}

// Place, size and advance within `place` pixels, colour within `colour`.
inline void expect_caption(const ProbedCaption& got, const ProbedCaption& want, double place, double colour) {
    SCOPED_TRACE(testing::Message() << "got " << got);
    EXPECT_EQ(got.text, want.text);
    EXPECT_NEAR(got.x, want.x, place);
    EXPECT_NEAR(got.y, want.y, place);
    EXPECT_NEAR(got.w, want.w, place);
    EXPECT_NEAR(got.h, want.h, place);
    EXPECT_NEAR(got.advance, want.advance, place);
    EXPECT_NEAR(got.r, want.r, colour);
    EXPECT_NEAR(got.g, want.g, colour);
    EXPECT_NEAR(got.b, want.b, colour);
    EXPECT_NEAR(got.a, want.a, colour);
}

namespace caption_probe_detail {

struct Glyph {
    int code;
    float x0, x1, y0, y1;  // window box, origin bottom-left
    float r, g, b, a;
};

// A polygon whose texture coordinates span one grid cell, with the cell's
// top-left texel at the box's top-left corner, as the text drawing lays it.
inline bool glyph_of(const FeedbackPolygon& p, Glyph& out) {
    if (p.size() < 3) return false;
    float s0 = 1e9f, s1 = -1e9f, t0 = 1e9f, t1 = -1e9f;
    float x0 = 1e9f, x1 = -1e9f, y0 = 1e9f, y1 = -1e9f;
    for (const FeedbackVertex& v : p) {
        s0 = std::min(s0, v.s), s1 = std::max(s1, v.s), t0 = std::min(t0, v.t), t1 = std::max(t1, v.t);
        x0 = std::min(x0, v.x), x1 = std::max(x1, v.x), y0 = std::min(y0, v.y), y1 = std::max(y1, v.y);
    }
    const float cell = 1.0f / 16;
    const float col = s0 * 16, row = t0 * 16;
    if (std::fabs(s1 - s0 - cell) > 1e-6f || std::fabs(t1 - t0 - cell) > 1e-6f) return false;
    if (std::fabs(col - std::round(col)) > 1e-4f || std::fabs(row - std::round(row)) > 1e-4f) return false;
    for (const FeedbackVertex& v : p) {
        const bool left = std::fabs(v.x - x0) < 1e-3f, right = std::fabs(v.x - x1) < 1e-3f;
        const bool top = std::fabs(v.y - y1) < 1e-3f, bottom = std::fabs(v.y - y0) < 1e-3f;
        if (!(left || right) || !(top || bottom)) return false;
        if (std::fabs(v.s - (left ? s0 : s1)) > 1e-6f || std::fabs(v.t - (top ? t0 : t1)) > 1e-6f) return false;
    }
    out = {static_cast<int>(std::lround(row)) * 16 + static_cast<int>(std::lround(col)), x0, x1, y0, y1,
           p[0].r, p[0].g, p[0].b, p[0].a};
    return true;
}

inline bool same_box(const Glyph& a, const Glyph& b) {
    return a.code == b.code && std::fabs(a.x0 - b.x0) < 1e-3f && std::fabs(a.x1 - b.x1) < 1e-3f &&
           std::fabs(a.y0 - b.y0) < 1e-3f && std::fabs(a.y1 - b.y1) < 1e-3f;
}

inline bool same_line(const Glyph& a, const Glyph& b) {
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a && std::fabs(a.y0 - b.y0) < 1e-3f &&
           std::fabs(a.y1 - b.y1) < 1e-3f && std::fabs((a.x1 - a.x0) - (b.x1 - b.x0)) < 1e-3f;
}

}  // namespace caption_probe_detail

// The captions among the polygons, in drawing order. A quad that comes back as
// two triangles counts once. Lines of a single empty text draw nothing and so
// do not appear.
inline std::vector<ProbedCaption> probe_captions(const std::vector<FeedbackPolygon>& polygons,
                                                 int screen_height = 480) {
    using namespace caption_probe_detail;
    std::vector<std::vector<Glyph>> lines;
    for (const FeedbackPolygon& p : polygons) {
        Glyph g{};
        if (!glyph_of(p, g)) continue;
        if (!lines.empty() && same_box(lines.back().back(), g)) continue;  // the quad's other half
        if (lines.empty() || !same_line(lines.back().back(), g)) lines.emplace_back();
        lines.back().push_back(g);
    }
    std::vector<ProbedCaption> out;
    for (const std::vector<Glyph>& line : lines) {
        ProbedCaption c;
        for (const Glyph& g : line) c.text += static_cast<char>(g.code);
        const Glyph& first = line.front();
        const Glyph& last = line.back();
        const float first_x = (first.x0 + first.x1) / 2, last_x = (last.x0 + last.x1) / 2;
        c.x = (first_x + last_x) / 2;
        c.y = static_cast<float>(screen_height) - (first.y0 + first.y1) / 2;
        c.w = first.x1 - first.x0;
        c.h = first.y1 - first.y0;
        c.advance = line.size() > 1 ? (last_x - first_x) / static_cast<float>(line.size() - 1) : 0;
        c.r = first.r, c.g = first.g, c.b = first.b, c.a = first.a;
        out.push_back(c);
    }
    return out;
}
