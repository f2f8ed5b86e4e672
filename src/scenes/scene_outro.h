// The closing credits: out of white, blurred more and more, then the show ends.
#pragma once

#include <cstdint>

#include "common/tve_scenes.h"

class tscene_outro : public tve_genericscene {
public:
    void draw(int32_t t) override;
    void load() override;
};
