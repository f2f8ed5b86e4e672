// The figure of the killself scene standing in the yard.
#pragma once

#include <cstdint>

#include "common/tve_scenes.h"

class tscene_subself : public tve_genericscene {
public:
    void draw(int32_t t) override;
    void load() override;
};
