// A camera flight over a meadow of its own; its container adds the overlays.
#pragma once

#include <cstdint>

#include "common/tve_scenes.h"
#include "scenes/scene_meadow.h"

class tscene_grass : public tve_genericscene {
public:
    void draw(int32_t t) override;
    void load() override;
};

extern TMeadow grass_meadow;  // written once by the load
// Every draw of the load, in its order, on the CPU only: the meadow's layout.
void grass_load_draws();
