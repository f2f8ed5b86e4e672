// The JPEG decoder: colours, row order, greyscale, odd widths, trailing bytes,
// file and memory agreement and the refusal of streams libjpeg cannot decode.
#include <gtest/gtest.h>

#include <jpeglib.h>

#include <algorithm>
#include <cstdio>

#include "platform/pf_image.h"
#include "support/jpeg_encode.h"
#include "support/test_support.h"

namespace {

using Colour = TestColour;

Colour pixel_at(const RgbImage& image, int x, int y) {
    const uint8_t* p = image.pixels.data() + (static_cast<size_t>(image.width) * y + x) * 3;
    return {p[0], p[1], p[2]};
}

// Quality 100 still rounds through YCbCr, so a channel may be off by a little.
void expect_near_colour(Colour got, Colour want, const std::string& where) {
    EXPECT_NEAR(got.r, want.r, 3) << where;
    EXPECT_NEAR(got.g, want.g, 3) << where;
    EXPECT_NEAR(got.b, want.b, 3) << where;
}

RgbImage decode(const std::vector<uint8_t>& bytes) {
    return jpeg_read_memory(bytes.data(), bytes.size(), "test.jpg");
}

struct FlatCase {
    int width, height;
    Colour colour;
};

TEST(JpegRead, FlatColoursComeBackAtFullSizeForAnyWidth) {
    const FlatCase cases[] = {
        {8, 8, {255, 0, 0}},   {16, 4, {0, 255, 0}}, {4, 16, {0, 0, 255}},
        {5, 3, {200, 120, 40}}, {13, 7, {255, 255, 255}}, {1, 1, {0, 0, 0}},
        {33, 2, {17, 99, 230}},
    };
    for (const FlatCase& c : cases) {
        const std::string label = std::to_string(c.width) + "x" + std::to_string(c.height);
        RgbImage image = decode(flat_jpeg(c.width, c.height, c.colour));
        ASSERT_EQ(image.width, c.width) << label;
        ASSERT_EQ(image.height, c.height) << label;
        ASSERT_EQ(image.pixels.size(), static_cast<size_t>(c.width) * c.height * 3) << label;
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x) expect_near_colour(pixel_at(image, x, y), c.colour, label);
    }
}

// Quadrants of 16x16 pixels, aligned with the coder's blocks, so each stays flat.
TEST(JpegRead, TopRowComesFirstAndPixelsRunLeftToRight) {
    const Colour top_left{255, 0, 0}, top_right{0, 255, 0}, bottom_left{0, 0, 255}, bottom_right{255, 255, 0};
    auto quadrant = [&](int x, int y) {
        if (y < 16) return x < 16 ? top_left : top_right;
        return x < 16 ? bottom_left : bottom_right;
    };
    RgbImage image = decode(encode_jpeg(32, 32, quadrant));
    ASSERT_EQ(image.width, 32);
    ASSERT_EQ(image.height, 32);
    expect_near_colour(pixel_at(image, 4, 4), top_left, "top left");
    expect_near_colour(pixel_at(image, 27, 4), top_right, "top right");
    expect_near_colour(pixel_at(image, 4, 27), bottom_left, "bottom left");
    expect_near_colour(pixel_at(image, 27, 27), bottom_right, "bottom right");
}

TEST(JpegRead, GreyscaleGivesEqualChannels) {
    // Columns of 8 pixels, each one flat grey level, with an odd width at the end.
    auto grey = [](int x, int) {
        uint8_t v = static_cast<uint8_t>(30 + (x / 8) * 70);
        return Colour{v, v, v};
    };
    RgbImage image = decode(encode_jpeg(29, 8, grey, true));
    ASSERT_EQ(image.width, 29);
    ASSERT_EQ(image.height, 8);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 29; ++x) {
            Colour c = pixel_at(image, x, y);
            EXPECT_EQ(c.r, c.g) << x << "," << y;
            EXPECT_EQ(c.g, c.b) << x << "," << y;
        }
    for (int column = 0; column < 4; ++column)
        EXPECT_NEAR(pixel_at(image, column * 8 + 3, 4).r, 30 + column * 70, 2) << "column " << column;
}

// A packed image is decoded from the whole unpack buffer, stale bytes and all.
TEST(JpegRead, BytesAfterTheEndMarkerAreIgnored) {
    std::vector<uint8_t> bytes = flat_jpeg(9, 9, {10, 200, 90});
    RgbImage exact = decode(bytes);
    std::vector<uint8_t> padded = bytes;
    padded.resize(bytes.size() + 100000, 0xA5);
    padded.insert(padded.end(), bytes.begin(), bytes.end());
    RgbImage read = decode(padded);
    EXPECT_EQ(read.width, exact.width);
    EXPECT_EQ(read.height, exact.height);
    EXPECT_EQ(read.pixels, exact.pixels);
}

