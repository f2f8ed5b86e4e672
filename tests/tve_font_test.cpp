// Text drawing: where the glyph quads land and which cells they sample, read
// back through GL feedback, and the state a call leaves.
#include "engine/tve_font.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/test_support.h"

namespace {

// Keeps only the parts of one GL_3D_COLOR_TEXTURE feedback record that the checks read. z and the
// r and q texture coordinates are dropped.
struct FeedbackVertex {
    float x, y;  // window coordinates, y upwards
    float r, g, b, a;
    float s, t;
};

// Runs the call in feedback mode and returns every polygon vertex the GL received.
template <typename Call>
std::vector<FeedbackVertex> feedback_of(Call call) {
    gl_test_context();
    // The buffer is static and reused by every call. The GL writes into it until glRenderMode
    // returns to GL_RENDER, so it must outlive the feedback pass.
    static std::vector<GLfloat> buffer(1 << 16);
    glFeedbackBuffer(static_cast<GLsizei>(buffer.size()), GL_3D_COLOR_TEXTURE, buffer.data());
    glRenderMode(GL_FEEDBACK);
    call();
    // The return value is the number of floats written, and it is negative when the buffer
    // overflowed.
    const GLint used = glRenderMode(GL_RENDER);
    EXPECT_GE(used, 0) << "feedback buffer overflow";
    std::vector<FeedbackVertex> out;
    // Each vertex record is 11 floats: x y z, r g b a, s t r q. Indices 2, 9 and 10 are skipped.
    auto vertex_at = [&](GLint i) {
        // x y z, r g b a, s t r q
        return FeedbackVertex{buffer[i], buffer[i + 1], buffer[i + 3], buffer[i + 4],
                              buffer[i + 5], buffer[i + 6], buffer[i + 7], buffer[i + 8]};
    };
    // A polygon token is followed by its vertex count and then that many 11-float records, and a
    // pass-through token carries one value. Any other token stops the walk, since the length of
    // its data is not known here.
    for (GLint i = 0; i < used;) {
        const GLint token = static_cast<GLint>(buffer[i++]);
        if (token == GL_POLYGON_TOKEN) {
            const GLint n = static_cast<GLint>(buffer[i++]);
            for (GLint k = 0; k < n; ++k, i += 11) out.push_back(vertex_at(i));
        } else if (token == GL_PASS_THROUGH_TOKEN) {
            i += 1;
        } else {
            ADD_FAILURE() << "unexpected feedback token " << token;
            break;
        }
    }
    return out;
}

struct Box {
    // Bounds start inverted, so the first add sets both the minimum and the maximum. A box that
    // gets no vertices stays inverted.
    float x0 = 1e9f, x1 = -1e9f, y0 = 1e9f, y1 = -1e9f, s0 = 1e9f, s1 = -1e9f, t0 = 1e9f, t1 = -1e9f;
    void add(const FeedbackVertex& v) {
        x0 = std::min(x0, v.x), x1 = std::max(x1, v.x), y0 = std::min(y0, v.y), y1 = std::max(y1, v.y);
        s0 = std::min(s0, v.s), s1 = std::max(s1, v.s), t0 = std::min(t0, v.t), t1 = std::max(t1, v.t);
    }
};

Box box_of(const std::vector<FeedbackVertex>& vs) {
    Box b;
    for (const FeedbackVertex& v : vs) b.add(v);
    return b;
}

// The 2D view maps screen (x, y) to window (x, 480 - y); positions pass the
// float matrices, so they are compared to a thousandth of a pixel.
TEST(FontDraw, OneGlyphIsCentredOnThePointWithItsCellUpright) {
    // Width 16 and height 24 centred on (100, 50) give x 92 to 108 and screen y 38 to 62. 'A' = 65
    // = 4·16 + 1, so its cell spans s 1/16 to 2/16 and t 4/16 to 5/16.
    const auto vs = feedback_of([] { font_draw("A", 7, 100, 50, 16, 24, 10, 0.25f, 0.5f, 0.75f, 0.5f); });
    ASSERT_FALSE(vs.empty());
    const Box b = box_of(vs);
    EXPECT_NEAR(b.x0, 92, 1e-3);
    EXPECT_NEAR(b.x1, 108, 1e-3);
    EXPECT_NEAR(b.y0, 480 - 62, 1e-3);
    EXPECT_NEAR(b.y1, 480 - 38, 1e-3);
    // 'A' = 65: column 1, row 4.
    EXPECT_FLOAT_EQ(b.s0, 1.f / 16);
    EXPECT_FLOAT_EQ(b.s1, 2.f / 16);
    EXPECT_FLOAT_EQ(b.t0, 4.f / 16);
    EXPECT_FLOAT_EQ(b.t1, 5.f / 16);
    for (const FeedbackVertex& v : vs) {
        // The glyph's top row (t0) is on the quad's upper edge.
        EXPECT_FLOAT_EQ(v.t, v.y > 480 - 50 ? 4.f / 16 : 5.f / 16);
        EXPECT_FLOAT_EQ(v.s, v.x < 100 ? 1.f / 16 : 2.f / 16);
        EXPECT_FLOAT_EQ(v.r, 0.25f);
        EXPECT_FLOAT_EQ(v.g, 0.5f);
        EXPECT_FLOAT_EQ(v.b, 0.75f);
        EXPECT_FLOAT_EQ(v.a, 0.5f);
    }
}

TEST(FontDraw, NeighboursSitHalfAnAdvanceEitherSideOfTheCentre) {
    struct Case {
        float advance;
        float first_centre, second_centre;  // of 'A' and 'C'
    };
    // With centre 320 and advance 30, the two glyphs sit at 320 ∓ 15, that is 305 and 335. A
    // negative advance swaps them, and an advance of 4, smaller than the width of 20, makes them
    // overlap at 318 and 322.
    const Case cases[] = {{30, 305, 335}, {-30, 335, 305}, {4, 318, 322}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.advance);
        const auto vs = feedback_of([&] { font_draw("AC", 9, 320, 240, 20, 20, c.advance, 1, 1, 1, 1); });
        Box a, cc;
        // 'A' samples s from 1/16 to 2/16 and 'C' from 3/16 to 4/16, so 2.5/16 separates their
        // vertices.
        for (const FeedbackVertex& v : vs) (v.s < 2.5f / 16 ? a : cc).add(v);
        EXPECT_NEAR((a.x0 + a.x1) / 2, c.first_centre, 1e-3);
        EXPECT_NEAR((cc.x0 + cc.x1) / 2, c.second_centre, 1e-3);
        EXPECT_NEAR(a.x1 - a.x0, 20, 1e-3);
        EXPECT_FLOAT_EQ(cc.s0, 3.f / 16);  // 'C' = 67: column 3
    }
}

