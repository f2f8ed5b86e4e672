// Where the generated files go: one data folder, lower-case names, images
// written in one of the three forms the texture loader looks for.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "image.h"

enum class ImageForm {
    jpeg,    // name as listed
    packed,  // name + ".packed": the JPEG packed with LZHUF
    bitmap,  // name + ".cashed.bmp": 32-bit bitmap
};

class DataFolder {
public:
    explicit DataFolder(std::string root) : root_(std::move(root)) {}
    const std::string& root() const { return root_; }
    // path is relative to the data folder, '/'-separated, lower-case.
    void write(const std::string& path, const std::vector<uint8_t>& bytes) const;
    void write_text(const std::string& path, const std::string& text) const;
    // Writes the picture listed as `name` (e.g. "yard/wall.jpg") in the given form.
    void write_image(const std::string& name, const Image& img, ImageForm form) const;

private:
    std::string root_;
};

// The file by which the generator knows a data folder as its own.
inline const char* const data_folder_marker = ".make_sample_data";

// Makes root an empty data folder holding only the marker. A folder already
// there is replaced only when it holds the marker; anything else is left as
// it is. Returns "" or why root was refused.
std::string data_folder_make_fresh(const std::string& root);

// Little-endian appenders for the binary formats.
void put_f32(std::vector<uint8_t>& b, float v);
void put_i32(std::vector<uint8_t>& b, int32_t v);
