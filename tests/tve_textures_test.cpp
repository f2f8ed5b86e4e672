// The texture table and loaders: lookups, image variants, texture lists,
// filters, alpha images and the pixels the GL receives, read back on the
// offscreen context.
#include "engine/tve_textures.h"

#include <GL/gl.h>
#include <GL/glu.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>

#include "common/tve_log.h"
#include "lzhuf/lzhuf_encode.h"
#include "platform/pf_image.h"
#include "support/jpeg_encode.h"
#include "support/test_support.h"

namespace {

using Colour = TestColour;
using PixelFn = std::function<Colour(int, int)>;

// Built on the heap and emptied with texture_table_clear, the same call the tests use to reset a
// table, so every table starts at count 0.
std::unique_ptr<TTextureTable> empty_table() {
    auto table = std::make_unique<TTextureTable>();
    texture_table_clear(*table);
    return table;
}

// Little-endian, lowest byte first: 54 is written as 36 00 00 00.
void put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// A bottom-up 32-bit BMP: blue, green, red and a fourth byte the reader ignores.
std::vector<uint8_t> bmp32(int width, int height, const PixelFn& pixel) {
    // 54 bytes of headers, a 14-byte file header and the 40-byte info header, then 4 bytes per
    // pixel with no row padding; an 8x8 image gives 310 bytes. The zero fill leaves the
    // compression field at 30 as 0.
    std::vector<uint8_t> b(54 + static_cast<size_t>(width) * height * 4, 0);
    b[0] = 'B';
    b[1] = 'M';
    // File size at 2, pixel data offset at 10, info header size at 14, width at 18 and height at
    // 22; a positive height marks the rows as stored bottom-up.
    put32(b, 2, static_cast<uint32_t>(b.size()));
    put32(b, 10, 54);
    put32(b, 14, 40);
    put32(b, 18, static_cast<uint32_t>(width));
    put32(b, 22, static_cast<uint32_t>(height));
    // One plane at offset 26, 32 bits per pixel at 28.
    b[26] = 1;
    b[28] = 32;
    size_t at = 54;
    // Stored row 0 is the bottom image row, so the first call asks for y = height - 1; the
    // painters always see y = 0 as the top.
    for (int stored = 0; stored < height; ++stored)
        for (int x = 0; x < width; ++x, at += 4) {
            Colour c = pixel(x, height - 1 - stored);
            b[at] = c.b;
            b[at + 1] = c.g;
            b[at + 2] = c.r;
            // A non-zero filler, so a reader that used this byte as colour or alpha would show it
            // in the read-back pixels.
            b[at + 3] = 0x5A;
        }
    return b;
}

std::vector<uint8_t> flat_bmp(int width, int height, Colour c) {
    return bmp32(width, height, [c](int, int) { return c; });
}

// Pixels of one level, packed without row padding at channels bytes each; at() counts rows, then
// columns, so x = 2, y = 1 of a 32-wide RGB level is byte (32 + 2) * 3 = 102.
struct Level0 {
    int width = 0, height = 0, channels = 0;
    std::vector<uint8_t> pixels;
    const uint8_t* at(int x, int y) const { return &pixels[(static_cast<size_t>(width) * y + x) * channels]; }
};

// Level 0 of a texture as the GL holds it; row 0 of the data is t = 0.
Level0 read_level0(uint32_t id, GLenum format) {
    Level0 level;
    // Only GL_RGBA is read with 4 channels; every other format is read as 3.
    level.channels = format == GL_RGBA ? 4 : 3;
    glBindTexture(GL_TEXTURE_2D, id);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &level.width);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &level.height);
    level.pixels.resize(static_cast<size_t>(level.width) * level.height * level.channels);
    // Pack alignment 1 so that rows of an odd byte length, such as 5 RGB pixels in 15 bytes, come
    // back unpadded and fit the buffer sized above; afterwards it returns to the default of 4.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, format, GL_UNSIGNED_BYTE, level.pixels.data());
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    return level;
}

// Only the first three bytes, so the alpha of an RGBA level is ignored here.
Colour colour_at(const Level0& level, int x, int y) {
    const uint8_t* p = level.at(x, y);
    return {p[0], p[1], p[2]};
}

// Each channel is checked within the tolerance, by default 3, since JPEG decoding and resampling
// move colours by a few steps.
void expect_near_colour(Colour got, Colour want, const std::string& where, int tolerance = 3) {
    EXPECT_NEAR(got.r, want.r, tolerance) << where;
    EXPECT_NEAR(got.g, want.g, tolerance) << where;
    EXPECT_NEAR(got.b, want.b, tolerance) << where;
}

GLint texture_parameter(uint32_t id, GLenum name) {
    GLint value = 0;
    glBindTexture(GL_TEXTURE_2D, id);
    glGetTexParameteriv(GL_TEXTURE_2D, name, &value);
    return value;
}

GLint gl_integer(GLenum name) {
    GLint value = 0;
    glGetIntegerv(name, &value);
    return value;
}

// Returns the message part of the last complete line: the file must end in CR LF, which is
// dropped; the line starts after the previous CR LF, or at the start if there is only one; the
// text after the first " : " is returned. For "12:00:00 : a\r\n12:00:01 : Data\sky.jpg\r\n" the
// result is "Data\sky.jpg". A file without the final CR LF, or a line without the separator, gives
// "".
std::string last_log_message() {
    std::vector<uint8_t> bytes = read_bytes("loading.log");
    std::string text(bytes.begin(), bytes.end());
    if (text.size() < 2 || text.compare(text.size() - 2, 2, "\r\n") != 0) return "";
    text.resize(text.size() - 2);
    size_t start = text.rfind("\r\n");
    std::string line = start == std::string::npos ? text : text.substr(start + 2);
    size_t sep = line.find(" : ");
    return sep == std::string::npos ? "" : line.substr(sep + 3);
}

