// The one camera, the recording path and the one random generator of the system.
#include "engine/tve_globals.h"

TCamera global_camera;
TCameraPath global_camera_path;  // grows by one camera per right-button recording
uint32_t random_seed = 0;        // seeded once by the start-up, drawn only while loading

namespace {

// One draw below n: the high 32 bits of the new seed times n.
uint32_t random_below(uint32_t n) {
    random_seed = random_seed * 134775813u + 1u;
    return static_cast<uint32_t>((static_cast<uint64_t>(random_seed) * n) >> 32);
}

}  // namespace

double globals_random() {
    const uint32_t r = random_below(1000000);
    // The quotient is formed in extended precision first; for a few r this
    // double differs in its last bit from r / 1000000.0.
    return static_cast<double>(static_cast<long double>(r) / 1000000.0L);
}

void globals_init() {
    camera_set(global_camera, 0, 0, -10, 0, 0, 10, 0, 10, 0);
    global_camera.fov = 70;
    camera_path_clear(global_camera_path);
}
