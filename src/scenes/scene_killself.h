// The standing figure, sharp before a blurred yard, while leaves fall past it:
// sub-scene 1 of the killing.
#pragma once

#include <cstdint>

#include "runtime/tve_scenes.h"

class tscene_killself : public tve_genericscene {
public:
    void draw(int32_t t) override;
    void load() override;
};
