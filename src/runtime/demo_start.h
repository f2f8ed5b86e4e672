// The start-up between context creation and the first frame, and the loader screen.
#pragma once

#include <cstdint>

// The random sequence starts here: every load draws its tables from it.
inline constexpr uint32_t demo_start_seed = 881275191;

void demo_start();
void demo_loader_screen();
// Behind the last loader screen: draws every scene and sub-scene once so that
// the GL builds its programs during loading, not in the show's first frames.
// Leaves every GL attribute, matrix and client state, the random seed, the
// clock, the keys, the global camera and the water's live set as it found them.
void demo_warm_up();
