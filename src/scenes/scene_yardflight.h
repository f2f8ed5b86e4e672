// Steps shared by the scenes that fly a camera through the yard: the opening
// that clears, places the camera and draws the backdrop, and the cups on the tower.
#pragma once

#include <cstdint>

#include "common/tve_scenes.h"
#include "engine/tve_camera.h"

// Clears to black, samples the path at factor·p, applies the camera, turns the
// depth test on and draws the yard backdrop. Returns p. With band, the backdrop
// and what follows are clipped to the letterbox band (scene_band_begin): only
// for frames that nothing reads before the letterbox.
float yardflight_begin(const tve_genericscene& scene, const TCameraPath& path, long double factor,
                       int32_t t, bool band = false);

// The whole frame of the cup scenes: the opening, then every cup mesh under
// its own move onto the tower top. No colour is set.
void yardflight_cups_draw(const tve_genericscene& scene, const TCameraPath& path, long double factor,
                          int32_t t);
