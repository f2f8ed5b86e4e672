// Painting helpers and the JPEG (libjpeg) and 32-bit BMP encoders.
#include "image.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include <jpeglib.h>

// Linear per channel: t 0 gives a and 1 gives b.
Color mix(Color a, Color b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

Color scale(Color c, float k) { return {c.r * k, c.g * k, c.b * k}; }

Image::Image(int w, int h, Color fill) : width(w), height(h), pixels(size_t(w) * h, fill) {}

// Bilinear, with pixel centres at half-integers and clamped at the edges: x 1.0 becomes 0.5, half
// pixel 0 and half pixel 1.
Color Image::sample(float x, float y) const {
    x = std::clamp(x - 0.5f, 0.0f, float(width - 1));
    y = std::clamp(y - 0.5f, 0.0f, float(height - 1));
    int x0 = int(x), y0 = int(y);
    int x1 = std::min(x0 + 1, width - 1), y1 = std::min(y0 + 1, height - 1);
    float fx = x - x0, fy = y - y0;
    Color top = mix(at(x0, y0), at(x1, y0), fx);
    Color bottom = mix(at(x0, y1), at(x1, y1), fx);
    return mix(top, bottom, fy);
}

// f gets the pixel centre in 0..1 on both axes, so the picture does not depend on its size.
void paint(Image& img, const std::function<Color(float, float)>& f) {
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x)
            img.at(x, y) = f((x + 0.5f) / img.width, (y + 0.5f) / img.height);
}

// Pixels outside the picture and alpha of 0 or less are ignored. Alpha above 1 acts as 1 and
// replaces the pixel.
void blend_pixel(Image& img, int x, int y, Color c, float a) {
    if (x < 0 || y < 0 || x >= img.width || y >= img.height || a <= 0) return;
    Color& p = img.at(x, y);
    p = mix(p, c, std::min(a, 1.0f));
}

namespace {

// Even-odd rule on flat x, y pairs: each edge that straddles py and crosses to the right of px
// flips the result. The straddle test runs first, so the division never sees yi equal to yj.
bool inside_polygon(const std::vector<float>& xy, float px, float py) {
    bool in = false;
    size_t n = xy.size() / 2;
    for (size_t i = 0, j = n - 1; i < n; j = i++) {
        float xi = xy[2 * i], yi = xy[2 * i + 1], xj = xy[2 * j], yj = xy[2 * j + 1];
        if ((yi > py) != (yj > py) && px < (xj - xi) * (py - yi) / (yj - yi) + xi) in = !in;
    }
    return in;
}

// Coverage of one pixel by a shape, from 4x4 samples.
template <class Inside>
float coverage(int x, int y, Inside inside) {
    // Samples the 16 sub-pixel centres, so coverage moves in steps of 1/16.
    int hits = 0;
    for (int sy = 0; sy < 4; ++sy)
        for (int sx = 0; sx < 4; ++sx)
            if (inside(x + (sx + 0.5f) / 4, y + (sy + 0.5f) / 4)) ++hits;
    return hits / 16.0f;
}

template <class Inside>
void fill_shape(Image& img, float x0, float y0, float x1, float y1, Color c, float alpha, Inside inside) {
    // The bounds grow to whole pixels and are cut to the picture.
    int ix0 = std::max(0, int(std::floor(x0))), iy0 = std::max(0, int(std::floor(y0)));
    int ix1 = std::min(img.width - 1, int(std::ceil(x1))), iy1 = std::min(img.height - 1, int(std::ceil(y1)));
    for (int y = iy0; y <= iy1; ++y)
        for (int x = ix0; x <= ix1; ++x) blend_pixel(img, x, y, c, alpha * coverage(x, y, inside));
}

}  // namespace

