// A sign hanging before the yard, sharp in front of the yard's blurred copy.
#pragma once

#include <cstdint>

#include "common/tve_scenes.h"

class tscene_sign : public tve_genericscene {
public:
    void draw(int32_t t) override;
    void load() override;
};
