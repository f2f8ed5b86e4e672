// The procedural pictures: skies, meadow, leaves, glows, signs and surfaces.
#include "pictures.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "rng.h"

namespace {
constexpr float pi = 3.14159265358979f;

float dist(float u, float v, float cu, float cv) { return std::sqrt((u - cu) * (u - cu) + (v - cv) * (v - cv)); }

// Leaf outline in texture space: a pointed oval along v, stem at the bottom.
bool inside_leaf(float u, float v) {
    // The blade spans v 0.06 to 0.86 with a half-width of zero at both ends; at t = 0.5 it is 0.44
    // * 0.875 = 0.385.
    float t = (v - 0.06f) / 0.8f;
    if (t >= 0 && t <= 1) {
        float half = 0.44f * std::pow(std::sin(pi * t), 0.75f) * (1 - 0.25f * t);
        if (std::fabs(u - 0.5f) < half) return true;
    }
    return v > 0.8f && v < 0.97f && std::fabs(u - 0.5f) < 0.02f;
}

// Nine samples a third of a pixel apart around (u, v); 6 of 9 hits gives coverage 0.667.
float leaf_coverage(float u, float v, float px) {
    int hits = 0;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) hits += inside_leaf(u + (i - 1) * px / 3, v + (j - 1) * px / 3);
    return hits / 9.0f;
}

}  // namespace

// Edges may come in falling order: smoothstep(1.05f, 0.8f, x) is 1 up to 0.8 and 0 from 1.05.
float smoothstep(float e0, float e1, float x) {
    float t = std::clamp((x - e0) / (e1 - e0), 0.0f, 1.0f);
    return t * t * (3 - 2 * t);
}

