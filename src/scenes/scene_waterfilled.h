// A ball of light planes before the half-blurred yard, darkened to 80 %.
#pragma once

#include <cstdint>
#include <vector>

#include "common/tve_scenes.h"

class tscene_waterfilled : public tve_genericscene {
public:
    void draw(int32_t t) override;
    void load() override;
};

// Every draw of the load, in its order, on the CPU only: the ball's turns,
// returned, then draws nothing uses.
std::vector<float> waterfilled_load_draws();
