// The greetings, one name per sixteenth of the window, over a black
// silhouette meadow under a sky that darkens to black.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "common/tve_scenes.h"

class tscene_greet : public tve_genericscene {
public:
    void draw(int32_t t) override;
    void load() override;
};

// Entry k is shown while trunc(16p) = k; the first and the last are empty.
extern const std::array<std::string, 16> greet_names;
