// The show started in the test's own process over the sample data, as the
// program starts it, on the offscreen driver; and the picture it presented.
#pragma once

#include <GL/gl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "common/mediadata.h"
#include "frame_turns.h"
#include "platform/pf_window.h"
#include "runtime/demo_main.h"
#include "scenes/globaldata.h"
#include "snd_fixed_clock.h"

constexpr int show_width = 640, show_height = 480;

// For a suite's set-up, with the sample data folder compiled in; the test
// program links the sound library with a clock it sets.
inline void start_show_offscreen(const char* sample_data_dir) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    ASSERT_EQ(chdir((std::string(sample_data_dir) + "/..").c_str()), 0);
    demo_modules_init();
    snd_fixed_clock_set(0);
    fullscreen_flag = 0;
    ASSERT_TRUE(demo_create_window("tmvl_dms", show_width, show_height, 32, false));
    // The grain follows the system clock; one entry for all ticks makes
    // two frames at one music time the same.
    noise_offsets.fill(noise_offsets[0]);
}

// Message turns at music time t until one frame turn has drawn and presented,
// as the show's loop does.
inline void show_frame_turn(int32_t t) {
    snd_fixed_clock_set(t);
    ASSERT_TRUE(run_frame_turn()) << "the loop ended";
}

// The picture the last frame turn presented, GL_RGB or GL_RGBA bytes; the read
// buffer is put back, since the frame effects copy from it.
inline std::vector<uint8_t> presented_picture(GLenum format) {
    const size_t channels = format == GL_RGBA ? 4 : 3;
    std::vector<uint8_t> p(static_cast<size_t>(show_width) * show_height * channels);
    GLint read_buffer = 0;
    glGetIntegerv(GL_READ_BUFFER, &read_buffer);
    glFinish();
    glReadBuffer(GL_FRONT);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, show_width, show_height, format, GL_UNSIGNED_BYTE, p.data());
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadBuffer(static_cast<GLenum>(read_buffer));
    return p;
}
