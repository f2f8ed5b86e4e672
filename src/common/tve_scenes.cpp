// The scene base class's progress through its window of the music clock.
#include "common/tve_scenes.h"

float scene_progress(const tve_genericscene& scene, int32_t t) {
    const int32_t s = scene.start_time;
    const int32_t e = scene.end_time;
    if (s == 0 && e == 0) return -1.0f;  // a window never set is never active
    if (t < s || t >= e) return -1.0f;
    // Taken in 64 bits so that no window, however wide, can overflow; for
    // windows below 2^31 ms these are the 32-bit differences.
    const long double done = static_cast<long double>(int64_t(t) - s);
    const long double length = static_cast<long double>(int64_t(e) - s);
    return static_cast<float>(done / length);
}
