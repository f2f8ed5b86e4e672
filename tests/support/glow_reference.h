// The glow pass with the whole captured frame drawn back, the reference the
// pass's corner redraw is held to. A program that links tmvl_glow_reference
// gets frame_glow_pass wrapped at link time and switches the show's passes
// between the two redraws here; the show links neither.
#pragma once

#include <cstdint>

// The captured frame drawn back over the whole screen.
void glow_draw_capture_full();
// frame_glow_pass with glow_draw_capture_full in place of the corner redraw.
void glow_pass_full_redraw(int32_t weight, float mix, bool add_glow);

enum class GlowRedraw { corner, full };
// The corner until set otherwise.
void glow_redraw_set(GlowRedraw redraw);
