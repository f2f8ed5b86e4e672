// The shared 2D overlays of the scene frames, each an exact sequence of GL calls.
// No overlay saves or restores state: the next step or frame inherits what it leaves.
#include "scenes/scene_overlays.h"

#include <GL/gl.h>

#include <cmath>

#include "engine/tve_camera.h"
#include "engine/tve_font.h"
#include "engine/tve_frame.h"
#include "engine/tve_globals.h"
#include "engine/tve_textures.h"
#include "engine/tve_views.h"
#include "platform/pf_window.h"
#include "scenes/globaldata.h"

namespace {

BandClip clip = BandClip::band;

// Ties to even, on the quotient taken as a floating-point value.
float band_edge(int32_t numerator) {
    return static_cast<float>(std::nearbyint(static_cast<long double>(numerator) / 8));
}

// The grain entry is chosen by the system tick count, read anew for every
// coordinate, so it follows system time and not the music clock.
const TVector3& grain_entry() {
    return noise_offsets[(win_tick_count() / 15u) % 1000u];
}

double grain_u(long double add) { return static_cast<double>(grain_entry().x + add); }
double grain_v(long double add) { return static_cast<double>(grain_entry().y + add); }

}  // namespace

void band_clip_set(BandClip c) { clip = c; }
BandClip band_clip() { return clip; }

void scene_band_begin() {
    if (clip == BandClip::full) return;
    // Window rows run bottom-up; the bars are as high at the bottom as at the top.
    const GLint bar = static_cast<GLint>(band_edge(screen_height));
    const GLint band = static_cast<GLint>(band_edge(7 * screen_height)) - bar;
    glScissor(0, screen_height - bar - band, screen_width, band);
    glEnable(GL_SCISSOR_TEST);
}

void scene_band_end() {
    if (clip == BandClip::full) return;
    glDisable(GL_SCISSOR_TEST);
    glScissor(0, 0, screen_width, screen_height);
}

void scene_blended_screen_quad(float r, float g, float b, float a) {
    glDisable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE_MINUS_SRC_ALPHA, GL_SRC_ALPHA);
    glColor4f(r, g, b, a);
    glBegin(GL_QUADS);
        glVertex2d(0, 0);
        glVertex2d(640, 0);
        glVertex2d(640, 480);
        glVertex2d(0, 480);
    glEnd();
    glDisable(GL_BLEND);
    glEnable(GL_TEXTURE_2D);
}

void scene_brightness_quad(float a) {
    view_begin_2d();
    scene_blended_screen_quad(0, 0, 0, a);
    view_end_2d();
}

void scene_whiteout_quad(float a) {
    glColor4f(1, 1, 1, 1);
    glDisable(GL_DEPTH_TEST);
    view_begin_2d();
    scene_blended_screen_quad(1, 1, 1, a);
    view_end_2d();
}

void scene_cinema_frame() {
    const float w = static_cast<float>(screen_width);
    const float top = band_edge(screen_height);
    const float bottom = band_edge(7 * screen_height);
    const float end = band_edge(8 * screen_height);

    view_begin_2d();
    glViewport(0, 0, 640, 480);
    glDisable(GL_DEPTH_TEST);
    glColor4f(1, 1, 1, 1);

    view_begin_2d();
    glDisable(GL_CULL_FACE);
    glDisable(GL_TEXTURE_2D);
    glBegin(GL_QUADS);
        glColor4f(0, 0, 0, 1);
        glVertex2f(0, 0);
        glVertex2f(w, 0);
        glVertex2f(w, top);
        glVertex2f(0, top);
        glVertex2f(0, bottom);
        glVertex2f(w, bottom);
        glVertex2f(w, end);
        glVertex2f(0, end);
    glEnd();
    view_end_2d();

    // The vignette's alpha is the share of the frame that stays.
    glEnable(GL_TEXTURE_2D);
    glColor4f(1, 1, 1, 1);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE_MINUS_SRC_ALPHA, GL_SRC_ALPHA);
    texture_bind(texture_table, "vinget");
    glColor4f(1, 1, 1, 1);
    glBegin(GL_QUADS);
        glTexCoord2d(0, 0);
        glVertex2d(0, top);
        glTexCoord2d(1, 0);
        glVertex2d(640, top);
        glTexCoord2d(1, 1);
        glVertex2d(640, bottom);
        glTexCoord2d(0, 1);
        glVertex2d(0, bottom);
    glEnd();
    glDisable(GL_BLEND);
    view_end_2d();

    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    texture_bind(texture_table, "noise");
    glColor4f(1, 1, 1, 1);
    glBegin(GL_QUADS);
    {
        // Sequenced reads: every coordinate takes the tick count of its own moment.
        double u = grain_u(0), v = grain_v(0);
        glTexCoord2d(u, v);
        glVertex2d(0, top);
        u = grain_u(0.2L);
        v = grain_v(0);
        glTexCoord2d(u, v);
        glVertex2d(640, top);
        u = grain_u(0.2L);
        v = grain_v(0.2L);
        glTexCoord2d(u, v);
        glVertex2d(640, bottom);
        u = grain_u(0);
        v = grain_v(0.2L);
        glTexCoord2d(u, v);
        glVertex2d(0, bottom);
    }
    glEnd();
    glDisable(GL_BLEND);
    view_end_2d();
}

void scene_caption(const std::string& text, float x, float y, float w, float h, float advance,
                   float r, float g, float b, float a) {
    font_draw(text, texture_find(texture_table, "font"), x, y, w, h, advance, r, g, b, a);
}

void scene_end_glow(int32_t k, float m) {
    glColor4f(1, 1, 1, 1);
    frame_glow_pass(k, m, true);
}

void scene_mid_blur(float m) {
    glColor4f(1, 1, 1, 1);
    glDisable(GL_DEPTH_TEST);
    frame_glow_pass(140, m, false);
    glEnable(GL_DEPTH_TEST);
    glClear(GL_DEPTH_BUFFER_BIT);
    camera_apply(global_camera);
}
