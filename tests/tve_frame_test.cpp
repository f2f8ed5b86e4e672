// The glow: the four blur passes on the processor against a model of the
// filter, and the whole pass on a known frame on the offscreen context.
#include "engine/tve_frame.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <random>
#include <vector>

#include "engine/tve_textures.h"
#include "support/glow_model.h"
#include "support/glow_reference.h"
#include "support/test_support.h"

namespace {

constexpr int N = glow_size;
using Block = GlowBlock;

Block random_block(unsigned seed) {
    std::mt19937 gen(seed);
    Block b(N * N * 3);
    for (uint8_t& v : b) v = static_cast<uint8_t>(gen() & 0xFF);
    return b;
}

TEST(FrameBlurBlock, MatchesTheRecursiveFilterModel) {
    for (int weight : {0, 135, 140, 256}) {
        SCOPED_TRACE(weight);
        Block block = random_block(static_cast<unsigned>(weight) + 7);
        const Block expected = glow_model_blur(block, weight);
        frame_blur_block(block.data(), weight);
        EXPECT_EQ(block, expected);
    }
}

TEST(FrameBlurBlock, WeightZeroKeepsAndWeight256CopiesTheFirstPixel) {
    Block block = random_block(3);
    const Block original = block;
    frame_blur_block(block.data(), 0);
    EXPECT_EQ(block, original);

    // Each pass copies its start edge along the line, so every pixel ends as
    // pixel 0 of row 0 (the ends of the lines never wrap round).
    frame_blur_block(block.data(), 256);
    for (int i = 0; i < N * N; ++i)
        for (int c = 0; c < 3; ++c) ASSERT_EQ(block[i * 3 + c], original[c]) << "pixel " << i;
}

// One bright edge line, weight 128: worked by hand, the first pass halves
// 200 upwards to 100, 50, 25, 12, 6, 3, 1, 0 and the second folds it back
// down with truncation; the smears across the line leave a constant line alone.
TEST(FrameBlurBlock, SmearsAnEdgeLineInBothDirectionsWithTruncation) {
    const int expected[] = {133, 66, 33, 16, 7, 3, 1, 0, 0};
    struct Case {
        const char* what;
        bool rows;  // the bright line is row 0, else pixel 0 of every row
    };
    for (const Case& c : {Case{"row 0", true}, Case{"pixel 0", false}}) {
        SCOPED_TRACE(c.what);
        Block block(N * N * 3, 0);
        for (int i = 0; i < N; ++i)
            for (int ch = 0; ch < 3; ++ch) block[(c.rows ? i : i * N) * 3 + ch] = 200;
        frame_blur_block(block.data(), 128);
        for (int d = 0; d < 9; ++d)
            for (int along : {0, 64, 127}) {
                const int pixel = c.rows ? d * N + along : along * N + d;
                EXPECT_EQ(block[pixel * 3 + 1], expected[d]) << "distance " << d << " at " << along;
            }
        EXPECT_EQ(block[(c.rows ? 127 * N : 127) * 3], 0) << "the far edge stays dark";
    }
}

// --- the pass on the GL ---

struct Frame {
    std::vector<uint8_t> rgb = std::vector<uint8_t>(640 * 480 * 3);  // window rows, bottom first
    int at(int x, int wy, int c) const { return rgb[(wy * 640 + x) * 3 + c]; }
};

Frame read_frame() {
    Frame f;
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, 640, 480, GL_RGB, GL_UNSIGNED_BYTE, f.rgb.data());
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    return f;
}

void ensure_frame_textures() {
    gl_test_context();
    if (frame_capture_texture) return;
    frame_capture_texture = texture_create_empty(1024, 512);
    frame_small_texture = texture_create_empty(256, 256);
    frame_glow_texture = texture_create_empty(128, 128);
}

void ortho_2d() {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, 640, 480, 0, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

void rect(float x0, float y0, float x1, float y1, float r, float g, float b) {
    glColor4f(r, g, b, 1);
    glBegin(GL_QUADS);
        glVertex2f(x0, y0);
        glVertex2f(x1, y0);
        glVertex2f(x1, y1);
        glVertex2f(x0, y1);
    glEnd();
}

// A frame with sharp detail everywhere, the top-left corner included, and a
// bright square at the screen's top left so that an upside-down glow shows.
void draw_known_frame() {
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_TEXTURE_2D);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    ortho_2d();
    rect(0, 0, 200, 150, 1, 1, 1);
    for (int i = 0; i < 16; ++i) rect(260 + i * 24.f, 40, 272 + i * 24.f, 440, 0.8f, 0.2f, 0.4f);
    rect(40, 300, 220, 460, 0.1f, 0.6f, 0.3f);
    glEnable(GL_TEXTURE_2D);
    glColor4f(1, 1, 1, 1);
}

