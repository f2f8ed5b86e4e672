// The second container: cuts between the grass, the water seen from below, the
// filled water and the second cup, a quarter of each per visit.
#pragma once

#include <cstdint>

#include "common/tve_scenes.h"
#include "scenes/scene_container.h"

class tscene_meatmore : public tscene_container {
public:
    void draw(int32_t t) override;
    void load() override;
    const TSubscenes* subscenes() const override;
    TSubsceneCut cut(int32_t t) const override;
};

// Created and loaded by the container's load; never released.
extern TSubscenes meatmore_subscenes;
