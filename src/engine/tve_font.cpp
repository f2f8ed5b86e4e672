// Text from a glyph texture of 16x16 cells indexed by the byte value, one line
// centred on a point, in the 2D view.
#include "engine/tve_font.h"

#include <GL/gl.h>

#include "engine/tve_views.h"

void font_draw(const std::string& text, uint32_t texture, float x, float y, float w, float h,
               float advance, float r, float g, float b, float a) {
    view_begin_2d();
    const int32_t n = static_cast<int32_t>(text.size());
    // Sums are formed in extended precision and rounded where stored or handed to the GL.
    const float x0 = static_cast<float>(x - static_cast<long double>(n - 1) * advance / 2);
    const long double hw = static_cast<long double>(w) / 2, hh = static_cast<long double>(h) / 2;
    const float top = static_cast<float>(y - hh), bottom = static_cast<float>(y + hh);
    glEnable(GL_TEXTURE_2D);
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glBindTexture(GL_TEXTURE_2D, texture);
    glBegin(GL_QUADS);
        glColor4f(r, g, b, a);
        for (int32_t i = 0; i < n; ++i) {
            const float cx = static_cast<float>(x0 + static_cast<long double>(i) * advance);
            const float left = static_cast<float>(cx - hw), right = static_cast<float>(cx + hw);
            const int32_t c = static_cast<unsigned char>(text[static_cast<size_t>(i)]);
            const float col = static_cast<float>(c % 16);
            const float row = static_cast<float>(c / 16);
            const float s0 = col / 16, s1 = (col + 1) / 16;
            const float t0 = row / 16, t1 = (row + 1) / 16;
            glTexCoord2f(s0, t0);
            glVertex2f(left, top);
            glTexCoord2f(s1, t0);
            glVertex2f(right, top);
            glTexCoord2f(s1, t1);
            glVertex2f(right, bottom);
            glTexCoord2f(s0, t1);
            glVertex2f(left, bottom);
        }
    glEnd();
    view_end_2d();
    glDisable(GL_BLEND);
    glColor4f(1, 1, 1, 1);
}
