// The third container: the sub-self, the sphere, the sub-baken and the sphere again
// in short slices, all four on one continuous sub-clock.
#pragma once

#include <cstdint>

#include "runtime/tve_scenes.h"
#include "scenes/scene_container.h"

class tscene_meatrepeat : public tve_genericscene {
public:
    void draw(int32_t t) override;
    void load() override;
    // The sub-scene on screen at music time t, with its sub-time.
    TSubsceneCut cut(int32_t t) const;
};

// Created and loaded by the container's load; never released.
extern TSubscenes meatrepeat_subscenes;
