// Band statistics, the one-colour search over a sweep and caption contrast.
#include "frame_scan.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <map>
#include <utility>

namespace {

// Every second pixel of every second row is plenty for shares of the band.
constexpr int step = 2;
constexpr int hue_bins = 72;  // of 5 degrees
constexpr int hue_window = 6;  // bins: one hue is 30 degrees wide
// A pixel has a hue when its channels spread by this share of the brightest;
// the vignette scales a pixel's channels together, which keeps that share.
constexpr float min_saturation = 0.12f;
constexpr int min_brightness = 12;
// The vignette darkens the band towards its edges; the flat colour is looked
// for where it leaves at least nine tenths of the picture.
constexpr int flat_x0 = 128, flat_x1 = 512, flat_y0 = 132, flat_y1 = 348;
// A pixel is of the flat colour when no channel is further than this from it.
constexpr int flat_distance = 24;

int hue_bin(int r, int g, int b) {
    const int hi = std::max({r, g, b}), lo = std::min({r, g, b});
    const float c = float(hi - lo);
    float h;
    if (hi == r)
        h = float(g - b) / c;
    else if (hi == g)
        h = float(b - r) / c + 2;
    else
        h = float(r - g) / c + 4;
    h *= 60;
    if (h < 0) h += 360;
    return std::min(hue_bins - 1, int(h / (360.0f / hue_bins)));
}

int luma8(const uint8_t* p) { return (299 * p[0] + 587 * p[1] + 114 * p[2] + 500) / 1000; }

int percentile(const std::array<int, 256>& histogram, int total, double q) {
    const int want = int(q * total);
    int seen = 0;
    for (int v = 0; v < 256; ++v) {
        seen += histogram[size_t(v)];
        if (seen > want) return v;
    }
    return 255;
}

double channel_to_linear(uint8_t c) {
    const double s = c / 255.0;
    return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
}

double quantile(std::vector<double> v, double q) {
    if (v.empty()) return 0;
    const size_t k = std::min(v.size() - 1, size_t(q * double(v.size())));
    std::nth_element(v.begin(), v.begin() + long(k), v.end());
    return v[k];
}

}  // namespace

BandStats band_stats(const FramePixels& frame, float kept) {
    const int tolerance = std::max(2, int(std::lround(flat_distance * kept)));
    const int brightness = std::max(2, int(std::lround(min_brightness * kept)));
    std::array<int, hue_bins> hues{};
    std::array<int, 256> luma{};
    int total = 0;
    for (int y = band_top; y < band_bottom; y += step)
        for (int x = 0; x < frame.width; x += step) {
            const uint8_t* p = &frame.rgb[(size_t(y) * frame.width + x) * 3];
            ++total;
            ++luma[size_t(luma8(p))];
            const int hi = std::max({p[0], p[1], p[2]}), lo = std::min({p[0], p[1], p[2]});
            if (hi >= brightness && float(hi - lo) >= min_saturation * float(hi))
                ++hues[size_t(hue_bin(p[0], p[1], p[2]))];
        }
    BandStats s;
    int best = 0;
    for (int b = 0; b < hue_bins; ++b) {
        int in_window = 0;
        for (int k = 0; k < hue_window; ++k) in_window += hues[size_t((b + k) % hue_bins)];
        best = std::max(best, in_window);
    }
    s.hue_share = float(best) / float(total);

    std::array<std::array<int, 256>, 3> channel{};
    int centre = 0;
    for (int y = flat_y0; y < flat_y1; y += step)
        for (int x = flat_x0; x < flat_x1; x += step, ++centre) {
            const uint8_t* p = &frame.rgb[(size_t(y) * frame.width + x) * 3];
            for (int c = 0; c < 3; ++c) ++channel[size_t(c)][p[c]];
        }
    int median[3];
    for (int c = 0; c < 3; ++c) median[c] = percentile(channel[size_t(c)], centre, 0.5);
    int near = 0, white = 0;
    for (int y = flat_y0; y < flat_y1; y += step)
        for (int x = flat_x0; x < flat_x1; x += step) {
            const uint8_t* p = &frame.rgb[(size_t(y) * frame.width + x) * 3];
            bool close = true;
            for (int c = 0; c < 3; ++c) close &= std::abs(int(p[c]) - median[c]) <= tolerance;
            near += close;
            white += std::min({p[0], p[1], p[2]}) >= 250;
        }
    s.flat_share = float(near) / float(centre);
    s.white_share = float(white) / float(centre);
    s.luma_low = float(percentile(luma, total, 0.05)) / 255;
    s.luma_high = float(percentile(luma, total, 0.95)) / 255;
    return s;
}