// libjpeg's own decode with every parameter left at its default (the accurate
// integer transform, smooth chroma upsampling, full scale), rows top first.
std::vector<uint8_t> default_decode(const std::vector<uint8_t>& bytes) {
    jpeg_decompress_struct cinfo;
    jpeg_error_mgr err;
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, bytes.data(), static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&cinfo, TRUE);
    cinfo.out_color_space = JCS_RGB;
    jpeg_start_decompress(&cinfo);
    std::vector<uint8_t> rgb(static_cast<size_t>(cinfo.output_width) * cinfo.output_height * 3);
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = rgb.data() + static_cast<size_t>(cinfo.output_scanline) * cinfo.output_width * 3;
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return rgb;
}

// Detail in every block, where a faster transform or a plainer upsampling
// would move some pixels by a step.
TEST(JpegRead, DetailedImagesDecodeAsLibjpegsDefaultDecodeByteForByte) {
    const auto noise = [](int x, int y) {
        const unsigned h = static_cast<unsigned>(x) * 73856093u ^ static_cast<unsigned>(y) * 19349663u;
        return TestColour{static_cast<uint8_t>(h), static_cast<uint8_t>(h >> 8), static_cast<uint8_t>(x * 9 + y * 5)};
    };
    for (bool greyscale : {false, true}) {
        SCOPED_TRACE(greyscale ? "greyscale" : "colour");
        const std::vector<uint8_t> bytes = encode_jpeg(37, 29, noise, greyscale);
        const RgbImage image = decode(bytes);
        ASSERT_EQ(image.width, 37);
        ASSERT_EQ(image.height, 29);
        EXPECT_TRUE(image.pixels == default_decode(bytes));
    }
}

TEST(JpegRead, FileAndMemoryDecodeAlike) {
    ScopedTempDir dir;
    ScopedChdir chdir(dir.path());
    std::vector<uint8_t> bytes = encode_jpeg(21, 11, [](int x, int y) {
        return Colour{static_cast<uint8_t>(x * 12), static_cast<uint8_t>(y * 20), 128};
    });
    write_bytes(dir.file("Data/Leaf.jpg"), bytes);
    testing::internal::CaptureStderr();
    RgbImage from_file = jpeg_read_file("data\\leaf.jpg");
    RgbImage from_memory = decode(bytes);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "a sound stream decodes without a word";
    EXPECT_EQ(from_file.width, 21);
    EXPECT_EQ(from_file.height, 11);
    EXPECT_EQ(from_file.pixels, from_memory.pixels);
}

TEST(JpegReadDeath, UndecodableStreamsNameTheImage) {
    const std::vector<uint8_t> zeros(64, 0);
    EXPECT_EXIT(jpeg_read_memory(zeros.data(), zeros.size(), "data/font.jpg.packed"),
                ::testing::ExitedWithCode(1),
                "JPEG error: \"data/font.jpg.packed\": Not a JPEG file: starts with 0x00 0x00");

    const std::vector<uint8_t> bytes = flat_jpeg(8, 8, {1, 2, 3});
    const std::vector<uint8_t> header_only(bytes.begin(), bytes.begin() + 20);
    EXPECT_EXIT(jpeg_read_memory(header_only.data(), header_only.size(), "cut.jpg"),
                ::testing::ExitedWithCode(1), "JPEG error: \"cut.jpg\": ");

    EXPECT_EXIT(jpeg_read_memory(bytes.data(), 0, "empty.jpg"), ::testing::ExitedWithCode(1),
                "JPEG error: \"empty.jpg\": ");
}

// Detail in every block, so that every part of the file holds image data.
std::vector<uint8_t> busy_jpeg(int width, int height, bool progressive = false) {
    return encode_jpeg(
        width, height,
        [](int x, int y) {
            return Colour{static_cast<uint8_t>(x * 37 + y * 11), static_cast<uint8_t>((x * x + y * 3) * 5),
                          static_cast<uint8_t>((x ^ y) * 9)};
        },
        false, progressive);
}

// The offset of the n-th marker of the given kind (0xDA: start of scan).
size_t marker_at(const std::vector<uint8_t>& bytes, uint8_t kind, int n) {
    for (size_t i = 0; i + 1 < bytes.size(); ++i)
        if (bytes[i] == 0xFF && bytes[i + 1] == kind && n-- == 0) return i;
    return bytes.size();
}

