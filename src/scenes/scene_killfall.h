// A body falls onto the yard and lands in a burst of leaves, twice, from two
// cameras: sub-scene 2 of the killing.
#pragma once

#include <cstdint>

#include "common/tve_scenes.h"

class tscene_killfall : public tve_genericscene {
public:
    void draw(int32_t t) override;
    void load() override;
};
