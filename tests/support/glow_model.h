// The glow pass worked out apart from the GL: the two shrinking steps as the
// quads draw them with linear filtering, and the four recursive blur passes.
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

constexpr int glow_size = 128;
using GlowBlock = std::vector<uint8_t>;  // 128 rows of 128 RGB pixels, row 0 the lowest window row

// The filter as four one-dimensional recursive smears over planes of pixels,
// each line run from its start edge to the far edge.
inline GlowBlock glow_model_blur(const GlowBlock& in, int weight) {
    constexpr int n = glow_size;
    std::vector<int> p(in.begin(), in.end());
    auto at = [&p](int row, int x, int c) -> int& { return p[(row * n + x) * 3 + c]; };
    auto smear = [weight](auto get) {
        for (int i = 1; i < n; ++i) get(i) = (get(i - 1) * weight + get(i) * (256 - weight)) / 256;
    };
    for (int x = 0; x < n; ++x)
        for (int c = 0; c < 3; ++c) smear([&](int i) -> int& { return at(i, x, c); });
    for (int x = 0; x < n; ++x)
        for (int c = 0; c < 3; ++c) smear([&](int i) -> int& { return at(n - 1 - i, x, c); });
    for (int r = 0; r < n; ++r)
        for (int c = 0; c < 3; ++c) smear([&](int i) -> int& { return at(r, i, c); });
    for (int r = 0; r < n; ++r)
        for (int c = 0; c < 3; ++c) smear([&](int i) -> int& { return at(r, n - 1 - i, c); });
    return GlowBlock(p.begin(), p.end());
}

// The 640x480 frame shrunk twice, from pixel(x, window row, channel): screen
// pixel (px, py) of the 256x256 corner samples the capture at s = (px + 0.5)
// / 256 * 0.625 and t = 0.9375 * (1 - (py + 0.5) / 256); pixel (qx, qy) of the
// 128x128 corner falls halfway between four of those. Block row r is screen
// row 127 - r.
template <typename Pixel>
GlowBlock glow_model_shrink(Pixel pixel) {
    auto bilinear = [&pixel](double u, double v, int c) {
        const int x = static_cast<int>(std::floor(u)), y = static_cast<int>(std::floor(v));
        const double a = u - x, b = v - y;
        return (1 - a) * (1 - b) * pixel(x, y, c) + a * (1 - b) * pixel(x + 1, y, c) +
               (1 - a) * b * pixel(x, y + 1, c) + a * b * pixel(x + 1, y + 1, c);
    };
    std::vector<int> corner(256 * 256 * 3);  // screen rows from the top
    for (int py = 0; py < 256; ++py)
        for (int px = 0; px < 256; ++px)
            for (int c = 0; c < 3; ++c)
                corner[(py * 256 + px) * 3 + c] = static_cast<int>(
                    std::lround(bilinear((px + 0.5) * 2.5 - 0.5, 480 * (1 - (py + 0.5) / 256) - 0.5, c)));
    GlowBlock block(glow_size * glow_size * 3);
    for (int qy = 0; qy < glow_size; ++qy)
        for (int qx = 0; qx < glow_size; ++qx)
            for (int c = 0; c < 3; ++c) {
                int sum = 0;
                for (int dy = 0; dy < 2; ++dy)
                    for (int dx = 0; dx < 2; ++dx) sum += corner[((2 * qy + dy) * 256 + 2 * qx + dx) * 3 + c];
                block[((glow_size - 1 - qy) * glow_size + qx) * 3 + c] = static_cast<uint8_t>((sum + 2) / 4);
            }
    return block;
}