void fill_polygon(Image& img, const std::vector<float>& xy, Color c, float alpha) {
    // With no points the bounds stay inverted, and nothing is drawn.
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
    for (size_t i = 0; i + 1 < xy.size(); i += 2) {
        x0 = std::min(x0, xy[i]), x1 = std::max(x1, xy[i]);
        y0 = std::min(y0, xy[i + 1]), y1 = std::max(y1, xy[i + 1]);
    }
    fill_shape(img, x0, y0, x1, y1, c, alpha, [&](float px, float py) { return inside_polygon(xy, px, py); });
}

void fill_disc(Image& img, float cx, float cy, float r, Color c, float alpha) {
    fill_shape(img, cx - r, cy - r, cx + r, cy + r, c, alpha,
               [&](float px, float py) { return (px - cx) * (px - cx) + (py - cy) * (py - cy) <= r * r; });
}

void draw_line(Image& img, float x0, float y0, float x1, float y1, float width, Color c, float alpha) {
    float dx = x1 - x0, dy = y1 - y0;
    float len = std::sqrt(dx * dx + dy * dy);
    if (len <= 0) return;
    // The half-width offset along the normal gives the rectangle's corners: (0, 0) to (10, 0) at
    // width 2 fills y -1 to 1.
    float nx = -dy / len * width / 2, ny = dx / len * width / 2;
    fill_polygon(img, {x0 + nx, y0 + ny, x1 + nx, y1 + ny, x1 - nx, y1 - ny, x0 - nx, y0 - ny}, c, alpha);
}

// Pass 0 averages 2 * radius + 1 pixels along x and pass 1 along y, each reading the copy of the
// previous pass. Neighbours past the edge repeat the edge pixel, and radius 0 leaves the picture
// unchanged.
void box_blur(Image& img, int radius) {
    Image src = img;
    for (int pass = 0; pass < 2; ++pass) {
        for (int y = 0; y < img.height; ++y)
            for (int x = 0; x < img.width; ++x) {
                Color sum;
                for (int k = -radius; k <= radius; ++k) {
                    int sx = pass == 0 ? std::clamp(x + k, 0, img.width - 1) : x;
                    int sy = pass == 1 ? std::clamp(y + k, 0, img.height - 1) : y;
                    const Color& p = src.at(sx, sy);
                    sum.r += p.r, sum.g += p.g, sum.b += p.b;
                }
                img.at(x, y) = scale(sum, 1.0f / (2 * radius + 1));
            }
        src = img;
    }
}

Image to_grey(const Image& img) {
    Image out = img;
    // The luma weights 0.3, 0.59 and 0.11 sum to 1.
    for (Color& p : out.pixels) p = grey(0.3f * p.r + 0.59f * p.g + 0.11f * p.b);
    return out;
}

namespace {

float lattice(int x, int y, uint32_t seed) {
    // Hashes the lattice point and seed; the low 24 bits over 2^24 give a value in [0, 1).
    uint32_t h = uint32_t(x) * 374761393u + uint32_t(y) * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    h ^= h >> 16;
    return (h & 0xFFFFFF) / float(0x1000000);
}

}  // namespace

float value_noise(float u, float v, int cells, uint32_t seed) {
    float x = u * cells, y = v * cells;
    int x0 = int(std::floor(x)), y0 = int(std::floor(y));
    float fx = x - x0, fy = y - y0;
    fx = fx * fx * (3 - 2 * fx), fy = fy * fy * (3 - 2 * fy);
    // Indices wrap modulo cells, so the noise tiles over u, v in [0, 1]. The double modulo keeps
    // negatives in range: -1 with 8 cells is 7.
    auto wrap = [cells](int i) { return ((i % cells) + cells) % cells; };
    float a = lattice(wrap(x0), wrap(y0), seed), b = lattice(wrap(x0 + 1), wrap(y0), seed);
    float c = lattice(wrap(x0), wrap(y0 + 1), seed), d = lattice(wrap(x0 + 1), wrap(y0 + 1), seed);
    return (a + (b - a) * fx) + ((c + (d - c) * fx) - (a + (b - a) * fx)) * fy;
}

