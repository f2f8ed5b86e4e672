// The greetings, one name per sixteenth of the window, over a black
// silhouette meadow under a sky that darkens to black.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "common/tve_scenes.h"
#include "scenes/scene_meadow.h"

class tscene_greet : public tve_genericscene {
public:
    void draw(int32_t t) override;
    void load() override;
};

// Entry k is shown while trunc(16p) = k; the first and the last are empty.
extern const std::array<std::string, 16> greet_names;

extern TMeadow greet_meadow;  // only the tufts and the grass list are built
// Every draw of the load, in its order, on the CPU only: the tufts, their
// heights and turns.
void greet_load_draws();
