// State the program shell shares, and the start of the sound library.
#include "common/mediadata.h"

#include <cstdio>

#include "platform/pf_sound.h"

std::array<int32_t, 256> key_states{};
int32_t fullscreen_flag = -1;
WindowHandle window_handle = 0;
DeviceContext device_context = 0;
GlContext gl_context = 0;

float camera_speed = 0.01f;
bool mouse_down = false;
WinPoint last_cursor_pos{0, 0};

SoundStream* music_stream = nullptr;
int32_t music_channel = 0;
int32_t music_time = 0;

void mediadata_init() {
    key_states.fill(0);
    fullscreen_flag = -1;
    window_handle = 0;
    device_context = 0;
    gl_context = 0;
    camera_speed = 0.01f;
    mouse_down = false;
    last_cursor_pos = WinPoint{0, 0};
    music_stream = nullptr;
    music_channel = 0;
    music_time = 0;
}

void sound_init() {
    snd_set_output(1);
    if (snd_init(44100, 4, 0)) return;
    // The audio system's own lines may precede this; say what it means here.
    std::fprintf(stderr, "Sound warning: no sound device (%s); the show plays silently\n", snd_init_error().c_str());
    std::fflush(stderr);
    snd_close();
}
