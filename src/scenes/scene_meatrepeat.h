// The third container: the sub-self, the sphere, the sub-baken and the sphere again
// in short slices, all four on one continuous sub-clock.
#pragma once

#include <cstdint>

#include "common/tve_scenes.h"
#include "scenes/scene_container.h"

class tscene_meatrepeat : public tscene_container {
public:
    void draw(int32_t t) override;
    void load() override;
    const TSubscenes* subscenes() const override;
    TSubsceneCut cut(int32_t t) const override;
};

// Created and loaded by the container's load; never released.
extern TSubscenes meatrepeat_subscenes;
