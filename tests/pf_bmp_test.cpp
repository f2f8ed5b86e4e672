// Tests of the 32-bit BMP reader on bitmaps built in memory.
#include <gtest/gtest.h>

#include <functional>

#include "platform/pf_image.h"
#include "support/test_support.h"

namespace {

// A 3x2 picture, top row first, as RGB.
const std::vector<uint8_t> picture_rgb = {
    255, 0, 0,   0, 255, 0,   0, 0, 255,     // red, green, blue
    10, 20, 30,  40, 50, 60,  200, 100, 0,
};
constexpr int picture_w = 3, picture_h = 2;

// Writes v as four little-endian bytes, so 0x00FF0000 lands as 00 00 FF 00 from b[at]; indexing is
// unchecked, so at + 3 must lie inside b.
void put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// The defaults describe a valid file: bottom-up, uncompressed, 32 bits, 40-byte info header. The
// masks are written only when compression is 3. They pick red from the third byte, green from the
// second and blue from the first, which matches the blue, green, red order make_bmp stores.
struct BmpLayout {
    bool top_down = false;
    uint32_t compression = 0;
    uint32_t header_size = 40;
    uint16_t bits = 32;
    uint32_t masks[3] = {0x00FF0000, 0x0000FF00, 0x000000FF};
};

// BITMAPFILEHEADER + info header (+ masks after a 40-byte header for bit
// fields) + rows of blue, green, red and a filler byte.
std::vector<uint8_t> make_bmp(const BmpLayout& layout) {
    // With a 40-byte header, the three masks follow it as 12 extra bytes; a 108-byte header
    // already has room for them, so nothing is added.
    bool masks_after = layout.compression == 3 && layout.header_size == 40;
    // Pixel data offset: 14 + 40 = 54 by default, 66 for bit fields after a 40-byte header, 122
    // for a 108-byte header.
    size_t offset = 14 + layout.header_size + (masks_after ? 12 : 0);
    // Rows need no padding because 4-byte pixels keep every row a multiple of four; here 3 * 2 * 4
    // = 24 pixel bytes. Zero filling leaves the planes high byte and the reserved fields at zero.
    std::vector<uint8_t> b(offset + picture_w * picture_h * 4, 0);
    b[0] = 'B';
    b[1] = 'M';
    put32(b, 2, static_cast<uint32_t>(b.size()));
    put32(b, 10, static_cast<uint32_t>(offset));
    put32(b, 14, layout.header_size);
    put32(b, 18, picture_w);
    // A negative height marks top-down rows; -2 is stored as 0xFFFFFFFE.
    put32(b, 22, static_cast<uint32_t>(layout.top_down ? -picture_h : picture_h));
    b[26] = 1;
    // Only the low byte is set, since the high byte is already zero and 24, 32 and 64 all fit in
    // one byte.
    b[28] = static_cast<uint8_t>(layout.bits);
    put32(b, 30, layout.compression);
    // The masks go at 54, right after a 40-byte header, which is also the same spot inside a
    // 108-byte header.
    if (layout.compression == 3)
        for (int i = 0; i < 3; ++i) put32(b, 54 + 4 * i, layout.masks[i]);
    for (int y = 0; y < picture_h; ++y) {
        // Bottom-up files store the top picture row last: y = 0 goes to stored row 1 here.
        int stored = layout.top_down ? y : picture_h - 1 - y;
        for (int x = 0; x < picture_w; ++x) {
            const uint8_t* rgb = &picture_rgb[(y * picture_w + x) * 3];
            // For example, offset 54, stored row 1 and x = 2 give byte 54 + (3 + 2) * 4 = 74.
            uint8_t* px = &b[offset + (stored * picture_w + x) * 4];
            px[0] = rgb[2];
            px[1] = rgb[1];
            px[2] = rgb[0];
            px[3] = 0x5A;  // ignored
        }
    }
    return b;
}

// chdir_ is built from dir_.path(), so dir_ must stay declared first; members are initialised in
// declaration order.
class BmpTest : public ::testing::Test {
protected:
    BmpTest() : chdir_(dir_.path()) {}
    ScopedTempDir dir_;
    ScopedChdir chdir_;
};

TEST_F(BmpTest, RowOrdersAndMaskFormsGiveTheSamePicture) {
    struct Case {
        const char* what;
        BmpLayout layout;
    };
    BmpLayout bottom_up, top_down, fields40, fields108;
    top_down.top_down = true;
    fields40.compression = 3;
    fields108.compression = 3;
    fields108.header_size = 108;
    fields108.top_down = true;
    const Case cases[] = {
        {"bottom-up", bottom_up},
        {"top-down", top_down},
        {"bit fields after a 40-byte header", fields40},
        {"bit fields inside a 108-byte header", fields108},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The file is written with capitals and slashes but read with lower case and backslashes,
        // so each case also goes through the path mapping.
        write_bytes(dir_.file("Data/Pic.jpg.cashed.bmp"), make_bmp(c.layout));
        RgbImage image = bmp_read("data\\pic.jpg.cashed.bmp");
        EXPECT_EQ(image.width, picture_w);
        EXPECT_EQ(image.height, picture_h);
        // The filler byte must be dropped and rows returned top first, as RGB, whatever the stored
        // order.
        EXPECT_EQ(image.pixels, picture_rgb);
    }
}

TEST_F(BmpTest, OtherOrDamagedFilesAreRefused) {
    struct Case {
        const char* fault;
        std::function<void(std::vector<uint8_t>&)> damage;
        BmpLayout layout;
    };
    BmpLayout rgb24, rgb64, rle, odd_masks, odd_green;
    rgb24.bits = 24;
    rgb64.bits = 64;
    rle.compression = 1;
    odd_masks.compression = 3;
    odd_masks.masks[0] = 0x000000FF;
    odd_masks.masks[2] = 0x00FF0000;
    odd_green.compression = 3;
    odd_green.masks[1] = 0xFF000000;
    // Leaves the bytes exactly as make_bmp built them; {} as a layout gives the valid default
    // file.
    auto none = [](std::vector<uint8_t>&) {};
    const Case cases[] = {
        {"24 bits per pixel, expected 32", none, rgb24},
        {"64 bits per pixel, expected 32", none, rgb64},
        {"compression 1, expected none", none, rle},
        {"unsupported bit masks", none, odd_masks},
        {"unsupported bit masks", none, odd_green},
        {"not a BMP file", [](std::vector<uint8_t>& b) { b[0] = 'X'; }, {}},
        {"not a BMP file", [](std::vector<uint8_t>& b) { b[1] = 'A'; }, {}},
        {"truncated pixel data", [](std::vector<uint8_t>& b) { b.resize(b.size() - 1); }, {}},
        {"truncated header", [](std::vector<uint8_t>& b) { b.resize(30); }, {}},
        {"truncated header", [](std::vector<uint8_t>& b) { put32(b, 14, 0x7FFFFFF0); }, {}},
        {"header of 12 bytes", [](std::vector<uint8_t>& b) { put32(b, 14, 12); }, {}},
        {"truncated pixel data", [](std::vector<uint8_t>& b) { put32(b, 10, 0xFFFFFFF0); }, {}},
        {"pixel data at 20, inside the header", [](std::vector<uint8_t>& b) { put32(b, 10, 20); }, {}},
        // Sizes whose byte count overflows 32 bits must still be caught.
        {"truncated pixel data", [](std::vector<uint8_t>& b) { put32(b, 18, 0x7FFFFFFF); put32(b, 22, 0x7FFFFFFF); }, {}},
        {"size 0 x 2", [](std::vector<uint8_t>& b) { put32(b, 18, 0); }, {}},
        {"size 3 x 0", [](std::vector<uint8_t>& b) { put32(b, 22, 0); }, {}},
        {"size -3 x 2", [](std::vector<uint8_t>& b) { put32(b, 18, static_cast<uint32_t>(-3)); }, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        std::vector<uint8_t> bytes = make_bmp(c.layout);
        c.damage(bytes);
        write_bytes(dir_.file("data/X.bmp"), bytes);
        // EXPECT_EXIT runs each read in a child process, so one exit does not end the loop. The
        // pattern is a regular expression: ^ anchors the start, and the path's backslash and dots
        // are escaped.
        EXPECT_EXIT(bmp_read("data\\x.bmp"), ::testing::ExitedWithCode(1),
                    std::string("^BMP error: \"data\\\\x\\.bmp\": ") + c.fault);
    }
}

// A side above the bound is refused, whole pixel data or not; the bound
// itself is taken.
TEST_F(BmpTest, ImagesLargerThanTheBoundAreRefused) {
    const struct {
        int32_t width, height, max_side;
        const char* fault;  // nullptr: loads
    } cases[] = {
        {4096, 1, image_max_side, nullptr},
        {1, -4096, image_max_side, nullptr},
        {4097, 1, image_max_side, "image of 4097 x 1 pixels, larger than 4096 x 4096"},
        {2, 4097, image_max_side, "image of 2 x 4097 pixels, larger than 4096 x 4096"},
        {1, -4097, image_max_side, "image of 1 x 4097 pixels, larger than 4096 x 4096"},
        {64, 64, 64, nullptr},
        {65, 3, 64, "image of 65 x 3 pixels, larger than 64 x 64"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        // A negative height stands for top-down rows; the row count is its magnitude, e.g. -4097
        // gives 4097.
        const uint64_t rows = c.height < 0 ? -c.height : c.height;
        // The buffer is sized for the whole pixel data, e.g. 54 + 4096 * 1 * 4 bytes, so only the
        // side bound can refuse it.
        std::vector<uint8_t> b(54 + c.width * rows * 4, 0x11);
        std::vector<uint8_t> header = make_bmp({});
        // Only the 54-byte default header is kept; its file size field still holds the 3 x 2
        // file's size, so loading relies on the reader not checking that field.
        std::copy(header.begin(), header.begin() + 54, b.begin());
        put32(b, 18, static_cast<uint32_t>(c.width));
        put32(b, 22, static_cast<uint32_t>(c.height));
        write_bytes(dir_.file("data/big.bmp"), b);
        if (c.fault) {
            EXPECT_EXIT(bmp_read("data\\big.bmp", c.max_side), ::testing::ExitedWithCode(1),
                        std::string("^BMP error: \"data\\\\big\\.bmp\": ") + c.fault);
        } else {
            const RgbImage image = bmp_read("data\\big.bmp", c.max_side);
            EXPECT_EQ(image.width, c.width);
            // The height is reported positive for top-down files too.
            EXPECT_EQ(image.height, static_cast<int32_t>(rows));
        }
    }
}

// A missing file is an I/O error from the file layer, not a BMP error.
TEST_F(BmpTest, MissingFileIsTheIoError) {
    EXPECT_EXIT(bmp_read("data\\none.bmp"), ::testing::ExitedWithCode(1),
                "I/O error: cannot open \"data\\\\none\\.bmp\"");
}

}  // namespace
