// The 32-slot scene table with the fourteen top-level scenes, and the
// per-frame dispatch by the music clock.
#pragma once

#include <array>

#include "common/tve_scenes.h"

extern std::array<tve_genericscene*, 32> scene_table;

void globalscenes_init();
// Reads the music clock once and draws every scene active at that time.
void demo_draw_frame();
