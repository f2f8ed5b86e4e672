// Names the 2D steps at the end of a frame from its feedback polygons, in
// drawing order: caption lines, the brightness and white-out quads, the
// letterbox's bars, vignette and grain, and the quads of a glow pass (the
// shrinking scratch quads, the captured frame, the blended glow and, when
// the pass has its additive step, the glow once more). Each step shows the
// alpha of its colour where that carries a value of the scene:
//   "black 0.65" brightness, "white 0.917" white-out, "glow 0.75" the glow's
//   mix. 3D layers and other polygons are left out.
#pragma once

#include <cmath>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "support/caption_probe.h"
#include "support/gl_feedback.h"

namespace post_steps_detail {

struct Box {
    float x0, x1, y0, y1, s0, s1, t0, t1;
};

inline Box box_of(const FeedbackPolygon& p) {
    Box b{1e9f, -1e9f, 1e9f, -1e9f, 1e9f, -1e9f, 1e9f, -1e9f};
    for (const FeedbackVertex& v : p) {
        b.x0 = std::fmin(b.x0, v.x), b.x1 = std::fmax(b.x1, v.x);
        b.y0 = std::fmin(b.y0, v.y), b.y1 = std::fmax(b.y1, v.y);
        b.s0 = std::fmin(b.s0, v.s), b.s1 = std::fmax(b.s1, v.s);
        b.t0 = std::fmin(b.t0, v.t), b.t1 = std::fmax(b.t1, v.t);
    }
    return b;
}

inline bool near(float a, float b) { return std::fabs(a - b) < 1e-3f; }

// Window coordinates, origin bottom-left: screen row 60 is window row 420.
inline bool spans(const Box& b, float x0, float x1, float y0, float y1) {
    return near(b.x0, x0) && near(b.x1, x1) && near(b.y0, y0) && near(b.y1, y1);
}

inline bool texture_span(const Box& b, float s, float t) { return near(b.s1 - b.s0, s) && near(b.t1 - b.t0, t); }

inline std::string with_alpha(const char* name, float a) {
    char text[48];
    std::snprintf(text, sizeof text, "%s %.6f", name, static_cast<double>(a));
    return text;
}

// The step a polygon belongs to, or "" for anything else.
inline std::string step_of(const FeedbackPolygon& p) {
    caption_probe_detail::Glyph glyph{};
    if (caption_probe_detail::glyph_of(p, glyph)) return "caption";
    const Box b = box_of(p);
    const FeedbackVertex& v = p[0];
    const bool plain = texture_span(b, 0, 0);
    if (spans(b, 0, 640, 0, 480)) {
        if (plain && v.r == 0 && v.g == 0 && v.b == 0) return with_alpha("black", v.a);
        if (plain && v.r == 1 && v.g == 1 && v.b == 1) return with_alpha("white", v.a);
        if (texture_span(b, 0.625f, 0.9375f)) return "capture";
        if (texture_span(b, 1, 1)) return with_alpha("glow", v.a);
        return "";
    }
    if (spans(b, 0, 256, 224, 480) && texture_span(b, 0.625f, 0.9375f)) return "shrink";
    // The captured frame drawn back over the corner the shrinking steps used.
    if (spans(b, 0, 256, 224, 480) && texture_span(b, 0.25f, 0.5f)) return "capture";
    if (spans(b, 0, 128, 352, 480) && texture_span(b, 1, 1)) return "small";
    if ((spans(b, 0, 640, 420, 480) || spans(b, 0, 640, 0, 60)) && plain && v.r == 0 && v.a == 1) return "bar";
    if (spans(b, 0, 640, 60, 420) && texture_span(b, 1, 1)) return "vignette";
    if (spans(b, 0, 640, 60, 420) && texture_span(b, 0.2f, 0.2f)) return "grain";
    return "";
}

// The two triangles a quad may come back as: together they hold its four corners.
inline bool halves_of_one_quad(const FeedbackPolygon& a, const FeedbackPolygon& b) {
    if (a.size() != 3 || b.size() != 3) return false;
    std::vector<std::pair<float, float>> corners;
    for (const FeedbackPolygon* p : {&a, &b})
        for (const FeedbackVertex& v : *p) {
            bool seen = false;
            for (const auto& c : corners) seen = seen || (near(c.first, v.x) && near(c.second, v.y));
            if (!seen) corners.emplace_back(v.x, v.y);
        }
    return corners.size() == 4;
}

}  // namespace post_steps_detail

// The steps, one per quad (a quad that comes back as two triangles counts
// once) and one per caption line, joined by ", ".
inline std::string probe_post_steps(const std::vector<FeedbackPolygon>& polygons) {
    using namespace post_steps_detail;
    std::string out, last;
    const FeedbackPolygon* last_polygon = nullptr;
    bool last_was_second_half = false;
    for (const FeedbackPolygon& p : polygons) {
        const std::string step = step_of(p);
        if (step.empty()) {
            last.clear();
            last_polygon = nullptr;
            continue;
        }
        const bool caption = step == "caption";
        const Box b = box_of(p);
        // A caption is one step however many glyphs it has; a quad's second triangle is no new step.
        bool same = false;
        if (last_polygon && step == last) {
            const Box l = box_of(*last_polygon);
            if (caption)
                same = near(b.y0, l.y0) && near(b.y1, l.y1);
            else
                same = !last_was_second_half && halves_of_one_quad(*last_polygon, p) && near(b.x0, l.x0) &&
                       near(b.x1, l.x1) && near(b.y0, l.y0) && near(b.y1, l.y1);
        }
        if (!same) out += (out.empty() ? "" : ", ") + step;
        last_was_second_half = same && !caption;
        last = step;
        last_polygon = &p;
    }
    return out;
}
