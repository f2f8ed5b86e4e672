// The leaf step and batch on the offscreen context: the processor's matrix
// against the GL's matrix stack bit for bit, a batched field against the same
// field leaf by leaf (the reference: polygons and the state left), and no
// allocation once the buffers have grown.
#include "scenes/scene_leafbatch.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <new>
#include <random>
#include <string>
#include <vector>

#include "scenes/globaldata.h"
#include "scenes/scene_blocks.h"
#include "support/allocation_count.h"
#include "support/gl_feedback.h"
#include "support/gl_state.h"
#include "support/leaf_probe.h"
#include "support/leaf_reference.h"
#include "support/test_support.h"

namespace {

using Matrix = std::array<GLfloat, 16>;

struct Op {
    char kind;  // 't'ranslate, 'r'otate, 's'cale
    float a, x, y, z;
};

// Builds the reference matrix by loading identity and issuing each op as a GL call, so every op
// post-multiplies and the first op listed acts last on a vertex. The stack top is reset to
// identity after the readback, so the next case and later draws start clean.
Matrix gl_matrix_of(const std::vector<Op>& ops) {
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    for (const Op& op : ops) {
        if (op.kind == 't') glTranslatef(op.x, op.y, op.z);
        if (op.kind == 'r') glRotatef(op.a, op.x, op.y, op.z);
        if (op.kind == 's') glScalef(op.x, op.y, op.z);
    }
    Matrix m{};
    glGetFloatv(GL_MODELVIEW_MATRIX, m.data());
    glLoadIdentity();
    return m;
}

// Runs the same chain through the leaf_* functions on a default TLeafStep. Matching gl_matrix_of
// requires that this default start equal what the GL holds after glLoadIdentity.
Matrix batched_matrix_of(const std::vector<Op>& ops) {
    TLeafStep leaf;
    for (const Op& op : ops) {
        if (op.kind == 't') leaf_translate(leaf, op.x, op.y, op.z);
        if (op.kind == 'r') leaf_rotate(leaf, op.a, op.x, op.y, op.z);
        if (op.kind == 's') leaf_scale(leaf, op.x, op.y, op.z);
    }
    return leaf.m;
}

// The orthographic box of -10..10 keeps the field's leaves in view. Culling and depth testing are
// off, so every polygon reaches feedback whatever its winding or overlap.
class LeafBatch : public ::testing::Test {
protected:
    void SetUp() override {
        gl_test_context();
        glViewport(0, 0, 640, 480);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(-10, 10, -10, 10, -10, 10);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glDisable(GL_CULL_FACE);
        glDisable(GL_DEPTH_TEST);
    }
    // Restores the batched form even when an assertion aborts a test midway, so a per_leaf setting
    // never leaks into the next test.
    void TearDown() override { leaf_form_set(LeafForm::batched); }
};

struct StackCase {
    const char* name;
    std::vector<Op> ops;
};

// The steps of the scenes, and the turns the stack writes without normalising.
TEST_F(LeafBatch, MatrixEqualsTheGlStackBitForBit) {
    const StackCase cases[] = {
        {"smallfall: translate, turn about y then x, scale",
         {{'t', 0, -97.3f, 2511.7f, 1733.2f}, {'r', -411.3f, 0, 1, 0}, {'r', 215.9f, 1, 0, 0}, {'s', 0, 40, 80, 40}}},
        {"sphere: translate, turn about (2, 1, 1.5), scale",
         {{'t', 0, 12.5f, -40.25f, 77}, {'r', 1234.56f, 2, 1, 1.5f}, {'s', 0, 2, 4, 2}}},
        {"atom: turn about y, two translations, spin, scale",
         {{'r', 359.897f, 0, 1, 0}, {'t', 0, 0, 355.5f, -801.2f}, {'t', 0, -33.1f, 0, 61.7f},
          {'r', -345.580231f, 0.72592312f, 1, 1.38749194f}, {'s', 0, 155, 655, 155}}},
        {"giorl: turns about (1, 0, 0.8) and down the y axis",
         {{'t', 0, 3, 22.5f, -17}, {'r', 66.6f, 1, 0, 0.8f}, {'r', 987.6f, 0, -1, 0}, {'s', 0, 1, 1, 1}}},
        {"killfall: tumble about its slanted axis", {{'r', 1500.25f, 1, 0.834562f, 0.37568274f}}},
        {"turns about -x and -z take the mirrored entries", {{'r', 33, -1, 0, 0}, {'r', 47, 0, 0, -2}}},
        // cos < 0, where the general formula's (1 - c) + c rounds to 1 - 2^-24
        {"turns about y and -y past a quarter", {{'r', 90, 0, 1, 0}, {'r', 100.36f, 0, -3, 0}}},
        {"a turn by 0 and about a vanishing axis change nothing", {{'t', 0, 1, 2, 3}, {'r', 0, 1, 2, 3}, {'r', 90, 0, 0, 5e-5f}}},
        {"a zero and a negative scale", {{'s', 0, 0, 1, -2}, {'t', 0, 4, 5, 6}}},
    };
    for (const StackCase& c : cases) {
        SCOPED_TRACE(c.name);
        // EXPECT_EQ on std::array compares with float ==, which treats -0 and +0 as equal; the
        // sweep below uses memcmp, which does not.
        EXPECT_EQ(batched_matrix_of(c.ops), gl_matrix_of(c.ops));
    }

    // And a sweep of chains of every kind, with the main axes often.
    std::mt19937 rng(20240611u);
    std::uniform_real_distribution<float> any(-4000, 4000), unit(-2, 2);
    int differ = 0;
    for (int n = 0; n < 3000; ++n) {
        std::vector<Op> ops;
        for (int k = 0; k < 6; ++k) {
            // Indexes the literal with 0..2, so the terminating null is never chosen.
            const char kind = "trs"[rng() % 3];
            // Rotations and scales overwrite this draw below, so only translations keep all four
            // values, the unused angle included.
            Op op{kind, any(rng), any(rng), any(rng), any(rng)};
            if (kind == 'r') {
                op = {kind, any(rng), unit(rng), unit(rng), unit(rng)};
                // zeroed 0 clears x, 1 clears z and 2 clears both. Together with the y draw below,
                // this yields pure x, y and z axes and the all-zero axis.
                if (rng() % 3 == 0) {  // x, z or both: every main axis comes up
                    const unsigned zeroed = rng() % 3;
                    if (zeroed != 1) op.x = 0;
                    if (zeroed != 0) op.z = 0;
                }
                if (rng() % 3 == 0) op.y = 0;
            }
            // Scale factors fall in -600..600; the angle is unused and set to 0.
            if (kind == 's') op = {kind, 0, unit(rng) * 300, unit(rng) * 300, unit(rng) * 300};
            ops.push_back(op);
        }
        const Matrix gl = gl_matrix_of(ops), batched = batched_matrix_of(ops);
        // The post-increment reports only the first differing chain; later ones are just counted.
        if (std::memcmp(gl.data(), batched.data(), sizeof gl) != 0 && differ++ == 0)
            ADD_FAILURE() << "first differing chain: " << n;
    }
    EXPECT_EQ(differ, 0);
}

// A field of the probe leaf drawn one way, with everything it reads back.
struct FieldResult {
    // The polygons come from feedback mode, in draw order, and the state is read after the
    // capture.
    std::vector<FeedbackPolygon> polygons;
    GlState state;
};

struct FieldCase {
    const char* name;
    int32_t leaves;
    int32_t first_coloured;  // leaves from here on set a colour; leaves means none does
    bool colour_first;       // the colour set before the transforms
    // Makes the shown predicate reject every leaf, so nothing should be drawn.
    bool none_shown;
    // Swaps the probe's list for one compiled from a mesh with no faces.
    bool empty_mesh;
};

FieldResult draw_field(const FieldCase& c, LeafForm form) {
    leaf_form_set(form);
    glColor4f(0.1f, 0.2f, 0.3f, 0.4f);
    glTexCoord2f(0.9f, 0.95f);
    glNormal3f(0, 0, -1);
    TLeafField field;
    field.kinds = 2;
    field.leaves = c.leaves;
    field.bracket = LeafBracket::kind;
    const auto step = [&c](TLeafStep& leaf, int32_t kind, int32_t j) {
        // Colour channels vary with j and kind, so a colour applied to the wrong leaf changes the
        // output.
        if (c.colour_first && j >= c.first_coloured) leaf_colour(leaf, 0.25f, j / 32.0f, kind / 8.0f, 0.75f);
        leaf_translate(leaf, -8 + 0.5f * j, kind * 3.0f - 4, 0.25f);
        leaf_rotate(leaf, 17.0f * j, 0.3f, 1, 0.2f);
        leaf_scale(leaf, 1, 2, 0.5f);
        if (!c.colour_first && j >= c.first_coloured) leaf_colour(leaf, j / 64.0f, 0.5f, kind / 4.0f, 1);
    };
    const auto shown = [&c](int32_t, int32_t) { return !c.none_shown; };
    FieldResult r;
    r.polygons = feedback_polygons([&] { scene_leaf_field(field, step, shown); });
    r.state = gl_state();
    // Switches back to batched so the per-leaf reference pass never leaves its form set.
    leaf_form_set(LeafForm::batched);
    return r;
}

TEST_F(LeafBatch, FieldDrawsTheSamePolygonsAndLeavesTheStateOfTheLeafByLeafForm) {
    const FieldCase cases[] = {
        {"every leaf coloured", 12, 0, false, false, false},
        {"no leaf coloured: the current colour stays", 12, 12, false, false, false},
        {"coloured from the fifth leaf on", 12, 4, false, false, false},
        {"coloured before the transforms", 12, 0, true, false, false},
        {"no leaf shown", 12, 0, false, true, false},
        {"a leaf mesh without faces", 12, 0, false, false, true},
    };
    for (const FieldCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The probe list is installed for each case and deleted after both draws, so an emptied
        // mesh list does not outlive its case.
        const GLuint list = install_probe_leaf(0.5f);
        // The leaves still count as drawn but emit no polygons.
        if (c.empty_mesh) {
            mesh_leafsmall.faces.clear();
            mesh_leafsmall.faceCount = 0;
            glNewList(list, GL_COMPILE);
                geox_draw_flags(mesh_leafsmall, true, false, true);
            glEndList();
        }
        const int64_t before = reference_leaves_drawn();
        const FieldResult want = draw_field(c, LeafForm::per_leaf);
        // Two kinds per field, so each shown case draws 2 * leaves leaves through the reference.
        EXPECT_EQ(reference_leaves_drawn() - before, c.none_shown ? 0 : 2 * c.leaves) << "drawn leaf by leaf";
        const FieldResult got = draw_field(c, LeafForm::batched);
        glDeleteLists(list, 1);

        EXPECT_EQ(gl_state_differences(want.state, got.state), "");
        // ASSERT rather than EXPECT, since the loop below indexes want by got's size.
        ASSERT_EQ(got.polygons.size(), want.polygons.size());
        // Two kinds times two polygons per probe leaf. For example, 12 leaves give 48 polygons.
        const size_t expected = c.none_shown || c.empty_mesh ? 0 : 2u * 2 * static_cast<size_t>(c.leaves);
        EXPECT_EQ(got.polygons.size(), expected);
        for (size_t k = 0; k < got.polygons.size(); ++k) {
            ASSERT_EQ(got.polygons[k].size(), want.polygons[k].size()) << "polygon " << k;
            for (size_t v = 0; v < got.polygons[k].size(); ++v) {
                const FeedbackVertex& a = got.polygons[k][v];
                const FeedbackVertex& b = want.polygons[k][v];
                // Window positions may differ by up to 1e-3, while colours and texture coordinates
                // must match exactly.
                ASSERT_NEAR(a.x, b.x, 1e-3) << "polygon " << k;
                ASSERT_NEAR(a.y, b.y, 1e-3) << "polygon " << k;
                ASSERT_EQ(a.r, b.r) << "polygon " << k;
                ASSERT_EQ(a.g, b.g) << "polygon " << k;
                ASSERT_EQ(a.b, b.b) << "polygon " << k;
                ASSERT_EQ(a.a, b.a) << "polygon " << k;
                ASSERT_EQ(a.s, b.s) << "polygon " << k;
                ASSERT_EQ(a.t, b.t) << "polygon " << k;
            }
        }
    }
}

// Three kinds of 500 leaves each, with spin and colour in every step, exercise the buffers at a
// larger size than the polygon test.
TEST_F(LeafBatch, FieldAllocatesNothingOnceItsBuffersHaveGrown) {
    const GLuint list = install_probe_leaf(0.5f);
    TLeafField field;
    field.kinds = 3;
    field.leaves = 500;
    const auto step = [](TLeafStep& leaf, int32_t kind, int32_t j) {
        leaf_translate(leaf, j * 0.01f, static_cast<float>(kind), 0);
        leaf_spin(leaf, j, j, 500, 0.5f, 0.25f, 2520, 500);
        leaf_colour(leaf, 1, 1, 1, 1);
    };
    // The buffers grow in the first round; the GL compiles its shaders for the
    // field's states in the first two, with allocations of its own.
    int64_t allocations = 0;
    // allocations is overwritten every round, so the check sees only the fourth.
    for (int round = 0; round < 4; ++round) {
        allocation_count_begin();
        scene_leaf_field(field, step);
        // Finishing inside the counted window charges the GL work from this round's calls to this
        // round, not the next.
        glFinish();
        allocations = allocation_count_end();
    }
    EXPECT_EQ(allocations, 0);
    glDeleteLists(list, 1);
}

}  // namespace
