// The meadow and its black-and-white twin, one seen through a window pane in
// the field and the other around it; the eye's side of z = 0 picks which.
#pragma once

#include <cstdint>

#include "common/tve_scenes.h"
#include "scenes/scene_meadow.h"

class tscene_season : public tve_genericscene {
public:
    void draw(int32_t t) override;
    void load() override;
};

extern TMeadow season_meadow;  // written once by the load
// Every draw of the load, in its order, on the CPU only: the meadow's layout.
void season_load_draws();