// ---- The name table ----

TEST(TextureTable, LookupsAreExactCaseSensitiveAndFirstMatchWins) {
    // Forty characters: the lookups below find the entry by its first 32 characters but by neither
    // the whole name nor 31 of them, so names are kept cut to 32.
    const std::string forty = "abcdefghijklmnopqrstuvwxyz0123456789ABCD";
    auto table = empty_table();
    texture_table_add(*table, "font", 11);
    texture_table_add(*table, "Sky", 12);
    texture_table_add(*table, "sky", 13);
    texture_table_add(*table, "font", 14);
    texture_table_add(*table, forty, 15);
    // The duplicate "font" is still added, so the count is 5.
    EXPECT_EQ(table->count, 5);

    const struct {
        std::string name;
        uint32_t id;
    } cases[] = {
        {"font", 11}, {"Sky", 12},   {"sky", 13}, {"SKY", 0},           {"fon", 0},
        {"fonts", 0}, {"", 0},       {forty, 0},  {forty.substr(0, 32), 15},
        {forty.substr(0, 31), 0},
    };
    // "SKY", "fon" and "fonts" all miss, so a match is exact and case-sensitive; "font" finds 11,
    // the earlier of its two entries, and 0 means not found.
    for (const auto& c : cases) {
        EXPECT_EQ(texture_find(*table, c.name), c.id) << '"' << c.name << '"';
        // A prefix and a key find what their joined name finds, wherever the cut falls.
        for (size_t cut = 0; cut <= c.name.size(); ++cut)
            EXPECT_EQ(texture_find(*table, c.name.substr(0, cut), c.name.substr(cut)), c.id)
                << '"' << c.name.substr(0, cut) << "\" + \"" << c.name.substr(cut) << '"';
    }

    // After clearing, the count is 0 and the earlier names find 0.
    texture_table_clear(*table);
    EXPECT_EQ(table->count, 0);
    EXPECT_EQ(texture_find(*table, "font"), 0u);
}

TEST(TextureTableDeath, EntryBeyondTheCapacityIsRefused) {
    auto table = empty_table();
    // Ids run from 1, so "t999" finds 1000 only if the table holds entries up to index 999.
    for (int i = 0; i < texture_table_capacity; ++i) texture_table_add(*table, "t" + std::to_string(i), i + 1);
    EXPECT_EQ(table->count, texture_table_capacity);
    EXPECT_EQ(texture_find(*table, "t999"), 1000u);
    // Runs in a child process, so the table here is left unchanged; the extra entry ends that
    // process with code 1 and a message naming it.
    EXPECT_EXIT(texture_table_add(*table, "yard.leaf", 5000), ::testing::ExitedWithCode(1),
                "Texture table full: cannot add \"yard.leaf\"");
}

// ---- Loaders on the offscreen GL context ----

class TextureGl : public ::testing::Test {
protected:
    // Makes the offscreen context current, switches logging off for tests that do not want it, and
    // disables texturing so that tests checking that a call enables it start from off.
    void SetUp() override {
        gl_test_context();
        log_enabled = false;
        glDisable(GL_TEXTURE_2D);
    }
    void TearDown() override { log_enabled = false; }

    // Members are built in order: the directory, the change of working directory into it, then a
    // fresh empty table for each test.
    ScopedTempDir dir;
    ScopedChdir chdir{dir.path()};
    std::unique_ptr<TTextureTable> table = empty_table();
};

// Another texture is bound first, so binding 0 on a miss is visible rather than a left-over
// binding.
TEST_F(TextureGl, BindEnablesTexturingAndBindsTheFoundNameOrZero) {
    GLuint other = 0;
    glGenTextures(1, &other);
    glBindTexture(GL_TEXTURE_2D, other);
    texture_bind(*table, "font");
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
    EXPECT_EQ(gl_integer(GL_TEXTURE_BINDING_2D), 0);

    // The same GL name is now registered under "font", so the same call binds it.
    texture_table_add(*table, "font", other);
    glDisable(GL_TEXTURE_2D);
    texture_bind(*table, "font");
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
    EXPECT_EQ(gl_integer(GL_TEXTURE_BINDING_2D), static_cast<GLint>(other));

    // The two-part form: prefix and key.
    glDisable(GL_TEXTURE_2D);
    texture_bind(*table, "fo", "nt");
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
    EXPECT_EQ(gl_integer(GL_TEXTURE_BINDING_2D), static_cast<GLint>(other));
    // "fo" and "n" join to "fon", which misses, so 0 is bound again.
    texture_bind(*table, "fo", "n");
    EXPECT_EQ(gl_integer(GL_TEXTURE_BINDING_2D), 0);
}

