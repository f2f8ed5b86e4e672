// The frame check's judgement on frames made in memory: when a picture band
// counts as one colour or as varied, which one-colour frames are faults
// beside their neighbours and which are designed fades, and the contrast of a
// caption against what lies behind it.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "frame_scan.h"

namespace {

struct Rgb8 {
    uint8_t r, g, b;
};

// A frame with black letterbox bars and the picture painted row by row
// (rows top-down) and column by column.
FramePixels painted(const std::function<Rgb8(int x, int row)>& paint) {
    FramePixels f;
    f.rgb.assign(size_t(f.width) * f.height * 3, 0);
    for (int row = band_top; row < band_bottom; ++row)
        for (int x = 0; x < f.width; ++x) {
            const Rgb8 c = paint(x, row);
            uint8_t* p = &f.rgb[(size_t(f.height - 1 - row) * f.width + x) * 3];
            p[0] = c.r, p[1] = c.g, p[2] = c.b;
        }
    return f;
}

// Darker towards the band's edges, as the vignette leaves a picture.
float vignette(int x, int row) {
    const float u = (x - 320) / 320.0f, v = (row - 240) / 180.0f;
    return 1 - 0.7f * std::min(1.0f, (u * u + v * v) / 2);
}

Rgb8 scaled(Rgb8 c, float k) { return {uint8_t(c.r * k), uint8_t(c.g * k), uint8_t(c.b * k)}; }

// The inside of a trunk: one brown, a little grain, darkened at the edges.
FramePixels trunk() {
    return painted([](int x, int row) { return scaled({96, 66, 40}, vignette(x, row) * (0.95f + 0.05f * ((x * 7 + row * 13) % 5) / 4)); });
}

// Sky above, grass below, a grey tower and a red wall: a yard or meadow view.
FramePixels view() {
    return painted([](int x, int row) -> Rgb8 {
        Rgb8 c = row < 200 ? Rgb8{110, 150, 220} : row < 260 ? Rgb8{190, 80, 60} : Rgb8{70, 140, 50};
        if (x > 400 && x < 480) c = {150, 150, 150};
        return scaled(c, vignette(x, row));
    });
}

// The view darkened to a share k, as a fade to black leaves it.
FramePixels view_faded(float k) {
    FramePixels f = view();
    for (uint8_t& c : f.rgb) c = uint8_t(c * k);
    return f;
}

// Fine stripes of three greys: no hue, no flat colour.
FramePixels grey_stripes() {
    return painted([](int x, int) {
        const uint8_t g = x % 12 < 4 ? 200 : x % 12 < 8 ? 120 : 40;
        return Rgb8{g, g, g};
    });
}

}  // namespace

