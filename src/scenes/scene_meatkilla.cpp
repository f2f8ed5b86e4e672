// The fourth container: thirty-two 1132 ms segments, each an eighth of one
// sub-scene's progress, under a softer pulse that is full at every cut.
#include "scenes/scene_meatkilla.h"

#include "scenes/scene_killfall.h"
#include "scenes/scene_killme.h"
#include "scenes/scene_killself.h"
#include "scenes/scene_killthroat.h"

TSubscenes meatkilla_subscenes{};

namespace {
const TContainerBeat meatkilla_beat{32, 8, 0.45L, true};
}

void tscene_meatkilla::load() {
    meatkilla_subscenes = {
        new tscene_killme(),
        new tscene_killself(),
        new tscene_killfall(),
        new tscene_killthroat(),
    };
    container_load(meatkilla_subscenes);
}

void tscene_meatkilla::draw(int32_t t) { container_draw(*this, meatkilla_subscenes, meatkilla_beat, t); }

TSubsceneCut tscene_meatkilla::cut(int32_t t) const {
    return container_cut(meatkilla_beat, scene_progress(*this, t));
}

const TSubscenes* tscene_meatkilla::subscenes() const { return &meatkilla_subscenes; }
