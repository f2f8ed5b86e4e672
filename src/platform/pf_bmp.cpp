// The reader of prepared 32-bit BMP files: every header field is checked
// against the file before it is used, and any other file is refused.
#include <cstring>
#include <vector>

#include "platform/pf_files.h"
#include "platform/pf_image.h"

namespace {

// A 14-byte file header comes first, then an info header of at least 40 bytes. The offsets read
// below (10 and 14, then 18 to 33) fall inside these 54 bytes.
constexpr size_t file_header_size = 14;
constexpr size_t info_header_size = 40;
// These are the BMP compression codes for uncompressed pixels and for pixels described by bit
// masks. No other code is accepted.
constexpr uint32_t bi_rgb = 0;
constexpr uint32_t bi_bitfields = 3;

// Holds the caller's path by reference, so it must not outlive bmp_read. Holds the whole file in
// data, and every read below goes through need first.
struct BmpBytes {
    const std::string& path;
    std::vector<uint8_t> data;

    [[noreturn]] void refuse(const std::string& fault) const {
        fatal_error("BMP error: \"" + path + "\": " + fault);
    }
    [[noreturn]] void truncated(const char* what) const {
        refuse(std::string("truncated ") + what + " (file of " + std::to_string(data.size()) + " bytes)");
    }
    // Never computes offset + size, so huge header values cannot wrap around. For example, on a
    // 100-byte file, need(96, 8) finds 8 > 100 - 96 and reports truncation.
    void need(uint64_t offset, uint64_t size, const char* what) const {
        if (offset > data.size() || size > data.size() - offset) truncated(what);
    }
    // Reads little-endian, the byte order BMP uses.
    uint32_t u32(size_t at) const {
        need(at, 4, "header");
        return uint32_t(data[at]) | uint32_t(data[at + 1]) << 8 | uint32_t(data[at + 2]) << 16 |
               uint32_t(data[at + 3]) << 24;
    }
    uint16_t u16(size_t at) const {
        need(at, 2, "header");
        return static_cast<uint16_t>(data[at] | data[at + 1] << 8);
    }
    // Reinterprets the bits as two's complement, so a stored height of 0xFFFFFFFD reads as -3.
    int32_t s32(size_t at) const { return static_cast<int32_t>(u32(at)); }
};

// Reads the whole file in 64 KiB blocks until read_some returns 0. A read error ends the program
// inside read_some.
std::vector<uint8_t> read_file(const std::string& path) {
    InputFile file(path);
    std::vector<uint8_t> data;
    uint8_t block[65536];
    while (size_t got = file.read_some(block, sizeof block)) data.insert(data.end(), block, block + got);
    return data;
}

// Bit fields are accepted only when they give the usual byte order, so every
// pixel still reads as blue, green, red and an ignored byte.
void check_masks(const BmpBytes& bmp) {
    size_t at = file_header_size + info_header_size;  // inside the header from version 2 on, else after it
    // The three masks are red, green and blue, in that order.
    bmp.need(at, 12, "bit masks");
    if (bmp.u32(at) != 0x00FF0000 || bmp.u32(at + 4) != 0x0000FF00 || bmp.u32(at + 8) != 0x000000FF)
        bmp.refuse("unsupported bit masks");
}

}  // namespace

// Checks everything before any allocation: the whole 54-byte header, the signature, the declared
// header size, 32 bits per pixel, the compression, the size, the pixel offset, the data length and
// the size limit.
RgbImage bmp_read(const std::string& path, int32_t max_side) {
    BmpBytes bmp{path, read_file(path)};
    bmp.need(0, file_header_size + info_header_size, "header");
    if (bmp.data[0] != 'B' || bmp.data[1] != 'M') bmp.refuse("not a BMP file");
    uint32_t pixel_offset = bmp.u32(10);
    uint32_t header_size = bmp.u32(14);
    if (header_size < info_header_size) bmp.refuse("header of " + std::to_string(header_size) + " bytes");
    // Longer headers such as 108 or 124 bytes are allowed, but all of the declared length must be
    // in the file.
    bmp.need(file_header_size, header_size, "header");
    int32_t width = bmp.s32(18);
    int32_t height = bmp.s32(22);
    uint16_t bits = bmp.u16(28);
    uint32_t compression = bmp.u32(30);
    if (bits != 32) bmp.refuse(std::to_string(bits) + " bits per pixel, expected 32");
    uint64_t header_end = file_header_size + uint64_t(header_size);
    if (compression == bi_bitfields) {
        check_masks(bmp);
        // A 40-byte header leaves the masks outside it, so the pixel data must start after them.
        // In that case header_end is 54 + 12 = 66.
        if (header_size == info_header_size) header_end += 12;
    } else if (compression != bi_rgb) {
        bmp.refuse("compression " + std::to_string(compression) + ", expected none");
    }
    // Refusing INT32_MIN keeps the row count within image.height's int32_t.
    if (width <= 0 || height == 0 || height == INT32_MIN)
        bmp.refuse("size " + std::to_string(width) + " x " + std::to_string(height));

    bool top_down = height < 0;
    // A negative height marks top-down storage. For example, -3 gives 3 rows, stored top first.
    uint64_t rows = top_down ? uint64_t(-int64_t(height)) : uint64_t(height);
    // Each pixel takes 4 bytes, so a row is already a multiple of 4 bytes and has no padding.
    uint64_t row_bytes = uint64_t(width) * 4;
    if (pixel_offset < header_end)
        bmp.refuse("pixel data at " + std::to_string(pixel_offset) + ", inside the header");
    // Compared by division: rows * row_bytes may not fit 64 bits.
    bmp.need(pixel_offset, 0, "pixel data");
    // need(pixel_offset, 0) above keeps this subtraction from wrapping. For example, with 1000
    // bytes after the offset and a width of 10 (40 bytes a row), at most 25 rows are allowed.
    if (rows > (bmp.data.size() - pixel_offset) / row_bytes) bmp.truncated("pixel data");
    if (uint64_t(width) > uint64_t(max_side) || rows > uint64_t(max_side))
        bmp.refuse("image of " + std::to_string(width) + " x " + std::to_string(rows) + " pixels, larger than " +
                   std::to_string(max_side) + " x " + std::to_string(max_side));

    RgbImage image;
    image.width = width;
    image.height = static_cast<int32_t>(rows);
    image.pixels.resize(size_t(row_bytes / 4 * rows * 3));
    for (uint64_t y = 0; y < rows; ++y) {
        // Bottom-up files store the top row last, so output row 0 comes from stored row rows - 1.
        uint64_t stored_row = top_down ? y : rows - 1 - y;
        const uint8_t* in = bmp.data.data() + pixel_offset + stored_row * row_bytes;
        uint8_t* out = image.pixels.data() + y * uint64_t(width) * 3;
        for (int32_t x = 0; x < width; ++x, in += 4, out += 3) {
            // The stored order is blue, green, red, and the fourth byte is dropped.
            out[0] = in[2];
            out[1] = in[1];
            out[2] = in[0];
        }
    }
    return image;
}
