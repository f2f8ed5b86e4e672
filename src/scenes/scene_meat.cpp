// The first container: sixteen 1132 ms segments, each a quarter of one
// sub-scene's progress, under a brightness pulse that is full at every cut.
#include "scenes/scene_meat.h"

#include "scenes/scene_cup.h"
#include "scenes/scene_intro.h"
#include "scenes/scene_stair.h"
#include "scenes/scene_waterover.h"

TSubscenes meat_subscenes{};

namespace {
const TContainerBeat meat_beat{16, 4, 0.6L, false};
}

void tscene_meat::load() {
    meat_subscenes = {
        new tscene_waterover(),
        new tscene_stair(),
        new tscene_cup(),
        new tscene_intro(),
    };
    container_load(meat_subscenes);
}

void tscene_meat::draw(int32_t t) { container_draw(*this, meat_subscenes, meat_beat, t); }

TSubsceneCut tscene_meat::cut(int32_t t) const { return container_cut(meat_beat, scene_progress(*this, t)); }

const TSubscenes* tscene_meat::subscenes() const { return &meat_subscenes; }
