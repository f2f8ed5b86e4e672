// Finds the blur weight of the frame's last glow pass again from the textures
// it left: the small texture still holds the frame shrunk to 256x256, which
// drawn into 128x128 is the block the pass read back, and the glow texture
// holds that block blurred. Run it after a real (not feedback) draw; it
// draws over the top-left 128x128 pixels.
#pragma once

#include <GL/gl.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/tve_frame.h"

// "" when weight k, and neither k - 1 nor k + 1, turns the block into the glow;
// otherwise what did not hold.
inline std::string last_glow_weight_mismatch(int32_t k) {
    glViewport(0, 0, 640, 480);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_ALPHA_TEST);
    glDisable(GL_FOG);
    glEnable(GL_TEXTURE_2D);
    frame_draw_small();
    std::vector<uint8_t> block(128 * 384), glow(128 * 384);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(0, 352, 128, 128, GL_RGB, GL_UNSIGNED_BYTE, block.data());
    glBindTexture(GL_TEXTURE_2D, frame_glow_texture);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGB, GL_UNSIGNED_BYTE, glow.data());
    const auto fits = [&](int32_t weight) {
        std::vector<uint8_t> blurred = block;
        frame_blur_block(blurred.data(), weight);
        return blurred == glow;
    };
    if (!fits(k)) return "the glow is not the block blurred with weight " + std::to_string(k);
    if (fits(k - 1) || fits(k + 1)) return "the frame is too plain to tell weight " + std::to_string(k);
    return "";
}
