// The camera circles the cups on the tower top.
#pragma once

#include <cstdint>

#include "common/tve_scenes.h"

class tscene_cup : public tve_genericscene {
public:
    void draw(int32_t t) override;
    void load() override;
};
