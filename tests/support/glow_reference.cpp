// The full redraw behind glow_reference.h, and the wrapper the linker's
// --wrap sends the calls of frame_glow_pass from other files to (see the
// tmvl_glow_reference target).
#include "support/glow_reference.h"

#include <GL/gl.h>

#include "engine/tve_frame.h"
#include "engine/tve_views.h"

void real_frame_glow_pass(int32_t, float, bool) __asm__("__real__Z15frame_glow_passifb");
void wrap_frame_glow_pass(int32_t, float, bool) __asm__("__wrap__Z15frame_glow_passifb");

namespace {

GlowRedraw redraw = GlowRedraw::corner;

}  // namespace

void glow_draw_capture_full() {
    view_begin_2d();
    glDisable(GL_BLEND);
    glBindTexture(GL_TEXTURE_2D, frame_capture_texture);
    // The capture holds the window's rows bottom first in its lowest 480 of 512:
    // t = 0.9375 is the top of the picture.
    glBegin(GL_QUADS);
        glTexCoord2d(0, 0.9375);
        glVertex2d(0, 0);
        glTexCoord2d(0.625, 0.9375);
        glVertex2d(640, 0);
        glTexCoord2d(0.625, 0);
        glVertex2d(640, 480);
        glTexCoord2d(0, 0);
        glVertex2d(0, 480);
    glEnd();
    view_end_2d();
}

void glow_pass_full_redraw(int32_t weight, float mix, bool add_glow) {
    frame_capture(frame_capture_texture);
    frame_draw_capture_small();
    frame_grab_small();
    frame_draw_small();
    frame_blur_glow(weight);
    glow_draw_capture_full();
    frame_blend_glow(1, 1, 1, mix);
    if (add_glow) frame_add_glow();
}

void glow_redraw_set(GlowRedraw r) { redraw = r; }

void wrap_frame_glow_pass(int32_t weight, float mix, bool add_glow) {
    if (redraw == GlowRedraw::full)
        glow_pass_full_redraw(weight, mix, add_glow);
    else
        real_frame_glow_pass(weight, mix, add_glow);
}
