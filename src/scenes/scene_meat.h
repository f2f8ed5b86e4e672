// The first container: cuts between the water seen from above, the stair, the
// cup and the intro captions, a quarter of each per visit.
#pragma once

#include <cstdint>

#include "common/tve_scenes.h"
#include "scenes/scene_container.h"

class tscene_meat : public tscene_container {
public:
    void draw(int32_t t) override;
    void load() override;
    const TSubscenes* subscenes() const override;
    TSubsceneCut cut(int32_t t) const override;
};

// Created and loaded by the container's load; never released.
extern TSubscenes meat_subscenes;
