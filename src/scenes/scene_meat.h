// The first container: cuts between the water seen from above, the stair, the
// cup and the intro captions, a quarter of each per visit.
#pragma once

#include <cstdint>

#include "runtime/tve_scenes.h"
#include "scenes/scene_container.h"

class tscene_meat : public tve_genericscene {
public:
    void draw(int32_t t) override;
    void load() override;
    // The sub-scene on screen at music time t, with its sub-time.
    TSubsceneCut cut(int32_t t) const;
};

// Created and loaded by the container's load; never released.
extern TSubscenes meat_subscenes;
