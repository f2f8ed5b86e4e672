// Writing the data folder: folders made on demand, names checked lower-case.
#include "output.h"

#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "lzhuf/lzhuf_encode.h"

void DataFolder::write(const std::string& path, const std::vector<uint8_t>& bytes) const {
    // Refused before anything is made on disk, so every name keeps the lower-case, '/'-separated
    // form.
    for (char c : path)
        if (std::isupper(static_cast<unsigned char>(c)) || c == '\\')
            throw std::runtime_error("data file name not lower-case: " + path);
    std::filesystem::path full = std::filesystem::path(root_) / path;
    std::filesystem::create_directories(full.parent_path());
    std::ofstream out(full, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    // One check covers both a failed open and a failed write, since either leaves the stream
    // failed.
    if (!out) throw std::runtime_error("cannot write " + full.string());
}

void DataFolder::write_text(const std::string& path, const std::string& text) const {
    write(path, std::vector<uint8_t>(text.begin(), text.end()));
}

void DataFolder::write_image(const std::string& name, const Image& img, ImageForm form) const {
    switch (form) {
    case ImageForm::jpeg: write(name, encode_jpeg(img)); break;
    // The suffix is added to the listed name, and the packed form holds the JPEG bytes, not the
    // pixels.
    case ImageForm::packed: write(name + ".packed", lzhuf_pack(encode_jpeg(img))); break;
    case ImageForm::bitmap: write(name + ".cashed.bmp", encode_bmp32(img)); break;
    }
}

std::string data_folder_make_fresh(const std::string& root) {
    namespace fs = std::filesystem;
    std::error_code ec;
    // symlink_status sees a link, even a broken one, as present; status follows it, so a link to a
    // folder passes the folder test.
    const fs::file_status status = fs::symlink_status(root, ec);
    // A root that does not exist yet goes straight to the marker; write makes the folders.
    if (fs::exists(status)) {
        if (!fs::is_directory(fs::status(root, ec)))
            return root + " is there and is not a folder; it is left as it is";
        if (!fs::exists(fs::path(root) / data_folder_marker, ec))
            return root + " is there and was not written by make_sample_data (it has no " + data_folder_marker +
                   "); it is left as it is: remove it yourself or give another OUTDIR";
        // A link to a folder of ours goes, the folder it names stays.
        fs::remove_all(root, ec);
        if (ec) throw std::runtime_error("cannot remove " + root + ": " + ec.message());
    }
    // Marked first, so that a run stopped half-way is still known as ours.
    DataFolder(root).write_text(data_folder_marker, "Written by make_sample_data, which replaces this folder.\n");
    return "";
}

void put_f32(std::vector<uint8_t>& b, float v) {
    uint32_t u;
    std::memcpy(&u, &v, 4);
    for (int i = 0; i < 4; ++i) b.push_back(uint8_t(u >> (8 * i)));
}

// The cast keeps the two's-complement bits and the bytes go lowest first on any host: -1 becomes
// FF FF FF FF.
void put_i32(std::vector<uint8_t>& b, int32_t v) {
    uint32_t u = uint32_t(v);
    for (int i = 0; i < 4; ++i) b.push_back(uint8_t(u >> (8 * i)));
}
