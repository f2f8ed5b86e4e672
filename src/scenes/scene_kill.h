// Steps the four scenes of the killing share: the camera fold at half
// progress, and the killer group's place in the yard with its shadow.
#pragma once

#include <cstdint>

#include "engine/tve_camera.h"
#include "scenes/scene_blocks.h"

// Samples first at f1·p in the first half of the progress and second at
// f2·(p − 0.5) in the second half, into global_camera. Returns the folded p, in [0, 0.5).
float kill_fold_camera(float p, const TCameraPath& first, long double f1, const TCameraPath& second,
                       long double f2);

// Draws from globals_random whose values the tables do not keep.
void kill_discard_draws(int32_t n);

// Five kinds of leaves bound as leaf1 to leaf5, the scene switching the alpha test itself.
TLeafField kill_five_kinds(int32_t leaves);

// The transforms that stand the killer group in the yard (inside the caller's push).
void kill_killer_place();

// The blot under the killer group: alpha 0.61, no depth writes.
void kill_killer_decal();