Frame glow_of_known_frame(float mix, bool add) {
    draw_known_frame();
    frame_glow_pass(135, mix, add);
    return read_frame();
}

int max_difference(const Frame& a, const Frame& b, int x0, int wy0, int x1, int wy1) {
    int worst = 0;
    for (int wy = wy0; wy < wy1; ++wy)
        for (int x = x0; x < x1; ++x)
            for (int c = 0; c < 3; ++c) worst = std::max(worst, std::abs(a.at(x, wy, c) - b.at(x, wy, c)));
    return worst;
}

TEST(FrameGlowPass, MixOneKeepsTheFrameAndTheAdditiveStepAddsTheGlow) {
    ensure_frame_textures();
    draw_known_frame();
    const Frame frame = read_frame();
    const Frame kept = glow_of_known_frame(1, false);
    const Frame glow = glow_of_known_frame(0, false);
    const Frame added = glow_of_known_frame(1, true);

    // Over the whole screen, the top-left squares the pass scribbles in included.
    EXPECT_LE(max_difference(kept, frame, 0, 0, 640, 480), 1);
    EXPECT_LE(max_difference(kept, frame, 0, 224, 256, 480), 1) << "scratch squares show";

    int worst = 0;
    for (int wy = 0; wy < 480; ++wy)
        for (int x = 0; x < 640; ++x)
            for (int c = 0; c < 3; ++c)
                worst = std::max(worst, std::abs(added.at(x, wy, c) -
                                                 std::min(255, frame.at(x, wy, c) + glow.at(x, wy, c))));
    EXPECT_LE(worst, 2) << "frame plus glow, clamped";
}

TEST(FrameGlowPass, MixZeroGivesTheUprightBlurredGlow) {
    ensure_frame_textures();
    draw_known_frame();
    const Frame frame = read_frame();
    const Frame glow = glow_of_known_frame(0, false);

    EXPECT_GT(max_difference(glow, frame, 0, 0, 640, 480), 40) << "the glow is blurred, not the frame";
    // The white square sits at the screen's top left (window rows near 479).
    EXPECT_GT(glow.at(60, 430, 0), 150);
    EXPECT_LT(glow.at(600, 20, 0), 30);
    // Blurred past the square's right edge (x 200): lit beyond it, fading.
    EXPECT_GT(glow.at(208, 400, 1), 20);
    EXPECT_LT(frame.at(208, 400, 1), 5);
    EXPECT_GT(glow.at(205, 400, 1), glow.at(215, 400, 1));
}

// The block the blur reads is the screen's top-left 128x128 square (window
// rows 352 to 479), and the glow texture receives exactly its blurred copy.
TEST(FrameGlowPass, BlurReadsTheTopLeftSquareAndUploadsTheBlurredBlock) {
    ensure_frame_textures();
    draw_known_frame();
    const Frame frame = read_frame();
    frame_capture(frame_capture_texture);
    frame_draw_capture_small();
    frame_grab_small();
    frame_draw_small();
    Block square(N * N * 3);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 352, N, N, GL_RGB, GL_UNSIGNED_BYTE, square.data());
    // Both weights of the show; the corner is read afresh each time.
    for (int weight : {135, 140}) {
        frame_blur_glow(weight);
        Block uploaded(N * N * 3);
        glBindTexture(GL_TEXTURE_2D, frame_glow_texture);
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RGB, GL_UNSIGNED_BYTE, uploaded.data());
        EXPECT_EQ(uploaded, glow_model_blur(square, weight)) << "weight " << weight;
    }
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    // The square is the frame shrunk twice; the filters round a step or two
    // apart from the model, an edge moved by a pixel shows as far more.
    const Block shrunk = glow_model_shrink([&frame](int x, int wy, int c) { return frame.at(x, wy, c); });
    int worst = 0;
    for (size_t i = 0; i < square.size(); ++i) worst = std::max(worst, std::abs(square[i] - shrunk[i]));
    EXPECT_LE(worst, 2) << "the 128x128 corner is the frame shrunk twice";
    // The square holds the shrunk frame: the white corner lands in it, upright.
    EXPECT_GT(square[(127 * N + 5) * 3], 200);
    EXPECT_LT(square[(0 * N + 120) * 3], 100);
}

