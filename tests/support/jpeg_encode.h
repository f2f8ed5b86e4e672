// A JPEG encoder over libjpeg for the tests that need images to decode.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

struct TestColour {
    uint8_t r, g, b;
    bool operator==(const TestColour& o) const { return r == o.r && g == o.g && b == o.b; }
};

// A whole JPEG stream at quality 100; pixel(x, y) gives the colour, y = 0 is
// the top row. A greyscale image takes each pixel's red value as its grey.
std::vector<uint8_t> encode_jpeg(int width, int height, const std::function<TestColour(int, int)>& pixel,
                                 bool greyscale = false, bool progressive = false);

inline std::vector<uint8_t> flat_jpeg(int width, int height, TestColour c) {
    return encode_jpeg(width, height, [c](int, int) { return c; });
}
