// The fourth container: cuts between the four kill scenes, an eighth of each per
// visit, at twice the pace of the first two.
#pragma once

#include <cstdint>

#include "runtime/tve_scenes.h"
#include "scenes/scene_container.h"

class tscene_meatkilla : public tve_genericscene {
public:
    void draw(int32_t t) override;
    void load() override;
    // The sub-scene on screen at music time t, with its sub-time.
    TSubsceneCut cut(int32_t t) const;
};

// Created and loaded by the container's load; never released.
extern TSubscenes meatkilla_subscenes;
