// Pictures in memory and their encodings: RGB float images, a few painting
// helpers, and the JPEG and 32-bit BMP writers.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct Color {
    float r = 0, g = 0, b = 0;
};

inline Color grey(float v) { return {v, v, v}; }
Color mix(Color a, Color b, float t);
Color scale(Color c, float k);

struct Image {
    int width = 0;
    int height = 0;
    std::vector<Color> pixels;  // top row first

    Image() = default;
    Image(int w, int h, Color fill = {});
    Color& at(int x, int y) { return pixels[size_t(y) * width + x]; }
    const Color& at(int x, int y) const { return pixels[size_t(y) * width + x]; }
    // Bilinear read at pixel coordinates, clamped to the edges.
    Color sample(float x, float y) const;
};

// Calls f(u, v) with u, v in [0, 1) at every pixel centre and stores the result.
void paint(Image& img, const std::function<Color(float u, float v)>& f);
// Blends colour c over the pixel with weight a (0 keeps, 1 replaces).
void blend_pixel(Image& img, int x, int y, Color c, float a);
// A filled convex or concave polygon, anti-aliased by 4x4 supersampling.
void fill_polygon(Image& img, const std::vector<float>& xy, Color c, float alpha = 1);
void fill_disc(Image& img, float cx, float cy, float r, Color c, float alpha = 1);
void draw_line(Image& img, float x0, float y0, float x1, float y1, float width, Color c, float alpha = 1);
void box_blur(Image& img, int radius);
Image to_grey(const Image& img);

// Smooth value noise in [0, 1), periodic over the unit square with the given
// number of cells; the same seed gives the same field.
float value_noise(float u, float v, int cells, uint32_t seed);
float fractal_noise(float u, float v, int cells, int octaves, uint32_t seed);

std::vector<uint8_t> encode_jpeg(const Image& img, int quality = 95);
// BITMAPFILEHEADER + BITMAPINFOHEADER, 32 bits per pixel, rows bottom-up.
std::vector<uint8_t> encode_bmp32(const Image& img);