// One bilinear read per output pixel centre, with no averaging: shrinking 640 to 512, output x = 0
// reads source x 0.625.
Image resized(const Image& img, int w, int h) {
    Image out(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            out.at(x, y) = img.sample((x + 0.5f) * img.width / w, (y + 0.5f) * img.height / h);
    return out;
}

Image title_picture(Font& bold, Font& plain) {
    // Painted at the shape of the band it fills (640 x 360), then fitted to 512 x 256.
    Image img(640, 360);
    // The glow grows toward the bottom as v to the power 1.6, its strength varied by noise.
    paint(img, [](float u, float v) {
        Color top{0.05f, 0.03f, 0.08f}, glow{0.55f, 0.22f, 0.06f};
        float n = fractal_noise(u, v, 4, 4, 11);
        return mix(top, glow, std::pow(v, 1.6f) * (0.8f + 0.4f * n));
    });
    // A fixed seed keeps the embers in the same places on every run; each is a diamond 1.2r wide
    // and 2r tall.
    Rng rng(7);
    for (int i = 0; i < 60; ++i) {
        float x = float(rng.range(0, 640)), y = float(rng.range(0, 360)), r = float(rng.range(3, 9));
        Color c = mix({0.9f, 0.45f, 0.1f}, {0.7f, 0.1f, 0.05f}, float(rng.unit()));
        fill_polygon(img, {x, y - r, x + r * 0.6f, y, x, y + r, x - r * 0.6f, y}, c, 0.7f);
    }
    fill_polygon(img, {0, 360, 0, 300, 160, 290, 320, 305, 480, 285, 640, 300, 640, 360}, {0.02f, 0.02f, 0.02f});
    bold.draw(img, "tamvel", 110, 320, 150, {1.0f, 0.93f, 0.8f});
    plain.draw(img, "my own vornet of sellow", 34, 320, 235, {0.95f, 0.8f, 0.6f});
    return resized(img, 512, 256);
}

Image loader_picture(Font& bold) {
    Image img(640, 480);
    paint(img, [](float u, float v) {
        float r = dist(u, v, 0.5f, 0.5f);
        return mix({0.16f, 0.12f, 0.09f}, {0.02f, 0.02f, 0.03f}, smoothstep(0.1f, 0.7f, r));
    });
    Rng rng(3);
    for (int i = 0; i < 24; ++i) {
        float a = float(i) / 24 * 2 * pi, r = 150 + 30 * float(rng.unit());
        float x = 320 + std::cos(a) * r * 1.3f, y = 240 + std::sin(a) * r, s = 10;
        fill_polygon(img, {x, y - s, x + s * 0.6f, y, x, y + s, x - s * 0.6f, y}, {0.8f, 0.4f, 0.1f}, 0.8f);
    }
    bold.draw(img, "loading", 72, 320, 240, {1, 1, 1});
    return resized(img, 512, 512);
}

// The colour is plain black and the shape lives in alpha: 1 at the centre falling to 0.2 past r
// 0.72, the u term weighted by 1.2 so it narrows across.
Image vignette(Image& alpha) {
    alpha = Image(256, 256);
    paint(alpha, [](float u, float v) {
        float r = std::sqrt((u - 0.5f) * (u - 0.5f) * 1.2f + (v - 0.5f) * (v - 0.5f));
        return grey(1 - 0.8f * smoothstep(0.3f, 0.72f, r));
    });
    return Image(256, 256, {0, 0, 0});
}

// The letterbox shows a fifth of the grain texture across the screen, so it
// is large enough that one grain stays a few pixels wide, and faint.
Image film_grain(Image& alpha) {
    Rng rng(19);
    Image img(512, 512);
    alpha = Image(512, 512);
    for (size_t i = 0; i < img.pixels.size(); ++i) {
        img.pixels[i] = grey(float(rng.range(0.35, 1.0)));
        alpha.pixels[i] = grey(float(rng.range(0.02, 0.08)));
    }
    return img;
}

Image sky() {
    Image img(512, 256);
    paint(img, [](float u, float v) {
        Color zenith{0.18f, 0.35f, 0.75f}, horizon{0.78f, 0.85f, 0.95f}, below{0.55f, 0.62f, 0.55f};
        // Above the horizon (v < 0.5) the blue eases to the pale horizon, held deep longer by the
        // power 1.5; below it turns grey-green.
        Color c = v < 0.5f ? mix(zenith, horizon, std::pow(v / 0.5f, 1.5f)) : mix(horizon, below, (v - 0.5f) * 2);
        float cloud = smoothstep(0.55f, 0.8f, fractal_noise(u, v * 0.5f, 8, 5, 5)) * (v < 0.5f ? 1 - v : 0.4f);
        return mix(c, {1, 1, 1}, cloud * 0.9f);
    });
    return img;
}

// The black-and-white sky is dark along the horizon, where the greetings
// write white over it, and lighter higher up, where the figure's head and the
// tall blades stand against it. v = 0.5 is the horizon.
//
// The season's flight looks at it too, past its black caption, over the
// longitudes (u) 0.6 to 0.74 and from v 0.42 down to 0.52; the greetings
// reach those longitudes only once the greeting sky has darkened, and low:
// the greeting of the eighth sixteenth at v 0.483 and below, and the later
// ones ever lower and darker. So there the sky is pale above v 0.477, and
// below it no lighter than those greetings allow.
Image dark_sky() {
    Image img(512, 256);
    paint(img, [](float u, float v) {
        // v 0 is straight up, v 0.5 the horizon, v 1 straight down.
        const float elevation = 90 - 180 * v;  // degrees
        // At or below the horizon 0.03; above, it climbs to 0.27 by 14 degrees, then sinks by 0.07
        // toward the zenith, to 0.2.
        const float band = elevation <= 0 ? 0.03f : 0.04f + 0.23f * smoothstep(2, 14, elevation) - 0.07f * smoothstep(30, 90, elevation);
        const float across = smoothstep(0.56f, 0.6f, u) * (1 - smoothstep(0.74f, 0.78f, u));
        const float low_limit = 0.07f + 0.3f * (1 - smoothstep(0.6f, 0.7f, u));  // what the later greetings allow
        const float behind = v < 0.477f ? 0.78f : v < 0.483f ? 0.78f + (low_limit - 0.78f) * smoothstep(0.477f, 0.483f, v) : low_limit;
        // For u = 0.65, v = 0.45: elevation 9 degrees, band about 0.18, across 1, behind 0.78, so
        // c = 0.78; inside the window c never falls below band.
        const float c = band + (std::max(band, behind) - band) * across;
        const float cloud = smoothstep(0.5f, 0.8f, fractal_noise(u, v * 0.5f, 8, 5, 5)) * smoothstep(4, 20, elevation);
        return grey(c + 0.08f * cloud);
    });
    return img;
}

Image flat_sky() {
    Image img(256, 256);
    paint(img, [](float u, float v) {
        float cloud = smoothstep(0.45f, 0.75f, fractal_noise(u, v, 4, 5, 23));
        return mix({0.3f, 0.5f, 0.85f}, {0.97f, 0.97f, 1.0f}, cloud);
    });
    return img;
}

Image meadow_ground(bool bw) {
    Image img(512, 512);
    paint(img, [](float u, float v) {
        // The fine field picks the green shade; the coarse one lays brown patches over it at up to
        // 70% strength.
        float n = fractal_noise(u, v, 16, 5, 31), m = fractal_noise(u, v, 4, 3, 37);
        Color c = mix({0.18f, 0.32f, 0.08f}, {0.42f, 0.5f, 0.16f}, n);
        return mix(c, {0.38f, 0.28f, 0.14f}, smoothstep(0.55f, 0.75f, m) * 0.7f);
    });
    return bw ? to_grey(img) : img;
}

Image grass_tuft(bool bw, Image& alpha) {
    Image img(128, 128, {0.12f, 0.25f, 0.05f});
    alpha = Image(128, 128);
    Rng rng(41);
    for (int i = 0; i < 34; ++i) {
        float x0 = float(rng.range(20, 108)), bend = float(rng.range(-30, 30)), top = float(rng.range(4, 50));
        Color c = mix({0.2f, 0.45f, 0.08f}, {0.55f, 0.7f, 0.2f}, float(rng.unit()));
        float w = float(rng.range(3, 6));
        for (int s = 0; s < 8; ++s) {
            // Each blade is eight segments on a quadratic bend up from the bottom edge, narrowing
            // to 30% of its width and lightening from 0.7 to about 0.96 of its colour.
            float t0 = s / 8.0f, t1 = (s + 1) / 8.0f;
            float xa = x0 + bend * t0 * t0, ya = 128 - (128 - top) * t0;
            float xb = x0 + bend * t1 * t1, yb = 128 - (128 - top) * t1;
            draw_line(img, xa, ya, xb, yb, w * (1 - t0 * 0.8f), scale(c, 0.7f + 0.3f * t0));
            // The same strokes in white on a black alpha make the alpha exactly the blade shapes.
            draw_line(alpha, xa, ya, xb, yb, w * (1 - t0 * 0.8f), {1, 1, 1});
        }
    }
    return bw ? to_grey(img) : img;
}

Image tree_atlas(bool bw, uint32_t seed, Image& alpha) {
    Image img(256, 256);
    alpha = Image(256, 256);
    paint(img, [seed](float u, float v) {
        // Left half bark, right half crown: the split that tree_mesh's texture rectangles use.
        if (u < 0.5f) {
            float n = fractal_noise(u * 8, v, 8, 4, seed), stripe = 0.5f + 0.5f * std::sin(u * 90 + n * 6);
            return mix({0.22f, 0.15f, 0.09f}, {0.42f, 0.32f, 0.22f}, stripe * 0.6f + n * 0.4f);
        }
        float n = fractal_noise(u, v, 16, 4, seed + 1);
        return mix({0.1f, 0.28f, 0.06f}, {0.45f, 0.62f, 0.18f}, n);
    });
    paint(alpha, [seed](float u, float v) {
        if (u < 0.5f) return grey(1);
        float r = dist(u, v, 0.75f, 0.5f) / 0.24f;
        float leaves = fractal_noise(u, v, 16, 3, seed + 2);
        // Crown alpha is full within 0.8 of a 0.24 radius round (0.75, 0.5) and gone by 1.05 of
        // it, the rim moved by noise of up to ±0.3.
        return grey(smoothstep(1.05f, 0.8f, r + (leaves - 0.5f) * 0.6f));
    });
    return bw ? to_grey(img) : img;
}

Image leaf(int kind, Image& alpha) {
    static const Color tones[5][2] = {
        {{0.95f, 0.78f, 0.15f}, {0.75f, 0.5f, 0.05f}},  // yellow
        {{0.95f, 0.5f, 0.1f}, {0.7f, 0.25f, 0.05f}},    // orange
        {{0.8f, 0.12f, 0.08f}, {0.45f, 0.05f, 0.05f}},  // red
        {{0.55f, 0.35f, 0.15f}, {0.3f, 0.18f, 0.08f}},  // brown
        {{0.6f, 0.7f, 0.2f}, {0.85f, 0.55f, 0.1f}},     // green turning
    };
    // Kinds 1 to 5 take the five tone pairs in order; kind 6 wraps back to the first.
    const Color* tone = tones[(kind - 1) % 5];
    Image img(128, 128);
    alpha = Image(128, 128);
    uint32_t seed = 50 + uint32_t(kind);
    paint(img, [tone, seed](float u, float v) {
        float n = fractal_noise(u, v, 8, 3, seed);
        float vein = std::fabs(u - 0.5f) < 0.012f ? 0.6f : 0;
        // Side veins are chevrons 0.12 apart in v, sloping away from the midrib; the max keeps a
        // crossing from darkening twice.
        float side = std::fabs(std::fmod(v + std::fabs(u - 0.5f) * 1.2f, 0.12f) - 0.06f) < 0.006f ? 0.3f : 0;
        return scale(mix(tone[0], tone[1], n), 1 - std::max(vein, side));
    });
    // Alpha is 1 - coverage: 0 inside the leaf, 1 outside.
    paint(alpha, [](float u, float v) { return grey(1 - leaf_coverage(u, v, 1 / 128.0f)); });
    return img;
}

Image leaf_shadow(Image& alpha) {
    alpha = Image(128, 128);
    paint(alpha, [](float u, float v) { return grey(1 - 0.7f * leaf_coverage(u, v, 1 / 128.0f)); });
    // Edge coverage reaches only 0.7, and the radius-3 blur softens it further; the colour is
    // plain black.
    box_blur(alpha, 3);
    return Image(128, 128, {0, 0, 0});
}

Image water_surface() {
    Image img(256, 256);
    paint(img, [](float u, float v) {
        float n = fractal_noise(u, v, 8, 4, 61);
        // ridge = 1 - |2n - 1| peaks where noise crosses 0.5; the eighth power keeps thin lines: n
        // = 0.55 gives 0.9, then 0.43.
        float ridge = 1 - std::fabs(2 * value_noise(u, v, 12, 67) - 1);
        return mix(mix({0.04f, 0.2f, 0.25f}, {0.1f, 0.38f, 0.42f}, n), {0.7f, 0.9f, 0.9f}, std::pow(ridge, 8.0f) * 0.6f);
    });
    return img;
}

Image water_surface_alpha() {
    Image img(256, 256);
    paint(img, [](float u, float v) {
        float ridge = 1 - std::fabs(2 * value_noise(u, v, 12, 67) - 1);
        // Same seeds 61 and 67 as water_surface, so its bright ridges fall on the same lines, a
        // little wider with the sixth power.
        return grey(0.4f + 0.1f * fractal_noise(u, v, 8, 4, 61) + 0.45f * std::pow(ridge, 6.0f));
    });
    return img;
}

Image atom_sprite(Image& alpha) {
    Image img(128, 128);
    alpha = Image(128, 128);
    paint(img, [](float u, float v) {
        return mix({0.6f, 0.8f, 1.0f}, {0.1f, 0.3f, 0.85f}, smoothstep(0.0f, 0.45f, dist(u, v, 0.5f, 0.5f)));
    });
    paint(alpha, [](float u, float v) {
        float r = dist(u, v, 0.5f, 0.5f);
        // A Gaussian peaking at 0.55, cut to zero by r = 0.5, so it meets the square's edges at
        // nothing.
        return grey(0.55f * std::exp(-(r / 0.22f) * (r / 0.22f)) * smoothstep(0.5f, 0.4f, r));
    });
    return img;
}

// A small bright core in a faint halo: the balls add ten and more crossed
// planes of it, and the sphere's ball must leave its glyph sphere readable.
Image light_sphere() {
    Image img(128, 128);
    paint(img, [](float u, float v) {
        float r = dist(u, v, 0.5f, 0.5f);
        // At the centre k = 0.52 + 0.08 = 0.6; the core halves by r 0.058 and the halo ends at
        // 0.48.
        float k = 0.52f * std::exp(-(r / 0.07f) * (r / 0.07f)) + 0.08f * std::pow(std::max(0.0f, 1 - r / 0.48f), 3.0f);
        return mix({0, 0, 0}, {1.0f, 0.9f, 0.7f}, std::min(k, 1.0f));
    });
    return img;
}

Image big_shadow(Image& alpha) {
    alpha = Image(128, 128);
    // Alpha 0.9 within r 0.12 of the centre, fading to 0 at 0.48.
    paint(alpha, [](float u, float v) { return grey(0.9f * smoothstep(0.48f, 0.12f, dist(u, v, 0.5f, 0.5f))); });
    return Image(128, 128, {0, 0, 0});
}

Image prepare_sign(Font& bold, Image& alpha) {
    Image img(512, 256);
    alpha = Image(512, 256);
    paint(img, [](float u, float v) {
        float n = fractal_noise(u, v, 8, 3, 71);
        return mix({0.92f, 0.9f, 0.82f}, {0.75f, 0.72f, 0.62f}, n);
    });
    paint(alpha, [](float u, float v) {
        // A rounded rectangle: alpha 0.9 within 0.05 of the inner box |u - 0.5| <= 0.44, |v - 0.5|
        // <= 0.38, 0 beyond.
        float dx = std::max(std::fabs(u - 0.5f) - 0.44f, 0.0f), dy = std::max(std::fabs(v - 0.5f) - 0.38f, 0.0f);
        return grey(std::sqrt(dx * dx + dy * dy) < 0.05f ? 0.9f : 0.0f);
    });
    for (int i = 0; i < 6; ++i) draw_line(img, 40, 36 + i, 472, 36 + i, 1, {0.7f, 0.1f, 0.05f});
    for (int i = 0; i < 6; ++i) draw_line(img, 40, 214 + i, 472, 214 + i, 1, {0.7f, 0.1f, 0.05f});
    Image letters(512, 256);
    bold.draw(img, "prepare", 84, 256, 128, {0.75f, 0.08f, 0.04f}, 1, &letters);
    // The alpha keeps the larger of the board's value and the red channel of letters.
    for (size_t i = 0; i < alpha.pixels.size(); ++i)
        alpha.pixels[i] = grey(std::max(alpha.pixels[i].r, letters.pixels[i].r));
    return img;
}

// Tongues of fire whose body tapers to the sides and thins out in patches, so
// a fading quad of it never shows as a pale box.
Image flames(Image& alpha) {
    Image img(128, 128);
    alpha = Image(128, 128);
    paint(img, [](float u, float v) {
        // Yellow at the bottom, red from v 0.35 up, and redder toward the sides.
        return mix({1.0f, 0.78f, 0.25f}, {0.85f, 0.15f, 0.02f}, smoothstep(0.95f, 0.35f, v) + 0.4f * std::fabs(u - 0.5f));
    });
    paint(alpha, [](float u, float v) {
        float side = std::fabs(u - 0.5f);
        // Five tongues across the width; their swing fades to nothing at the bottom row.
        float tongues = 0.5f + 0.5f * std::sin(u * 5 * 2 * pi) * (1 - v);
        // Flame height as a fraction of the picture, cut by 1 - 2.2 side²: 0.45 of it at the
        // edges.
        float height = (0.15f + 0.75f * tongues * (0.6f + 0.4f * fractal_noise(u, v, 4, 3, 83))) * (1 - 2.2f * side * side);
        float body = smoothstep(1 - height - 0.05f, 1 - height + 0.05f, v) * smoothstep(0.5f, 0.25f, side);
        float patches = 0.45f + 0.55f * smoothstep(0.3f, 0.6f, fractal_noise(u * 1.5f, v * 2, 4, 3, 87));
        // The max gives full cover for v up to 0.6, so the patches thin only the lower rows, fully
        // from v 0.9 down.
        return grey(body * std::max(patches, smoothstep(0.9f, 0.6f, v)));
    });
    return img;
}

Image noisy(Color a, Color b, int cells, uint32_t seed, int size) {
    Image img(size, size);
    paint(img, [=](float u, float v) { return mix(a, b, fractal_noise(u, v, cells, 4, seed)); });
    return img;
}

Image bricks(Color brick, Color mortar, int rows, uint32_t seed) {
    Image img(256, 256);
    paint(img, [=](float u, float v) {
        // Odd rows shift half a brick; a brick is 2 / rows wide and 1 / rows tall.
        float row = v * rows, shift = (int(row) % 2) * 0.5f, col = u * rows / 2 + shift;
        // Mortar is the first 10% of each row and the first 5% of each brick.
        bool joint = row - std::floor(row) < 0.1f || col - std::floor(col) < 0.05f;
        float n = fractal_noise(u, v, 16, 3, seed);
        // floor(col) and floor(row) are fixed across a brick, so the tint is one value per brick.
        float tint = value_noise(std::floor(col) / 64, std::floor(row) / 64, 64, seed + 5);
        return joint ? scale(mortar, 0.8f + 0.4f * n) : scale(brick, 0.75f + 0.25f * tint + 0.2f * n);
    });
    return img;
}

Image planks(Color wood, int boards, uint32_t seed) {
    Image img(256, 256);
    paint(img, [=](float u, float v) {
        // Each board seeds its own grain, so neighbours differ.
        float b = u * boards, grain = fractal_noise(u * 0.2f, v, 8, 4, seed + int(b));
        bool gap = b - std::floor(b) < 0.04f;
        return gap ? scale(wood, 0.3f) : scale(wood, 0.7f + 0.3f * std::sin(grain * 20) * 0.5f + 0.2f * grain);
    });
    return img;
}

Image stripes(Color a, Color b, int count, uint32_t seed) {
    Image img(256, 256);
    paint(img, [=](float u, float v) {
        float n = fractal_noise(u, v, 8, 3, seed);
        return scale(int(v * count) % 2 ? a : b, 0.8f + 0.2f * n);
    });
    return img;
}

Image cloth(Color a, Color b, uint32_t seed) {
    Image img(256, 256);
    paint(img, [=](float u, float v) {
        // 48 weave cycles each way; weave runs 0 to 1, so brightness varies from 0.75 to 1.
        float weave = 0.5f + 0.25f * std::sin(u * 2 * pi * 48) + 0.25f * std::sin(v * 2 * pi * 48);
        float folds = fractal_noise(u, v, 4, 3, seed);
        return scale(mix(a, b, folds), 0.75f + 0.25f * weave);
    });
    return img;
}
