// The opening scene: the title picture zooming out between the letterbox bars.
#pragma once

#include <cstdint>

#include "common/tve_scenes.h"

class tscene_title : public tve_genericscene {
public:
    void draw(int32_t t) override;
    void load() override;
};
