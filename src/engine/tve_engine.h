// Two small GL routines: a display list drawn under its own matrix, and
// sphere-map texture coordinate generation.
#pragma once

#include <cstdint>

void engine_call_list(uint32_t list);
void engine_sphere_map(bool on);