float fractal_noise(float u, float v, int cells, int octaves, uint32_t seed) {
    float sum = 0, weight = 0, amp = 1;
    // Each octave doubles the cells, halves the weight and moves the seed by 101. Dividing by the
    // weight sum keeps the result in [0, 1); three octaves weigh 1, 0.5 and 0.25 over 1.75.
    for (int o = 0; o < octaves; ++o, cells *= 2, amp *= 0.5f) {
        sum += amp * value_noise(u, v, cells, seed + o * 101);
        weight += amp;
    }
    return sum / weight;
}

namespace {

// Clamps to 0..1 and rounds, so 0.5 gives 128.
uint8_t to_byte(float v) { return uint8_t(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }

}  // namespace

std::vector<uint8_t> encode_jpeg(const Image& img, int quality) {
    jpeg_compress_struct cinfo;
    jpeg_error_mgr jerr;
    cinfo.err = jpeg_std_error(&jerr);
    jpeg_create_compress(&cinfo);
    unsigned char* out = nullptr;
    unsigned long out_size = 0;
    // With out null, libjpeg allocates the buffer. Its bytes are copied out, and it is freed after
    // the compressor is destroyed.
    jpeg_mem_dest(&cinfo, &out, &out_size);
    cinfo.image_width = img.width;
    cinfo.image_height = img.height;
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    std::vector<uint8_t> row(size_t(img.width) * 3);
    // Rows go top to bottom as 8-bit RGB, one scanline per call.
    for (int y = 0; y < img.height; ++y) {
        for (int x = 0; x < img.width; ++x) {
            const Color& p = img.at(x, y);
            row[3 * x] = to_byte(p.r), row[3 * x + 1] = to_byte(p.g), row[3 * x + 2] = to_byte(p.b);
        }
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&cinfo, rows, 1);
    }
    jpeg_finish_compress(&cinfo);
    std::vector<uint8_t> bytes(out, out + out_size);
    jpeg_destroy_compress(&cinfo);
    free(out);
    return bytes;
}

namespace {

void put_u32(std::vector<uint8_t>& b, uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(uint8_t(v >> (8 * i)));
}
void put_u16(std::vector<uint8_t>& b, uint16_t v) {
    b.push_back(uint8_t(v)), b.push_back(uint8_t(v >> 8));
}

}  // namespace

std::vector<uint8_t> encode_bmp32(const Image& img) {
    // Four bytes a pixel keep every row a multiple of 4, so no row padding is needed. A 2 x 2
    // picture gives 16 pixel bytes and a file of 70.
    uint32_t pixel_bytes = uint32_t(img.width) * img.height * 4;
    std::vector<uint8_t> b;
    b.push_back('B'), b.push_back('M');
    // The 14-byte file header holds the total size, a reserved 0 and the pixels' offset past both
    // headers. The 40-byte info header follows.
    put_u32(b, 14 + 40 + pixel_bytes);
    put_u32(b, 0);
    put_u32(b, 14 + 40);
    put_u32(b, 40);
    put_u32(b, img.width);
    put_u32(b, img.height);  // positive: rows stored bottom-up
    put_u16(b, 1);
    put_u16(b, 32);
    put_u32(b, 0);  // no compression
    put_u32(b, pixel_bytes);
    put_u32(b, 2835), put_u32(b, 2835);  // 72 dpi
    put_u32(b, 0), put_u32(b, 0);
    for (int y = img.height - 1; y >= 0; --y)
        for (int x = 0; x < img.width; ++x) {
            const Color& p = img.at(x, y);
            // Each pixel is stored as blue, green, red and an opaque 255.
            b.push_back(to_byte(p.b)), b.push_back(to_byte(p.g)), b.push_back(to_byte(p.r)), b.push_back(255);
        }
    return b;
}