// Four quadrants of distinct colours show whether the image reaches the GL upside down.
TEST_F(TextureGl, JpegReachesTheGlTopRowFirst) {
    const Colour top_left{255, 0, 0}, top_right{0, 255, 0}, bottom_left{0, 0, 255}, bottom_right{255, 255, 255};
    const std::vector<uint8_t> jpeg = encode_jpeg(32, 32, [&](int x, int y) {
        if (y < 16) return x < 16 ? top_left : top_right;
        return x < 16 ? bottom_left : bottom_right;
    });
    write_bytes(dir.file("data/quad.jpg"), jpeg);

    // The path uses backslashes and other letter case than the file written as data/quad.jpg, and
    // the test expects it to be found.
    const uint32_t id = texture_load("Data\\Quad.jpg", GL_NEAREST, GL_LINEAR);
    EXPECT_NE(id, 0u);
    EXPECT_EQ(gl_integer(GL_TEXTURE_BINDING_2D), static_cast<GLint>(id));
    // After the load the new texture stays bound, texturing stays off, the unpack alignment is
    // back at 4, and the two filter arguments land as magnification and then minification.
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    EXPECT_EQ(gl_integer(GL_UNPACK_ALIGNMENT), 4);
    EXPECT_EQ(texture_parameter(id, GL_TEXTURE_MAG_FILTER), GL_NEAREST);
    EXPECT_EQ(texture_parameter(id, GL_TEXTURE_MIN_FILTER), GL_LINEAR);

    const Level0 level = read_level0(id, GL_RGB);
    ASSERT_EQ(level.width, 32);
    ASSERT_EQ(level.height, 32);
    // Level 0 must equal the decoder's own output byte for byte, so the upload adds no conversion;
    // the corners are checked only as near, since JPEG is lossy.
    EXPECT_EQ(level.pixels, jpeg_read_memory(jpeg.data(), jpeg.size(), "quad").pixels);
    expect_near_colour(colour_at(level, 2, 2), top_left, "t = 0 holds the top row");
    expect_near_colour(colour_at(level, 29, 29), bottom_right, "bottom right");
}

// A row of 5 RGB pixels is 15 bytes, one of 2 pixels 6 bytes: handed over at
// the default alignment of 4 every row after the first would start late. The
// 5-wide image is widened first, the 2-wide one goes to the GL as it is.
TEST_F(TextureGl, RgbRowsOfAnyWidthUploadUngarbled) {
    // Each row has its own colour, so a row that started late would show another row's colour.
    const Colour rows[] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {250, 200, 10}};
    for (const auto& size : {std::pair{5, 4}, std::pair{2, 2}}) {
        SCOPED_TRACE(testing::Message() << size.first << "x" << size.second);
        write_bytes(dir.file("odd.bmp"), bmp32(size.first, size.second, [&](int, int y) { return rows[y]; }));

        const uint32_t id = texture_load("odd.bmp", GL_LINEAR, GL_LINEAR);
        // The loader must leave the unpack alignment at its default of 4.
        EXPECT_EQ(gl_integer(GL_UNPACK_ALIGNMENT), 4);
        const Level0 level = read_level0(id, GL_RGB);
        ASSERT_EQ(level.height, size.second);
        for (int y = 0; y < level.height; ++y)
            for (int x = 0; x < level.width; ++x)
                expect_near_colour(colour_at(level, x, y), rows[y], "row " + std::to_string(y), 1);
    }
}

// The colour image varies red with x and green with y; the alpha image puts x * 32 + y in blue, at
// most 7 * 32 + 7 = 231, and other values in red and green, so taking alpha from any other channel
// would fail.
TEST_F(TextureGl, AlphaComesFromTheBlueChannelOfTheAlphaImage) {
    write_bytes(dir.file("c.bmp"), bmp32(8, 8, [](int x, int y) {
        return Colour{static_cast<uint8_t>(x * 30), static_cast<uint8_t>(y * 30), 100};
    }));
    write_bytes(dir.file("a.bmp"), bmp32(8, 8, [](int x, int y) {
        return Colour{static_cast<uint8_t>(200 - x), 13, static_cast<uint8_t>(x * 32 + y)};
    }));

    // GL_NEAREST, passed last, shows up as the minification filter.
    const uint32_t id = texture_load_alpha("c.bmp", "a.bmp", GL_LINEAR, GL_NEAREST);
    EXPECT_EQ(gl_integer(GL_TEXTURE_BINDING_2D), static_cast<GLint>(id));
    EXPECT_EQ(texture_parameter(id, GL_TEXTURE_MIN_FILTER), GL_NEAREST);
    const Level0 level = read_level0(id, GL_RGBA);
    ASSERT_EQ(level.width, 8);
    ASSERT_EQ(level.height, 8);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            const uint8_t* p = level.at(x, y);
            EXPECT_EQ(p[0], x * 30);
            EXPECT_EQ(p[1], y * 30);
            EXPECT_EQ(p[2], 100);
            EXPECT_EQ(p[3], x * 32 + y) << x << "," << y;
        }
}

// The expected alpha is the decoder's own value for the first pixel's third byte, which may lie up
// to 2 from 90, not 90 itself.
TEST_F(TextureGl, GreyscaleAlphaJpegGivesItsGreyAsAlpha) {
    write_bytes(dir.file("c.bmp"), flat_bmp(8, 8, {10, 20, 30}));
    const std::vector<uint8_t> grey = encode_jpeg(8, 8, [](int, int) { return Colour{90, 90, 90}; }, true);
    write_bytes(dir.file("a.jpg"), grey);
    const uint8_t decoded_grey = jpeg_read_memory(grey.data(), grey.size(), "a").pixels[2];
    EXPECT_NEAR(decoded_grey, 90, 2);

    const Level0 level = read_level0(texture_load_alpha("c.bmp", "a.jpg", GL_LINEAR, GL_LINEAR), GL_RGBA);
    ASSERT_EQ(level.pixels.size(), 8u * 8u * 4u);
    for (size_t i = 0; i < level.pixels.size(); i += 4) EXPECT_EQ(level.pixels[i + 3], decoded_grey);
}

