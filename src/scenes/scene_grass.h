// A camera flight over a meadow of its own; its container adds the overlays.
#pragma once

#include <cstdint>

#include "common/tve_scenes.h"

class tscene_grass : public tve_genericscene {
public:
    void draw(int32_t t) override;
    void load() override;
};