// A frame of random pixels everywhere: every pixel the corner redraw leaves
// alone must already hold exactly what the full redraw would put there.
void draw_noise_frame(unsigned seed) {
    static GLuint noise = 0;
    if (!noise) glGenTextures(1, &noise);
    const Block pixels = [seed] {
        std::mt19937 gen(seed);
        Block b(1024 * 512 * 3);
        for (uint8_t& v : b) v = static_cast<uint8_t>(gen() & 0xFF);
        return b;
    }();
    glBindTexture(GL_TEXTURE_2D, noise);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, 1024, 512, 0, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glEnable(GL_TEXTURE_2D);
    ortho_2d();
    glColor4f(1, 1, 1, 1);
    glBegin(GL_QUADS);
        glTexCoord2d(0, 0);
        glVertex2d(0, 0);
        glTexCoord2d(0.625, 0);
        glVertex2d(640, 0);
        glTexCoord2d(0.625, 0.9375);
        glVertex2d(640, 480);
        glTexCoord2d(0, 0.9375);
        glVertex2d(0, 480);
    glEnd();
}

TEST(FrameGlowPass, CornerRedrawGivesTheFullRedrawsPictureByteForByte) {
    ensure_frame_textures();
    struct Case {
        int weight;
        float mix;
        bool add;
    };
    const Case cases[] = {{135, 0.75f, true}, {135, 0.5f, true}, {140, 0.5f, false}, {140, 1, false}, {0, 0, false}};
    unsigned seed = 11;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.weight << " " << c.mix << " " << c.add);
        draw_noise_frame(seed);
        glColor4f(1, 1, 1, 1);
        glow_pass_full_redraw(c.weight, c.mix, c.add);
        const Frame full = read_frame();
        draw_noise_frame(seed);
        glColor4f(1, 1, 1, 1);
        frame_glow_pass(c.weight, c.mix, c.add);
        const Frame corner = read_frame();
        ++seed;
        EXPECT_EQ(max_difference(full, corner, 0, 0, 640, 480), 0);
    }
}

TEST(FrameGlowPass, LeavesTheTwoDimensionalStateOfItsLastStep) {
    ensure_frame_textures();
    struct Case {
        float mix;
        bool add;
        GLint src, dst;
    };
    const Case cases[] = {
        {0.75f, true, GL_ONE, GL_ONE},
        {0.5f, false, GL_ONE_MINUS_SRC_ALPHA, GL_SRC_ALPHA},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.add);
        glEnable(GL_TEXTURE_2D);
        glDisable(GL_DEPTH_TEST);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glMatrixMode(GL_TEXTURE);  // the pass must end on the modelview stack
        glColor4f(0.2f, 0.3f, 0.4f, 1);
        frame_glow_pass(135, c.mix, c.add);

        GLint value = 0;
        glGetIntegerv(GL_BLEND_SRC, &value);
        EXPECT_EQ(value, c.src);
        glGetIntegerv(GL_BLEND_DST, &value);
        EXPECT_EQ(value, c.dst);
        EXPECT_FALSE(glIsEnabled(GL_BLEND));
        EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
        EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &value);
        EXPECT_EQ(static_cast<uint32_t>(value), frame_glow_texture);
        GLfloat colour[4];
        glGetFloatv(GL_CURRENT_COLOR, colour);
        EXPECT_FLOAT_EQ(colour[0], 1);
        EXPECT_FLOAT_EQ(colour[1], 1);
        EXPECT_FLOAT_EQ(colour[2], 1);
        EXPECT_FLOAT_EQ(colour[3], c.mix);
        glGetIntegerv(GL_MATRIX_MODE, &value);
        EXPECT_EQ(value, GL_MODELVIEW);

        GLfloat m[16];
        glGetFloatv(GL_PROJECTION_MATRIX, m);
        EXPECT_FLOAT_EQ(m[0], 2.f / 640);
        EXPECT_FLOAT_EQ(m[5], -2.f / 480);
        EXPECT_FLOAT_EQ(m[10], -1);
        EXPECT_FLOAT_EQ(m[12], -1);
        EXPECT_FLOAT_EQ(m[13], 1);
        glGetFloatv(GL_MODELVIEW_MATRIX, m);
        for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(m[i], i % 5 == 0 ? 1.f : 0.f) << i;
    }
}

}  // namespace