// No fixture: the context is made in the child process by the comma expression, and the message
// gives each image's width x height.
TEST(TextureLoadDeath, AlphaImageOfAnotherSizeIsRefused) {
    ScopedTempDir dir;
    ScopedChdir chdir(dir.path());
    write_bytes(dir.file("c.bmp"), flat_bmp(8, 8, {1, 2, 3}));
    write_bytes(dir.file("a.bmp"), flat_bmp(8, 4, {1, 2, 3}));
    EXPECT_EXIT((gl_test_context(), texture_load_alpha("c.bmp", "a.bmp", GL_LINEAR, GL_LINEAR)),
                ::testing::ExitedWithCode(1),
                "alpha image \"a.bmp\" is 8x4 but colour image \"c.bmp\" is 8x8");
}

// A 0..255 ramp of 100 pixels widened to 128: the edge columns keep the
// ramp's ends (GLU's own rescale wraps them round to 28 and 227), and inside
// the edges the columns agree with GLU's rescale to within one step. The
// colour and the alpha of a texture go the same way.
TEST_F(TextureGl, WidenedRowsKeepTheirEdgesAndFollowGlusRescaleInside) {
    // ramp(x) = round(x * 255 / 99): x = 0 gives 0, x = 50 gives 129 and x = 99 gives 255.
    auto ramp = [](int x) { return static_cast<uint8_t>(std::nearbyint(x * 255.0 / 99)); };
    write_bytes(dir.file("ramp.bmp"), bmp32(100, 2, [&](int x, int) { return Colour{ramp(x), ramp(x), ramp(x)}; }));
    write_bytes(dir.file("flat.bmp"), flat_bmp(100, 2, {7, 7, 7}));

    std::vector<uint8_t> row(100);
    for (int x = 0; x < 100; ++x) row[x] = ramp(x);
    std::vector<uint8_t> glu_row(128);
    // Alignment 1 for GLU's read and write, put back to 4 afterwards as the loaders are expected
    // to leave it.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // The reference: GLU's rescale of the same 100 values to 128.
    gluScaleImage(GL_LUMINANCE, 100, 1, GL_UNSIGNED_BYTE, row.data(), 128, 1, GL_UNSIGNED_BYTE, glu_row.data());
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    EXPECT_NEAR(glu_row[0], 28, 1) << "GLU wraps the left edge";
    EXPECT_NEAR(glu_row[127], 227, 1) << "GLU wraps the right edge";

    // Both cases widen a 100x2 image to 128; in the alpha case the colour is flat and the ramp is
    // the alpha image, so it appears in channel 3.
    const struct {
        const char* what;
        uint32_t id;
        GLenum format;
        int channel;
    } cases[] = {
        {"colour", texture_load("ramp.bmp", GL_LINEAR, GL_LINEAR), GL_RGB, 0},
        {"alpha", texture_load_alpha("flat.bmp", "ramp.bmp", GL_LINEAR, GL_LINEAR), GL_RGBA, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Level0 level = read_level0(c.id, c.format);
        ASSERT_EQ(level.width, 128);
        ASSERT_EQ(level.height, 2);
        for (int y = 0; y < 2; ++y) {
            // The edge columns must be exactly 0 and 255; between them the row may not fall and
            // stays within 1 of GLU's row.
            EXPECT_EQ(level.at(0, y)[c.channel], 0);
            EXPECT_EQ(level.at(127, y)[c.channel], 255);
            for (int x = 1; x < 127; ++x) {
                EXPECT_NEAR(level.at(x, y)[c.channel], glu_row[x], 1) << x;
                EXPECT_LE(level.at(x - 1, y)[c.channel], level.at(x, y)[c.channel]) << x;
            }
        }
    }
}

// Narrowed rows average the columns each box covers, up to the last one.
TEST_F(TextureGl, NarrowedRowsAverageTheirColumns) {
    // 80 columns to 64: each output box covers 1.25 columns of a pattern of
    // five, so the four averages 0.6, 41.8, 160.6 and 240.2 repeat.
    const uint8_t pattern[] = {0, 3, 100, 201, 250};
    // Grey bars of pattern[x % 5] over 80 columns, narrowed to 64.
    write_bytes(dir.file("bars.bmp"), bmp32(80, 1, [&](int x, int) {
        const uint8_t v = pattern[x % 5];
        return Colour{v, v, v};
    }));
    const Level0 level = read_level0(texture_load("bars.bmp", GL_LINEAR, GL_LINEAR), GL_RGB);
    ASSERT_EQ(level.width, 64);
    // The averages rounded to nearest: box 0 covers column 0 and a quarter of column 1, (0 + 0.25
    // * 3) / 1.25 = 0.6, giving 1; box 3 covers a quarter of column 3 and column 4, (0.25 * 201 +
    // 250) / 1.25 = 240.2, giving 240.
    const int want[] = {1, 42, 161, 240};
    for (int x = 0; x < 64; ++x) EXPECT_EQ(level.at(x, 0)[0], want[x % 4]) << x;
}

// ---- Damaged images ----

// The packed file's unpacked size, bytes 13 to 16.
std::vector<uint8_t> with_unpacked_size(std::vector<uint8_t> packed, int32_t size) {
    // Little-endian, so -7 is written as F9 FF FF FF; at() throws if the packed file is shorter
    // than 17 bytes.
    for (int i = 0; i < 4; ++i) packed.at(13 + i) = static_cast<uint8_t>(static_cast<uint32_t>(size) >> (8 * i));
    return packed;
}

// Offset of the first FF C0 marker, the baseline frame header, or the size if there is none; after
// the marker come a two-byte length and a precision byte, then the height at +5 and the width at
// +7, each two bytes, big-endian.
size_t frame_header_at(const std::vector<uint8_t>& jpeg) {
    for (size_t i = 0; i + 1 < jpeg.size(); ++i)
        if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xC0) return i;
    return jpeg.size();
}

