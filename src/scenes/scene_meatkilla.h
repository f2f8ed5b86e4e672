// The fourth container: cuts between the four kill scenes, an eighth of each per
// visit, at twice the pace of the first two.
#pragma once

#include <cstdint>

#include "common/tve_scenes.h"
#include "scenes/scene_container.h"

class tscene_meatkilla : public tscene_container {
public:
    void draw(int32_t t) override;
    void load() override;
    const TSubscenes* subscenes() const override;
    TSubsceneCut cut(int32_t t) const override;
};

// Created and loaded by the container's load; never released.
extern TSubscenes meatkilla_subscenes;