// Image data that ends early is a corrupt file, not a picture with grey rows;
// a baseline file that lacks only its end marker still loads.
TEST(JpegReadDeath, DataEndingBeforeTheImageIsRefused) {
    const std::vector<uint8_t> baseline = busy_jpeg(64, 48);
    const std::vector<uint8_t> progressive = busy_jpeg(64, 48, true);
    const struct {
        const char* what;
        const std::vector<uint8_t>& bytes;
        size_t keep;
        bool refused;
    } cases[] = {
        {"baseline cut to 60 %", baseline, baseline.size() * 6 / 10, true},
        {"baseline cut in its last bytes of data", baseline, baseline.size() - 3, true},
        {"baseline cut after its first scan header", baseline, marker_at(baseline, 0xDA, 0) + 20, true},
        {"baseline without its end marker", baseline, baseline.size() - 2, false},
        {"progressive cut to 60 %", progressive, progressive.size() * 6 / 10, true},
        {"progressive cut before its second scan", progressive, marker_at(progressive, 0xDA, 1), true},
    };
    const RgbImage whole = decode(baseline);
    // Image data that stops at an end marker is a damaged file, not a cut
    // one: it is only warned about.
    std::vector<uint8_t> holed(baseline.begin(), baseline.begin() + baseline.size() * 6 / 10);
    holed.insert(holed.end(), {0xFF, 0xD9});
    testing::internal::CaptureStderr();
    const RgbImage damaged = jpeg_read_memory(holed.data(), holed.size(), "data\\holed.jpg");
    EXPECT_EQ(testing::internal::GetCapturedStderr().rfind("JPEG warning: \"data\\holed.jpg\": ", 0), 0u);
    EXPECT_EQ(damaged.pixels.size(), whole.pixels.size());
    for (const auto& c : cases) {
        ASSERT_LT(c.keep, c.bytes.size()) << c.what;
        if (c.refused) {
            EXPECT_EXIT(jpeg_read_memory(c.bytes.data(), c.keep, "data\\cut.jpg"), ::testing::ExitedWithCode(1),
                        "JPEG error: \"data.cut\\.jpg\": premature end of data \\(file cut short\\)")
                << c.what;
        } else {
            const RgbImage image = jpeg_read_memory(c.bytes.data(), c.keep, "data\\cut.jpg");
            EXPECT_EQ(image.pixels, whole.pixels) << c.what;
        }
    }
}

// The size in a frame header, as (height, width) after the marker and its
// length and precision bytes.
std::vector<uint8_t> with_claimed_size(std::vector<uint8_t> bytes, uint16_t width, uint16_t height) {
    const size_t sof = marker_at(bytes, 0xC0, 0);
    bytes.at(sof + 5) = static_cast<uint8_t>(height >> 8);
    bytes.at(sof + 6) = static_cast<uint8_t>(height);
    bytes.at(sof + 7) = static_cast<uint8_t>(width >> 8);
    bytes.at(sof + 8) = static_cast<uint8_t>(width);
    return bytes;
}

// A size above the bound is refused from the header, before anything is
// allocated for it; the bound itself is taken.
TEST(JpegReadDeath, ImagesLargerThanTheBoundAreRefused) {
    const std::vector<uint8_t> small = flat_jpeg(8, 8, {9, 9, 9});
    const struct {
        std::vector<uint8_t> bytes;
        int32_t max_side;
        const char* fault;  // nullptr: loads
    } cases[] = {
        {with_claimed_size(small, 20000, 20000), image_max_side, "image of 20000 x 20000 pixels"},
        {with_claimed_size(small, 65500, 65500), image_max_side, "image of 65500 x 65500 pixels"},
        {flat_jpeg(4097, 8, {1, 2, 3}), image_max_side, "image of 4097 x 8 pixels, larger than 4096 x 4096"},
        {flat_jpeg(8, 4097, {1, 2, 3}), image_max_side, "image of 8 x 4097 pixels, larger than 4096 x 4096"},
        {flat_jpeg(4096, 8, {1, 2, 3}), image_max_side, nullptr},
        {flat_jpeg(8, 4096, {1, 2, 3}), image_max_side, nullptr},
        {flat_jpeg(65, 8, {1, 2, 3}), 64, "image of 65 x 8 pixels, larger than 64 x 64"},
        {flat_jpeg(64, 64, {1, 2, 3}), 64, nullptr},
    };
    for (const auto& c : cases) {
        if (c.fault) {
            EXPECT_EXIT(jpeg_read_memory(c.bytes.data(), c.bytes.size(), "data\\big.jpg", c.max_side),
                        ::testing::ExitedWithCode(1), std::string("JPEG error: \"data.big\\.jpg\": ") + c.fault);
        } else {
            const RgbImage image = jpeg_read_memory(c.bytes.data(), c.bytes.size(), "data\\big.jpg", c.max_side);
            EXPECT_LE(std::max(image.width, image.height), c.max_side);
            EXPECT_EQ(image.pixels.size(), static_cast<size_t>(image.width) * image.height * 3);
        }
    }
}

TEST(JpegReadDeath, MissingFileIsTheInputOutputError) {
    ScopedTempDir dir;
    ScopedChdir chdir(dir.path());
    EXPECT_EXIT(jpeg_read_file("data\\none.jpg"), ::testing::ExitedWithCode(1),
                "I/O error: cannot open \"data.none.jpg\"");
}

}  // namespace