// Each file is loaded after a whole image has filled the unpack buffer, so a
// loader that read stale bytes would make a picture of them.
TEST(TextureLoadDeath, DamagedImagesAreRefusedNamingTheFile) {
    const std::vector<uint8_t> jpeg = encode_jpeg(64, 64, [](int x, int y) {
        return Colour{static_cast<uint8_t>(x * 4), static_cast<uint8_t>(y * 4), static_cast<uint8_t>(x ^ y)};
    });
    // The first 60 percent of the file, so decoding runs out of data.
    const std::vector<uint8_t> cut(jpeg.begin(), jpeg.begin() + jpeg.size() * 6 / 10);
    std::vector<uint8_t> huge = flat_jpeg(8, 8, {1, 2, 3});
    const size_t sof = frame_header_at(huge);
    // Writes 20000 big-endian, 0x4E 0x20, into both the height and the width.
    for (size_t at : {sof + 5, sof + 7}) {
        huge.at(at) = 20000 >> 8;
        huge.at(at + 1) = 20000 & 0xFF;
    }
    const struct {
        const char* file;
        std::vector<uint8_t> bytes;
        const char* message;
    } cases[] = {
        {"zero.jpg.packed", with_unpacked_size(lzhuf_pack(jpeg), 0),
         "packed data error: \"Data.zero\\.jpg\\.packed\": unpacked size 0, no image in it"},
        {"minus.jpg.packed", with_unpacked_size(lzhuf_pack(jpeg), -7),
         "packed data error: \"Data.minus\\.jpg\\.packed\": unpacked size -7, no image in it"},
        {"cut.jpg.packed", lzhuf_pack(cut), "JPEG error: \"Data.cut\\.jpg\\.packed\": premature end of data"},
        {"cut.jpg", cut, "JPEG error: \"Data.cut\\.jpg\": premature end of data"},
        {"huge.jpg.packed", lzhuf_pack(huge),
         "JPEG error: \"Data.huge\\.jpg\\.packed\": image of 20000 x 20000 pixels, larger than 4096 x 4096"},
        {"huge.jpg", huge, "JPEG error: \"Data.huge\\.jpg\": image of 20000 x 20000 pixels"},
        {"wide.bmp", flat_bmp(4097, 1, {1, 2, 3}),
         "BMP error: \"Data.wide\\.bmp\": image of 4097 x 1 pixels, larger than 4096 x 4096"},
    };
    for (const auto& c : cases) {
        ScopedTempDir dir;
        ScopedChdir chdir(dir.path());
        // Each case gets its own directory and child process; whole.jpg.packed is loaded there
        // first so the unpack buffer holds a whole image.
        write_bytes(dir.file("Data/whole.jpg.packed"), lzhuf_pack(jpeg));
        write_bytes(dir.file(std::string("Data/") + c.file), c.bytes);
        const std::string path = std::string("Data\\") + c.file;
        // The message is a regular expression: the dot after "Data" stands for the backslash
        // separator.
        EXPECT_EXIT((gl_test_context(), texture_load("Data\\whole.jpg.packed", GL_LINEAR, GL_LINEAR),
                     texture_load(path, GL_LINEAR, GL_LINEAR)),
                    ::testing::ExitedWithCode(1), c.message)
            << c.file;
    }
}

// The GL's own bound holds where it is below the readers' one; the sides of
// a texture the GL can take still load.
TEST_F(TextureGl, ImagesUpToTheBoundLoad) {
    // The larger side that both the GL and the readers accept, loaded exactly at that bound.
    const GLint gl_max = gl_integer(GL_MAX_TEXTURE_SIZE);
    const int32_t side = std::min<int32_t>(gl_max, image_max_side);
    write_bytes(dir.file("wide.bmp"), flat_bmp(side, 1, {1, 2, 3}));
    const Level0 level = read_level0(texture_load("wide.bmp", GL_LINEAR, GL_LINEAR), GL_RGB);
    EXPECT_EQ(level.width, side);
}

