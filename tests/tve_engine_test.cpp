// A display list under its own matrix, and sphere-map texture generation.
#include "engine/tve_engine.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <vector>

#include "support/test_support.h"

namespace {

// Gives each test identity projection and modelview matrices on the shared test context, with the
// modelview stack current, so the feedback coordinates below depend only on the test's own
// translations.
class EngineGl : public ::testing::Test {
protected:
    void SetUp() override {
        gl_test_context();
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
    }
};

// The list's own translation is 0.25 in x and the caller's is 0.5 in y, so each point lands at
// window x (0.25 + 1)·320 and y (0.5 + 1)·240. If the list's matrix leaked, the second point would
// sit at x 0.5 instead.
TEST_F(EngineGl, CallListDrawsWithTheCurrentMatrixAndUndoesItsOwn) {
    const GLuint list = glGenLists(1);
    glNewList(list, GL_COMPILE);
        glTranslatef(0.25f, 0, 0);
        glBegin(GL_POINTS);
            glVertex3f(0, 0, 0);
        glEnd();
    glEndList();

    glTranslatef(0, 0.5f, 0);
    GLfloat before[16], after[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, before);
    GLfloat buffer[16] = {};
    glFeedbackBuffer(16, GL_3D, buffer);
    glRenderMode(GL_FEEDBACK);
    engine_call_list(list);
    engine_call_list(list);  // a second call starts from the same matrix
    const GLint used = glRenderMode(GL_RENDER);
    glGetFloatv(GL_MODELVIEW_MATRIX, after);

    // In GL_3D feedback each point is a token plus x, y, z: four floats, so two points give 8.
    ASSERT_EQ(used, 8);
    for (int k = 0; k < 2; ++k) {
        EXPECT_EQ(buffer[4 * k], static_cast<GLfloat>(GL_POINT_TOKEN));
        EXPECT_NEAR(buffer[4 * k + 1], 1.25f * 320, 1e-3);  // both translations
        EXPECT_NEAR(buffer[4 * k + 2], 1.5f * 240, 1e-3);
    }
    // Matching matrices and a stack depth of 1 show that the matrix push and pop around the list
    // balance.
    for (int i = 0; i < 16; ++i) EXPECT_EQ(after[i], before[i]) << i;
    GLint depth = 0;
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depth);
    EXPECT_EQ(depth, 1);
    glDeleteLists(list, 1);
}

TEST_F(EngineGl, SphereMapSwitchesGenerationOnly) {
    // Texturing is switched off first, so the later check can show that the call turns on
    // coordinate generation only and leaves texturing as it was.
    glDisable(GL_TEXTURE_2D);
    engine_sphere_map(true);
    for (GLenum coord : {GL_S, GL_T}) {
        GLint mode = 0;
        glGetTexGeniv(coord, GL_TEXTURE_GEN_MODE, &mode);
        EXPECT_EQ(mode, GL_SPHERE_MAP);
    }
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_GEN_S));
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_GEN_T));
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_GEN_R));
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));

    engine_sphere_map(false);
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_GEN_S));
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_GEN_T));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

}  // namespace
