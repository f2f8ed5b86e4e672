// The pond seen from above: the bottom under a half-clear rippling surface,
// the sky mirrored in it, and the floating leaves with their shadows.
#pragma once

#include <cstdint>

#include "common/tve_scenes.h"

class tscene_waterover : public tve_genericscene {
public:
    void draw(int32_t t) override;
    void load() override;
};
