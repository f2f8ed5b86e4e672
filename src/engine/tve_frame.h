// The glow: the frame captured, shrunk to 128x128, blurred on the processor and
// laid back over the frame.
#pragma once

#include <cstdint>

// Created by the start-up, in this order, with texture_create_empty.
extern uint32_t frame_capture_texture;  // 1024x512
extern uint32_t frame_small_texture;    // 256x256
extern uint32_t frame_glow_texture;     // 128x128

void frame_capture(uint32_t texture);
void frame_draw_capture_small();
void frame_grab_small();
void frame_draw_small();
void frame_blur_glow(int32_t weight);
// The captured frame put back where the shrinking steps drew over it: only
// the top-left 256x256 square; the rest of the screen still holds the frame,
// so the picture is that of the whole capture drawn back.
void frame_draw_capture_corner();
void frame_blend_glow(float r, float g, float b, float a);
void frame_add_glow();
void frame_glow_pass(int32_t weight, float mix, bool add_glow);

// The four recursive passes over one 128x128 RGB block (rows of 384 bytes).
void frame_blur_block(uint8_t* block, int32_t weight);
