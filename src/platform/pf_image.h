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

// A BMP of 32 bits per pixel (blue, green, red, ignored). Any other file ends
// the program with an error naming the path and the fault.
RgbImage bmp_read(const std::string& path);

// A JPEG file, or a JPEG stream in memory (name is used in error messages).
// A stream libjpeg cannot decode ends the program with an error naming it.
RgbImage jpeg_read_file(const std::string& path);
RgbImage jpeg_read_memory(const uint8_t* data, size_t size, const std::string& name);
