// Two lines of the title, faded in and out as a sub-scene of the meat container.
#pragma once

#include <cstdint>

#include "common/tve_scenes.h"

class tscene_intro : public tve_genericscene {
public:
    void draw(int32_t t) override;
    void load() override;
};