bool one_colour(const BandStats& s) { return s.hue_share > 0.9f || s.flat_share > 0.9f; }

bool varied(const BandStats& s) { return s.hue_share < 0.5f && s.flat_share < 0.5f; }

bool judged(const SweptFrame& f) {
    return f.kept >= deep_fade && !(f.fade == Fade::white && f.stats.white_share >= 0.5f);
}

std::vector<FrameFault> find_faults(std::vector<SweptFrame> frames) {
    std::map<std::pair<int32_t, int32_t>, std::vector<SweptFrame>> scenes;
    for (const SweptFrame& f : frames) scenes[{f.slot, f.sub}].push_back(f);
    std::vector<FrameFault> faults;
    for (auto& [key, list] : scenes) {
        std::stable_sort(list.begin(), list.end(), [](const SweptFrame& a, const SweptFrame& b) { return a.order < b.order; });
        // Runs of frames that are not clearly varied, holding at least one
        // one-colour frame, are faults beside a varied neighbour of the
        // same stretch; a designed fade breaks a run and counts as neither.
        auto judged_at = [&](size_t k) { return judged(list[k]); };
        auto follows = [&](size_t k) { return list[k].order - list[k - 1].order <= list[k].gap; };
        size_t i = 0;
        while (i < list.size()) {
            if (!judged_at(i) || varied(list[i].stats)) {
                ++i;
                continue;
            }
            size_t j = i;
            bool suspect = false;
            while (j < list.size() && judged_at(j) && !varied(list[j].stats) && (j == i || follows(j))) {
                suspect |= one_colour(list[j].stats);
                ++j;
            }
            const SweptFrame* beside = nullptr;
            if (i > 0 && follows(i) && judged_at(i - 1) && varied(list[i - 1].stats))
                beside = &list[i - 1];
            else if (j < list.size() && follows(j) && judged_at(j) && varied(list[j].stats))
                beside = &list[j];
            if (suspect && beside)
                for (size_t k = i; k < j; ++k)
                    if (one_colour(list[k].stats)) faults.push_back({list[k].t, beside->t});
            i = j;
        }
    }
    std::sort(faults.begin(), faults.end(), [](const FrameFault& a, const FrameFault& b) { return a.t < b.t; });
    return faults;
}

double relative_luminance(const uint8_t* rgb) {
    return 0.2126 * channel_to_linear(rgb[0]) + 0.7152 * channel_to_linear(rgb[1]) + 0.0722 * channel_to_linear(rgb[2]);
}

double caption_contrast(const FramePixels& with, const FramePixels& without, int row0, int row1) {
    // Changed by this much (in 8-bit luma) from the frame without it; the
    // film grain of two renders differs by far less.
    constexpr int lift = 40;
    struct Changed {
        int by;
        double luminance;
    };
    std::vector<Changed> changed;
    int x0 = with.width, x1 = -1, y0 = row1, y1 = row0 - 1, lighter = 0;
    for (int row = row0; row < row1; ++row)
        for (int x = 0; x < with.width; ++x) {
            const size_t at = (size_t(with.height - 1 - row) * with.width + x) * 3;
            const int by = luma8(&with.rgb[at]) - luma8(&without.rgb[at]);
            if (std::abs(by) < lift) continue;
            changed.push_back({std::abs(by), relative_luminance(&with.rgb[at])});
            lighter += by > 0 ? 1 : -1;
            x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, row), y1 = std::max(y1, row);
        }
    if (changed.empty()) return 0;
    std::sort(changed.begin(), changed.end(), [](const Changed& a, const Changed& b) { return a.by > b.by; });
    std::vector<double> core;
    for (size_t k = 0; k < (changed.size() + 1) / 2; ++k) core.push_back(changed[k].luminance);
    std::vector<double> behind;
    for (int row = std::max(0, y0 - 4); row <= std::min(with.height - 1, y1 + 4); ++row)
        for (int x = std::max(0, x0 - 4); x <= std::min(with.width - 1, x1 + 4); ++x)
            behind.push_back(relative_luminance(&without.rgb[(size_t(without.height - 1 - row) * without.width + x) * 3]));
    const double text = quantile(core, 0.5), back = quantile(behind, lighter > 0 ? 0.9 : 0.1);
    return (std::max(text, back) + 0.05) / (std::min(text, back) + 0.05);
}

std::string describe(const BandStats& s) {
    char text[96];
    std::snprintf(text, sizeof text, "hue=%.2f flat=%.2f luma=%.2f..%.2f", s.hue_share, s.flat_share, s.luma_low,
                  s.luma_high);
    return text;
}
