// State the program shell shares: key states, the full-screen flag, the window
// and context handles, the debug camera's inputs and the music clock.
#pragma once

#include <array>
#include <cstdint>

#include "platform/pf_window.h"

struct SoundStream;

// -1 while a key is down, 0 when up; written by the window procedure, read by
// the frame turn; the closing scene sets entry 27 to end the show.
extern std::array<int32_t, 256> key_states;
extern int32_t fullscreen_flag;  // 0 false, -1 true
extern WindowHandle window_handle;
extern DeviceContext device_context;
extern GlContext gl_context;

extern float camera_speed;
extern bool mouse_down;
extern WinPoint last_cursor_pos;

extern SoundStream* music_stream;
extern int32_t music_channel;
extern int32_t music_time;

void mediadata_init();
// Selects the output and starts the mixer; a mixer that does not start is
// closed, and one line on standard error says the show plays silently.
void sound_init();
