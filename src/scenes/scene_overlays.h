// The 2D overlays that end the scenes' frames: brightness and white-out quads,
// the letterbox frame with vignette and grain, captions, and the two uses of
// the glow pass. Each is written once; the scenes pass their numbers in.
#pragma once

#include <cstdint>
#include <string>

// Inside a 2D view: the full-screen quad in (r, g, b), blended so that alpha a
// is the share of the frame that stays; texturing is on again after it.
void scene_blended_screen_quad(float r, float g, float b, float a);
// frame·a: 1 keeps the frame, 0 makes it black.
void scene_brightness_quad(float a);
// white·(1 − a) + frame·a: 0 makes the frame white, 1 keeps it.
void scene_whiteout_quad(float a);
// Black bars over the top and bottom eighths, "vinget" and "noise" over the band between.
void scene_cinema_frame();
// What the 3D layers draw under the bars is painted over opaque before anything
// reads the frame, so the band form clips those layers to the band between the
// bars; the full form draws them whole and is the tests' reference.
enum class BandClip { full, band };
void band_clip_set(BandClip clip);
BandClip band_clip();
// Around the 3D layers of a frame that the letterbox ends, after its clear and
// before anything that reads the frame; the end leaves the scissor test off
// over the whole window, as the full form has it.
void scene_band_begin();
void scene_band_end();
// One line of text centred on (x, y) in the "font" texture, looked up for this caption.
void scene_caption(const std::string& text, float x, float y, float w, float h, float advance,
                   float r, float g, float b, float a);
// G(k, m): the end-of-frame glow with its additive step. Leaves the colour (1, 1, 1, m).
void scene_end_glow(int32_t k, float m);
// M(m): blurs the frame behind a sharp foreground, then re-applies the global camera
// over a cleared depth buffer.
void scene_mid_blur(float m);
