// The glow: the frame is captured, shrunk on the GL to 128x128, blurred here
// with four recursive passes and laid back over the frame.
#include "engine/tve_frame.h"

#include <GL/gl.h>

#include <array>

#include "engine/tve_views.h"

uint32_t frame_capture_texture = 0;
uint32_t frame_small_texture = 0;
uint32_t frame_glow_texture = 0;

namespace {

constexpr int32_t blur_size = 128;
constexpr int32_t blur_row_bytes = blur_size * 3;

// The one block the processor touches each frame: row 0 is the lowest window row read.
std::array<uint8_t, blur_size * blur_row_bytes> blur_buffer;

// A quad from the screen's top-left corner to (w, h) showing the texture's s
// from 0 to s1, and t from t_top along the top edge to t_bottom along the bottom.
void draw_corner_quad(double w, double h, double s1, double t_top, double t_bottom) {
    glBegin(GL_QUADS);
        glTexCoord2d(0, t_top);
        glVertex2d(0, 0);
        glTexCoord2d(s1, t_top);
        glVertex2d(w, 0);
        glTexCoord2d(s1, t_bottom);
        glVertex2d(w, h);
        glTexCoord2d(0, t_bottom);
        glVertex2d(0, h);
    glEnd();
}

// A full-screen quad of a texture whose t = 1 is the top of its picture.
void draw_upright_screen_quad() { draw_corner_quad(640, 480, 1, 1, 0); }

// The neighbour gets the weight, the pixel itself the rest; the shift truncates.
inline uint8_t blur_mix(uint8_t neighbour, uint8_t self, int32_t weight, int32_t v) {
    return static_cast<uint8_t>((neighbour * weight + self * v) >> 8);
}

}  // namespace

void frame_blur_block(uint8_t* block, int32_t weight) {
    const int32_t v = 256 - weight;
    auto at = [block](int32_t row, int32_t k) -> uint8_t& { return block[row * blur_row_bytes + k]; };
    for (int32_t r = 1; r <= 127; ++r)
        for (int32_t k = 0; k < blur_row_bytes; ++k) at(r, k) = blur_mix(at(r - 1, k), at(r, k), weight, v);
    for (int32_t r = 126; r >= 0; --r)
        for (int32_t k = 0; k < blur_row_bytes; ++k) at(r, k) = blur_mix(at(r + 1, k), at(r, k), weight, v);
    for (int32_t r = 0; r <= 127; ++r)
        for (int32_t x = 1; x <= 127; ++x)
            for (int32_t c = 0; c < 3; ++c) at(r, 3 * x + c) = blur_mix(at(r, 3 * (x - 1) + c), at(r, 3 * x + c), weight, v);
    for (int32_t r = 0; r <= 127; ++r)
        for (int32_t x = 126; x >= 0; --x)
            for (int32_t c = 0; c < 3; ++c) at(r, 3 * x + c) = blur_mix(at(r, 3 * (x + 1) + c), at(r, 3 * x + c), weight, v);
}

void frame_capture(uint32_t texture) {
    view_begin_2d();
    glBindTexture(GL_TEXTURE_2D, texture);
    glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, 640, 480);
    view_end_2d();
}

void frame_draw_capture_small() {
    view_begin_2d();
    glDisable(GL_BLEND);
    glColor4f(1, 1, 1, 1);
    glBindTexture(GL_TEXTURE_2D, frame_capture_texture);
    // The 640x480 of the capture into the top-left 256x256.
    draw_corner_quad(256, 256, 0.625, 0.9375, 0);
    view_end_2d();
}

void frame_grab_small() {
    view_begin_2d();
    glBindTexture(GL_TEXTURE_2D, frame_small_texture);
    glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 224, 256, 256);
    view_end_2d();
}

void frame_draw_small() {
    view_begin_2d();
    glDisable(GL_BLEND);
    glColor4f(1, 1, 1, 1);
    glBindTexture(GL_TEXTURE_2D, frame_small_texture);
    draw_corner_quad(128, 128, 1, 1, 0);
    view_end_2d();
}

void frame_blur_glow(int32_t weight) {
    // A 384-byte row is a multiple of 4, so the default pack alignment adds no gaps.
    glReadPixels(0, 352, blur_size, blur_size, GL_RGB, GL_UNSIGNED_BYTE, blur_buffer.data());
    frame_blur_block(blur_buffer.data(), weight);
    glBindTexture(GL_TEXTURE_2D, frame_glow_texture);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, blur_size, blur_size, GL_RGB, GL_UNSIGNED_BYTE, blur_buffer.data());
    view_end_2d();
}

void frame_draw_capture_corner() {
    view_begin_2d();
    glDisable(GL_BLEND);
    glBindTexture(GL_TEXTURE_2D, frame_capture_texture);
    // Screen rows 0 to 255 are capture rows 479 down to 224: t from 0.9375 to 0.4375.
    draw_corner_quad(256, 256, 0.25, 0.9375, 0.4375);
    view_end_2d();
}

void frame_blend_glow(float r, float g, float b, float a) {
    view_begin_2d();
    glColor4f(r, g, b, a);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE_MINUS_SRC_ALPHA, GL_SRC_ALPHA);
    glBindTexture(GL_TEXTURE_2D, frame_glow_texture);
    draw_upright_screen_quad();
    glDisable(GL_BLEND);
    view_end_2d();
}

void frame_add_glow() {
    view_begin_2d();
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE);
    glBindTexture(GL_TEXTURE_2D, frame_glow_texture);
    draw_upright_screen_quad();
    glDisable(GL_BLEND);
    view_end_2d();
}

void frame_glow_pass(int32_t weight, float mix, bool add_glow) {
    frame_capture(frame_capture_texture);
    frame_draw_capture_small();
    frame_grab_small();
    frame_draw_small();
    frame_blur_glow(weight);
    frame_draw_capture_corner();
    frame_blend_glow(1, 1, 1, mix);
    if (add_glow) frame_add_glow();
}