// Both loaders build the whole chain of mipmap levels, whatever the filters,
// a width that is no power of two first rescaled: red on the left half and
// blue on the right stay apart down to the 2x1 level and meet in the 1x1.
TEST_F(TextureGl, LoadedTexturesHaveTheirMipmapLevels) {
    // halves(w) paints red for x < w / 2 and blue for the rest.
    const auto halves = [](int width) {
        return [width](int x, int) { return x < width / 2 ? Colour{255, 0, 0} : Colour{0, 0, 255}; };
    };
    write_bytes(dir.file("wide.bmp"), bmp32(16, 4, halves(16)));
    // Width 12 is no power of two; the chain below starts at 16, so it is widened to 16 first.
    write_bytes(dir.file("odd.bmp"), bmp32(12, 4, halves(12)));
    write_bytes(dir.file("alpha.bmp"), flat_bmp(16, 4, {0, 0, 200}));
    const struct {
        const char* what;
        std::function<uint32_t()> load;
        GLenum format;
    } cases[] = {
        {"colour, linear", [] { return texture_load("wide.bmp", GL_LINEAR, GL_LINEAR); }, GL_RGB},
        {"colour, nearest", [] { return texture_load("wide.bmp", GL_NEAREST, GL_NEAREST); }, GL_RGB},
        {"width 12", [] { return texture_load("odd.bmp", GL_LINEAR, GL_LINEAR_MIPMAP_LINEAR); }, GL_RGB},
        {"with alpha", [] { return texture_load_alpha("wide.bmp", "alpha.bmp", GL_LINEAR, GL_LINEAR); }, GL_RGBA},
    };
    // The chain 16x4, 8x2, 4x1, 2x1, 1x1; a level 5 must not exist, so its width and height read
    // as 0.
    const int widths[] = {16, 8, 4, 2, 1}, heights[] = {4, 2, 1, 1, 1};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const uint32_t id = c.load();
        glBindTexture(GL_TEXTURE_2D, id);
        for (int level = 0; level <= 5; ++level) {
            GLint width = -1, height = -1;
            glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_WIDTH, &width);
            glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_HEIGHT, &height);
            EXPECT_EQ(width, level < 5 ? widths[level] : 0) << "level " << level;
            EXPECT_EQ(height, level < 5 ? heights[level] : 0) << "level " << level;
        }
        const int channels = c.format == GL_RGBA ? 4 : 3;
        std::vector<uint8_t> two(2 * channels), one(channels);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glGetTexImage(GL_TEXTURE_2D, 3, c.format, GL_UNSIGNED_BYTE, two.data());
        glGetTexImage(GL_TEXTURE_2D, 4, c.format, GL_UNSIGNED_BYTE, one.data());
        glPixelStorei(GL_PACK_ALIGNMENT, 4);
        // The rescaled width blurs the edge a little.
        expect_near_colour({two[0], two[1], two[2]}, {255, 0, 0}, "2x1, left", 10);
        expect_near_colour({two[channels], two[channels + 1], two[channels + 2]}, {0, 0, 255}, "2x1, right", 10);
        // The 1x1 level averages the red and blue halves, about 127 each of red and blue.
        expect_near_colour({one[0], one[1], one[2]}, {127, 0, 127}, "1x1", 2);
        if (channels == 4) {
            // A flat alpha of 200 averages to 200 at every level.
            EXPECT_EQ(one[3], 200) << "alpha is mipmapped too";
        }
    }
}

// 5x3 is no power of two, so the texture must be created at exactly the asked size.
TEST_F(TextureGl, EmptyTextureIsBlackWithoutMipmaps) {
    for (const auto& size : {std::pair{8, 4}, std::pair{5, 3}}) {
        const uint32_t id = texture_create_empty(size.first, size.second);
        EXPECT_EQ(gl_integer(GL_TEXTURE_BINDING_2D), static_cast<GLint>(id));
        EXPECT_EQ(texture_parameter(id, GL_TEXTURE_MAG_FILTER), GL_LINEAR);
        EXPECT_EQ(texture_parameter(id, GL_TEXTURE_MIN_FILTER), GL_LINEAR);
        GLint level1_width = -1;
        // Level 1 is absent, so there are no mipmaps; the GL_LINEAR minification filter checked
        // above needs none.
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 1, GL_TEXTURE_WIDTH, &level1_width);
        EXPECT_EQ(level1_width, 0);
        // RGB: a copy of the frame into it takes no alpha along.
        GLint alpha_bits = -1;
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_ALPHA_SIZE, &alpha_bits);
        EXPECT_EQ(alpha_bits, 0);
        const Level0 level = read_level0(id, GL_RGB);
        EXPECT_EQ(level.width, size.first);
        EXPECT_EQ(level.height, size.second);
        EXPECT_EQ(level.pixels, std::vector<uint8_t>(level.pixels.size(), 0));
    }
}

// ---- Texture lists ----

// Each prepared form of Data\sky.jpg is a different colour, so the texture
// shows which file was read; the log names the path.
TEST(TextureListVariants, PreparedFormsAreChosenInOrder) {
    // No fixture: each case below makes its own directory.
    gl_test_context();
    enum File { jpg, bmp, packed, bmp_packed };
    const Colour red{255, 0, 0}, green{0, 255, 0}, blue{0, 0, 255}, yellow{255, 255, 0};
    // Preference order: the .cashed.bmp over .packed over the bare .jpg. A .cashed.bmp.packed is
    // used only when the .cashed.bmp is present too; alone with the .jpg it is passed over.
    const struct {
        std::vector<File> files;
        Colour colour;
        std::string path;
    } cases[] = {
        {{jpg}, red, "Data\\sky.jpg"},
        {{jpg, bmp}, green, "Data\\sky.jpg.cashed.bmp"},
        {{jpg, packed}, blue, "Data\\sky.jpg.packed"},
        {{packed}, blue, "Data\\sky.jpg.packed"},
        {{jpg, bmp, packed}, green, "Data\\sky.jpg.cashed.bmp"},
        {{jpg, bmp, bmp_packed}, yellow, "Data\\sky.jpg.cashed.bmp.packed"},
        {{jpg, bmp_packed}, red, "Data\\sky.jpg"},
    };
    for (const auto& c : cases) {
        ScopedTempDir dir;
        ScopedChdir chdir(dir.path());
        // The section has no filename key; the logged paths show the name plus ".jpg" being asked
        // for.
        write_text(dir.file("Data/textures.ini"), "[texture0]\nname=sky\n");
        for (File f : c.files) {
            switch (f) {
            case jpg: write_bytes(dir.file("Data/sky.jpg"), flat_jpeg(8, 8, red)); break;
            case bmp: write_bytes(dir.file("Data/sky.jpg.cashed.bmp"), flat_bmp(8, 8, green)); break;
            case packed: write_bytes(dir.file("Data/sky.jpg.packed"), lzhuf_pack(flat_jpeg(8, 8, blue))); break;
            // Holds a bitmap as stored: the path contains ".bmp", so it is read as one.
            case bmp_packed:
                write_bytes(dir.file("Data/sky.jpg.cashed.bmp.packed"), flat_bmp(8, 8, yellow));
                break;
            }
        }
        auto table = empty_table();
        // Logging is on only around the load, so the last logged line is the path this load chose.
        log_enabled = true;
        texture_load_ini(*table, "yard.", "Data\\textures.ini", "Data\\");
        log_enabled = false;

        ASSERT_EQ(table->count, 1) << c.path;
        // The registered name is the prefix joined to the section's name.
        EXPECT_EQ(table->names[0], "yard.sky");
        EXPECT_EQ(last_log_message(), c.path);
        expect_near_colour(colour_at(read_level0(table->ids[0], GL_RGB), 4, 4), c.colour, c.path);
    }
}

