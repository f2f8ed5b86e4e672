// The pond seen from below: the leaves dark against a sky plane, their shadows
// and the surface adding light on top.
#pragma once

#include <cstdint>

#include "common/tve_scenes.h"

class tscene_waterunder : public tve_genericscene {
public:
    void draw(int32_t t) override;
    void load() override;
};
