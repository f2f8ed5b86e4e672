// Image readers the texture loader uses: 32-bit BMP files and JPEG streams over
// libjpeg. Both give 8-bit RGB pixels, top row first, rows without gaps.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct RgbImage {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> pixels;  // width * height * 3 bytes
};

// No image may be wider or taller than this; the texture loader lowers the
// bound to what the GL can take. A larger size in a header is refused before
// anything is allocated for it.
inline constexpr int32_t image_max_side = 4096;

// A BMP of 32 bits per pixel (blue, green, red, ignored). Any other file ends
// the program with an error naming the path and the fault.
RgbImage bmp_read(const std::string& path, int32_t max_side = image_max_side);

// A JPEG file, or a JPEG stream in memory (name is used in error messages).
// A stream libjpeg cannot decode, or whose data ends before the image does,
// ends the program with an error naming it.
RgbImage jpeg_read_file(const std::string& path, int32_t max_side = image_max_side);
RgbImage jpeg_read_memory(const uint8_t* data, size_t size, const std::string& name,
                          int32_t max_side = image_max_side);