// Only "texture" plus a number is read, from 0 to 999 ("texture1000" is skipped), in number order,
// with gaps allowed. Section and key names match in any case, "texture02" is not number 2, and the
// empty [texture1] adds nothing.
TEST_F(TextureGl, ListSectionsAreReadInNumberOrder) {
    write_bytes(dir.file("Data/img.jpg"), flat_jpeg(8, 8, {50, 60, 70}));
    write_text(dir.file("Data/textures.ini"),
               "[other]\nname=other\nfilename=img.jpg\n"
               "[texture10]\nname=ten\nfilename=img.jpg\n"
               "[TEXTURE2]\nName=two\nFILENAME=img.jpg\n"
               "[texture0]\nname=zero\nfilename=img.jpg\n"
               "[texture1]\n"
               "[texture02]\nname=padded\nfilename=img.jpg\n"
               "[texture5]\nname=zero\nfilename=img.jpg\n"
               "[texture1000]\nname=never\nfilename=img.jpg\n"
               "[texture999]\nname=last\nfilename=img.jpg\n");
    texture_load_ini(*table, "yard.", "Data\\textures.ini", "Data\\");

    const std::vector<std::string> expected = {"yard.zero", "yard.two", "yard.zero", "yard.ten", "yard.last"};
    ASSERT_EQ(table->count, static_cast<int32_t>(expected.size()));
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(table->names[i], expected[i]) << i;
        EXPECT_NE(table->ids[i], 0u) << i;
    }
    // The second "zero" is loaded as its own texture, while a lookup finds the first.
    EXPECT_NE(table->ids[0], table->ids[2]);
    EXPECT_EQ(texture_find(*table, "yard.zero"), table->ids[0]);
}

// A missing list registers nothing and the load goes on; one line on
// standard error says which list is missing, once per list.
TEST_F(TextureGl, MissingListRegistersNothingAndWarnsOncePerList) {
    // Only the list at Data\textures.ini exists; the three other calls name missing lists, the
    // first of them twice.
    write_bytes(dir.file("Data/img.jpg"), flat_jpeg(8, 8, {50, 60, 70}));
    write_text(dir.file("Data/textures.ini"), "[texture0]\nname=here\nfilename=img.jpg\n");
    testing::internal::CaptureStderr();
    texture_load_ini(*table, "yard.", "Data\\yard\\textures.ini", "Data\\yard\\");
    texture_load_ini(*table, "dno.", "Data\\dno\\textures.ini", "Data\\dno\\");
    texture_load_ini(*table, "yard.", "Data\\yard\\textures.ini", "Data\\yard\\");
    texture_load_ini(*table, "", "Data\\textures.ini", "Data\\");
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Texture warning: texture list \"Data\\yard\\textures.ini\" is missing; its textures are not loaded\n"
              "Texture warning: texture list \"Data\\dno\\textures.ini\" is missing; its textures are not loaded\n");
    ASSERT_EQ(table->count, 1);
    EXPECT_EQ(table->names[0], "here");
}

// A list that exists but has lines the reader cannot make sense of: one
// warning per list names the file and the first such line, and every section
// that could be read is loaded. An empty list, or one of comments, is quiet.
TEST_F(TextureGl, DamagedListWarnsOnceNamingTheLineAndLoadsTheRest) {
    // Each list is loaded twice into one table, and the warning must appear only after the first
    // load.
    write_bytes(dir.file("Data/img.jpg"), flat_jpeg(8, 8, {50, 60, 70}));
    const std::string zero = "[texture0]\nname=zero\nfilename=img.jpg\n";
    const std::string two = "[texture2]\nname=two\nfilename=img.jpg\n";
    const struct {
        std::string text;
        std::string warning;  // after the list's name
        std::vector<std::string> names;
    } cases[] = {
        // The keys after a broken header land in the section before it, where
        // the earlier "name" wins.
        {zero + "texture1]\nname=one\nfilename=img.jpg\n" + two,
         ", line 4 cannot be read, neither a section header nor a key: \"texture1]\"", {"zero", "two"}},
        {"name=stray\r\n" + zero + "[texture1\r\nname=one\r\nfilename=img.jpg\r\n" + two,
         ", line 1 cannot be read, a key before the first section: \"name=stray\" (and 1 more)", {"zero", "one", "two"}},
        {zero + std::string("\x01\x02") + std::string(70, 'x') + "\n",
         ", line 4 cannot be read, neither a section header nor a key: \"??" + std::string(58, 'x') + "...\"", {"zero"}},
        {"", "", {}},
        {"; nothing listed yet\r\n\r\n", "", {}},
        {zero + two, "", {"zero", "two"}},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const std::string list = "Data\\list" + std::to_string(i) + ".ini";
        SCOPED_TRACE(list);
        write_text(dir.file("Data/list" + std::to_string(i) + ".ini"), cases[i].text);
        auto loaded = empty_table();
        testing::internal::CaptureStderr();
        texture_load_ini(*loaded, "", list, "Data\\");
        texture_load_ini(*loaded, "", list, "Data\\");  // loaded again: not told again
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(said, cases[i].warning.empty() ? ""
                                                 : "Texture warning: texture list \"" + list + "\"" + cases[i].warning +
                                                       "; the rest of the list is used\n");
        std::vector<std::string> names;
        // The table holds both loads, so only its first half, the first load, is compared.
        for (int32_t k = 0; k < loaded->count / 2; ++k) names.push_back(loaded->names[size_t(k)]);
        EXPECT_EQ(names, cases[i].names);
    }
}

