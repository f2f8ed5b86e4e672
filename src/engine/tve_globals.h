// Engine state the whole system shares: the screen size, the one camera, the
// recording path and the one random generator.
#pragma once

#include <cstdint>

#include "engine/tve_camera.h"

inline constexpr int32_t screen_width = 640;
inline constexpr int32_t screen_height = 480;

extern TCamera global_camera;          // every path sample overwrites it
extern TCameraPath global_camera_path; // the right-button recordings
extern uint32_t random_seed;

// The next value in [0, 0.999999] in steps of 0.000001.
double globals_random();
void globals_init();