TEST(FontDraw, EveryByteSelectsItsCell) {
    struct Case {
        unsigned char code;
        int col, row;
    };
    // Byte c picks column c % 16 and row c / 16: 200 = 12·16 + 8 gives column 8, row 12. The cases
    // 128, 200 and 255 show that the byte is read unsigned.
    const Case cases[] = {{0, 0, 0}, {' ', 0, 2}, {127, 15, 7}, {128, 0, 8}, {200, 8, 12}, {255, 15, 15}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.code));
        const std::string text(1, static_cast<char>(c.code));
        const Box b = box_of(feedback_of([&] { font_draw(text, 3, 200, 200, 8, 8, 8, 1, 1, 1, 1); }));
        EXPECT_FLOAT_EQ(b.s0, c.col / 16.f);
        EXPECT_FLOAT_EQ(b.s1, (c.col + 1) / 16.f);
        EXPECT_FLOAT_EQ(b.t0, c.row / 16.f);
        EXPECT_FLOAT_EQ(b.t1, (c.row + 1) / 16.f);
    }
}

TEST(FontDraw, EmptyTextDrawsNothingAndLeavesTheSameState) {
    // Both the empty and the non-empty text must leave the same state. Each piece of state is
    // first set to the opposite of what is expected afterwards.
    for (const std::string text : {"", "hi"}) {
        SCOPED_TRACE(text);
        gl_test_context();
        GLuint texture = 0;
        glGenTextures(1, &texture);
        glEnable(GL_DEPTH_TEST);
        glEnable(GL_BLEND);
        glBlendFunc(GL_ONE, GL_ONE);
        glDisable(GL_TEXTURE_2D);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glMatrixMode(GL_TEXTURE);
        const auto vs = feedback_of([&] { font_draw(text, texture, 320, 240, 16, 16, 16, 0.5f, 0.1f, 0.2f, 0.3f); });
        EXPECT_EQ(vs.empty(), text.empty());

        // Afterwards depth test and blending are off, texturing is on, blending is set to
        // source-alpha over, the texture stays bound and the colour is white.
        EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
        EXPECT_FALSE(glIsEnabled(GL_BLEND));
        EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
        GLint value = 0;
        glGetIntegerv(GL_BLEND_SRC, &value);
        EXPECT_EQ(value, GL_SRC_ALPHA);
        glGetIntegerv(GL_BLEND_DST, &value);
        EXPECT_EQ(value, GL_ONE_MINUS_SRC_ALPHA);
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &value);
        EXPECT_EQ(static_cast<GLuint>(value), texture);
        GLfloat colour[4];
        glGetFloatv(GL_CURRENT_COLOR, colour);
        for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(colour[i], 1) << i;
        glGetIntegerv(GL_MATRIX_MODE, &value);
        EXPECT_EQ(value, GL_MODELVIEW);
        GLfloat m[16];
        glGetFloatv(GL_PROJECTION_MATRIX, m);
        // The projection is the 640x480 view with y downwards: x scales by 2/640, y by -2/480, and
        // the top edge maps to +1.
        EXPECT_FLOAT_EQ(m[0], 2.f / 640);
        EXPECT_FLOAT_EQ(m[5], -2.f / 480);
        EXPECT_FLOAT_EQ(m[13], 1);
        glDeleteTextures(1, &texture);
    }
}

}  // namespace