// 1 gives nearest filtering, 2 linear; 3, a word such as "soft" or no filter key gives linear
// magnification with linear mipmap minification. "0x2" and "0x1" act as 2 and 1.
TEST_F(TextureGl, FilterValuesPickTheFilters) {
    write_bytes(dir.file("img.jpg"), flat_jpeg(8, 8, {50, 60, 70}));
    const struct {
        std::string line;
        GLint mag, min;
    } cases[] = {
        {"filter=1\n", GL_NEAREST, GL_NEAREST},
        {"filter=2\n", GL_LINEAR, GL_LINEAR},
        {"filter=3\n", GL_LINEAR, GL_LINEAR_MIPMAP_LINEAR},
        {"filter=soft\n", GL_LINEAR, GL_LINEAR_MIPMAP_LINEAR},
        {"filter=0x2\n", GL_LINEAR, GL_LINEAR},
        {"filter=0x1\n", GL_NEAREST, GL_NEAREST},
        {"", GL_LINEAR, GL_LINEAR_MIPMAP_LINEAR},
    };
    std::string ini;
    for (size_t i = 0; i < std::size(cases); ++i)
        ini += "[texture" + std::to_string(i) + "]\nname=f" + std::to_string(i) + "\nfilename=img.jpg\n" +
               cases[i].line;
    write_text(dir.file("textures.ini"), ini);
    texture_load_ini(*table, "", "textures.ini", "");

    ASSERT_EQ(table->count, static_cast<int32_t>(std::size(cases)));
    for (size_t i = 0; i < std::size(cases); ++i) {
        const uint32_t id = texture_find(*table, "f" + std::to_string(i));
        EXPECT_EQ(texture_parameter(id, GL_TEXTURE_MAG_FILTER), cases[i].mag) << cases[i].line;
        EXPECT_EQ(texture_parameter(id, GL_TEXTURE_MIN_FILTER), cases[i].min) << cases[i].line;
    }
}

// A section without "name" asks for "!.jpg": the dialog reports it and the
// load goes on with that path.
TEST_F(TextureGl, ExclamationMarkInAPathIsReportedAndLoadingGoesOn) {
    // The section has only a filter, so the name becomes "noname" and the file "!.jpg"; the report
    // is found by substring in standard error.
    write_bytes(dir.file("Data/!.jpg"), flat_jpeg(8, 8, {0, 0, 255}));
    write_text(dir.file("Data/textures.ini"), "[texture4]\nfilter=2\n");
    testing::internal::CaptureStderr();
    texture_load_ini(*table, "p.", "Data\\textures.ini", "Data\\");
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("tmvl_dms: error in texture Data\\!.jpg"), std::string::npos) << said;
    ASSERT_EQ(table->count, 1);
    EXPECT_EQ(table->names[0], "p.noname");
    expect_near_colour(colour_at(read_level0(table->ids[0], GL_RGB), 1, 1), {0, 0, 255}, "!.jpg");
}

// texture0 has no filename, so its colour comes from leaf.jpg by its name, and its alpha from the
// prepared leafa.jpg.cashed.bmp, x * 20 in blue; texture1's "@@@" gives no alpha image.
TEST_F(TextureGl, AlphaImageOfAListIsUsedUnlessItIsTheNoneMarker) {
    write_bytes(dir.file("Data/leaf.jpg"), flat_jpeg(8, 8, {0, 200, 0}));
    // The alpha image is read in its prepared form.
    write_bytes(dir.file("Data/leafa.jpg.cashed.bmp"),
                bmp32(8, 8, [](int x, int) { return Colour{0, 0, static_cast<uint8_t>(x * 20)}; }));
    write_text(dir.file("Data/textures.ini"),
               "[texture0]\nname=leaf\nfilenamealpha=leafa.jpg\n"
               "[texture1]\nname=plain\nfilename=leaf.jpg\nfilenamealpha=@@@\n");
    texture_load_ini(*table, "", "Data\\textures.ini", "Data\\");
    ASSERT_EQ(table->count, 2);

    glBindTexture(GL_TEXTURE_2D, texture_find(*table, "leaf"));
    GLint alpha_bits = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_ALPHA_SIZE, &alpha_bits);
    EXPECT_GT(alpha_bits, 0);
    const Level0 leaf = read_level0(texture_find(*table, "leaf"), GL_RGBA);
    // Row 3 only: the alpha varies with x alone, so every row holds the same values.
    for (int x = 0; x < 8; ++x) EXPECT_EQ(leaf.at(x, 3)[3], x * 20) << x;

    glBindTexture(GL_TEXTURE_2D, texture_find(*table, "plain"));
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_ALPHA_SIZE, &alpha_bits);
    EXPECT_EQ(alpha_bits, 0);
}

}  // namespace