TEST(FrameCheck, BandIsOneColourOrVaried) {
    struct Case {
        const char* what;
        std::function<FramePixels()> frame;
        float kept;
        bool one_colour, varied;
    };
    const Case cases[] = {
        {"inside a trunk, through the vignette", trunk, 1, true, false},
        {"a view of sky, wall, tower and grass", view, 1, false, true},
        {"grey stripes: no hue, no one flat colour", grey_stripes, 1, false, true},
        {"the view at an eighth, judged as an eighth", [] { return view_faded(0.125f); }, 0.125f, false, true},
        {"the view at an eighth, judged as if whole", [] { return view_faded(0.125f); }, 1, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const BandStats s = band_stats(c.frame(), c.kept);
        EXPECT_EQ(one_colour(s), c.one_colour) << describe(s);
        EXPECT_EQ(varied(s), c.varied) << describe(s);
    }
}

TEST(FrameCheck, LetterboxBarsAreNotPartOfTheBand) {
    FramePixels f = trunk();
    // Bright, varied bars above and below the band change nothing.
    for (int row = 0; row < 480; ++row) {
        if (row >= band_top && row < band_bottom) continue;
        for (int x = 0; x < 640; ++x) {
            uint8_t* p = &f.rgb[(size_t(479 - row) * 640 + x) * 3];
            p[0] = uint8_t(x), p[1] = uint8_t(255 - x), p[2] = uint8_t(row);
        }
    }
    EXPECT_TRUE(one_colour(band_stats(f)));
}

namespace {

const BandStats one{0.98f, 0.97f, 0.1f, 0.3f, 0};
const BandStats middle{0.8f, 0.7f, 0.1f, 0.6f, 0};
const BandStats open{0.3f, 0.2f, 0.05f, 0.9f, 0};
const BandStats burnt{0.0f, 1.0f, 0.5f, 1.0f, 0.9f};

// Frames of one scene (slot 5) every 50 ms from t0, or of a sub-scene.
std::vector<SweptFrame> run(const std::vector<BandStats>& stats, int32_t t0 = 1000, int32_t sub = -1, int32_t step = 50) {
    std::vector<SweptFrame> frames;
    for (size_t i = 0; i < stats.size(); ++i) {
        SweptFrame f;
        f.t = t0 + int32_t(i) * 50, f.slot = 5, f.sub = sub, f.order = t0 + int32_t(i) * step, f.gap = step;
        f.stats = stats[i];
        frames.push_back(f);
    }
    return frames;
}

std::vector<int32_t> fault_times(const std::vector<FrameFault>& faults) {
    std::vector<int32_t> t;
    for (const FrameFault& f : faults) t.push_back(f.t);
    return t;
}

}  // namespace

TEST(FrameCheck, OneColourFramesAreFaultsBesideVariedOnes) {
    struct Case {
        const char* what;
        std::vector<BandStats> stats;
        std::vector<int32_t> faults;
    };
    const Case cases[] = {
        {"a frame inside a trunk between open views", {open, open, one, open}, {1100}},
        {"a gradual approach, then out", {open, middle, one, one, middle, open}, {1100, 1150}},
        {"into it at the end of the scene", {open, open, middle, one}, {1150}},
        {"one colour all through: the scene's own look", {one, one, one, one}, {}},
        {"hovering near the limit, never clearly varied", {middle, one, middle, one, middle}, {}},
        {"only middling frames", {open, middle, middle, open}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(fault_times(find_faults(run(c.stats))), c.faults);
    }
    const std::vector<FrameFault> f = find_faults(run({open, one, open}));
    ASSERT_EQ(f.size(), 1u);
    EXPECT_EQ(f[0].beside_t, 1000) << "the varied frame it stands out from";
}

TEST(FrameCheck, DesignedFadesAreNotJudged) {
    std::vector<SweptFrame> to_black = run({open, one, one, open});
    to_black[1].fade = to_black[2].fade = Fade::black;
    to_black[1].kept = 0.1f, to_black[2].kept = 0.05f;
    EXPECT_TRUE(find_faults(to_black).empty());

    // Below the deep fade a frame neither counts as one colour nor as the
    // varied frame beside one.
    std::vector<SweptFrame> beside_fade = run({one, open, one});
    beside_fade[1].fade = Fade::black, beside_fade[1].kept = 0.1f;
    EXPECT_TRUE(find_faults(beside_fade).empty());

    std::vector<SweptFrame> to_white = run({open, burnt, open});
    to_white[1].fade = Fade::white, to_white[1].kept = 0.4f;
    EXPECT_TRUE(find_faults(to_white).empty());
    to_white[1].fade = Fade::none;  // the same frame where no fade is designed
    EXPECT_EQ(fault_times(find_faults(to_white)), (std::vector<int32_t>{1050}));
}

TEST(FrameCheck, NeighboursAreFramesOfOneSceneCloseInItsClock) {
    // A sub-scene whose visits follow on in sub-time is one stretch...
    std::vector<SweptFrame> visits = run({open, open}, 1000, 2, 1100);
    std::vector<SweptFrame> next = run({one, open}, 5000, 2, 1100);
    for (SweptFrame& f : next) f.order = visits.back().order + 1100 * (1 + int32_t(&f - &next[0]));
    visits.insert(visits.end(), next.begin(), next.end());
    EXPECT_EQ(fault_times(find_faults(visits)), (std::vector<int32_t>{5000}));

    // ...a jump in its clock between visits breaks it.
    std::vector<SweptFrame> apart = run({open, open}, 1000, 2, 276);
    std::vector<SweptFrame> later = run({one, one}, 5000, 2, 276);
    for (SweptFrame& f : later) f.order += 9375;
    apart.insert(apart.end(), later.begin(), later.end());
    EXPECT_TRUE(find_faults(apart).empty());

    // Frames of another sub-scene at neighbouring music times are no neighbours.
    std::vector<SweptFrame> mixed = run({open, open}, 1000, 1);
    std::vector<SweptFrame> other = run({one, one}, 1100, 2);
    mixed.insert(mixed.end(), other.begin(), other.end());
    EXPECT_TRUE(find_faults(mixed).empty());
}

TEST(FrameCheck, RelativeLuminanceOfSrgb) {
    struct Case {
        uint8_t grey;
        double luminance;
    };
    for (const Case& c : {Case{0, 0}, Case{255, 1}, Case{128, 0.2158}, Case{10, 0.003035}}) {
        const uint8_t rgb[3] = {c.grey, c.grey, c.grey};
        EXPECT_NEAR(relative_luminance(rgb), c.luminance, 1e-4) << int(c.grey);
    }
    const uint8_t green[3] = {0, 255, 0};
    EXPECT_NEAR(relative_luminance(green), 0.7152, 1e-4);
}

namespace {

// A caption of `ink` on rows 230 to 250 over a background of grey `back`,
// with and without the caption; the box also holds a brighter patch.
struct CaptionPair {
    FramePixels with, without;
};
CaptionPair caption_pair(uint8_t ink, uint8_t back, uint8_t patch) {
    auto background = [=](int x, int row) -> Rgb8 {
        const uint8_t g = (x > 100 && x < 130 && row > 228 && row < 252) ? patch : back;
        return {g, g, g};
    };
    CaptionPair c;
    c.without = painted(background);
    c.with = painted([=](int x, int row) -> Rgb8 {
        if (row >= 230 && row < 250 && x >= 200 && x < 440 && x % 12 < 6) return {ink, ink, ink};
        return background(x, row);
    });
    return c;
}

double ratio(uint8_t a, uint8_t b) {
    const uint8_t pa[3] = {a, a, a}, pb[3] = {b, b, b};
    const double la = relative_luminance(pa), lb = relative_luminance(pb);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

}  // namespace

TEST(FrameCheck, CaptionContrastAgainstTheWorstOfWhatLiesBehind) {
    // White on dark grey: the brighter patch outside the caption's box does not count.
    CaptionPair white = caption_pair(255, 40, 200);
    EXPECT_NEAR(caption_contrast(white.with, white.without, 218, 272), ratio(255, 40), 0.01);

    // Inside the box, the brightest tenth of the background is what the caption meets.
    CaptionPair crowded = caption_pair(255, 40, 40);
    for (int row = 230; row < 250; ++row)
        for (int x = 200; x < 440; ++x)
            if (x % 12 >= 6 && x % 24 < 18)
                for (FramePixels* f : {&crowded.with, &crowded.without})
                    for (int k = 0; k < 3; ++k) f->rgb[(size_t(479 - row) * 640 + x) * 3 + size_t(k)] = 160;
    EXPECT_NEAR(caption_contrast(crowded.with, crowded.without, 218, 272), ratio(255, 160), 0.01);

    // A black caption on light grey, against the darkest tenth behind it.
    CaptionPair black = caption_pair(0, 200, 200);
    EXPECT_NEAR(caption_contrast(black.with, black.without, 218, 272), ratio(200, 0), 0.01);

    // Rows without the caption, or a caption too faint to tell from the grain.
    EXPECT_EQ(caption_contrast(white.with, white.without, 100, 200), 0);
    CaptionPair faint = caption_pair(60, 40, 40);
    EXPECT_EQ(caption_contrast(faint.with, faint.without, 218, 272), 0);
}
