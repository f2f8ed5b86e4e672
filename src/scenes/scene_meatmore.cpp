// The second container: the beat of the first, over its own four sub-scenes.
#include "scenes/scene_meatmore.h"

#include "scenes/scene_cuptwo.h"
#include "scenes/scene_grass.h"
#include "scenes/scene_waterfilled.h"
#include "scenes/scene_waterunder.h"

TSubscenes meatmore_subscenes{};

namespace {
// The same values as the first container's beat, so this container cuts at the same pace.
const TContainerBeat meatmore_beat{16, 4, 0.6L, false};
}

// The list's order decides which place each sub-scene holds within the container's cuts.
void tscene_meatmore::load() {
    meatmore_subscenes = {
        new tscene_grass(),
        new tscene_waterunder(),
        new tscene_waterfilled(),
        new tscene_cuptwo(),
    };
    container_load(meatmore_subscenes);
}

void tscene_meatmore::draw(int32_t t) { container_draw(*this, meatmore_subscenes, meatmore_beat, t); }

// Uses the same beat and progress as draw, so the reported cut matches what draw shows.
TSubsceneCut tscene_meatmore::cut(int32_t t) const {
    return container_cut(meatmore_beat, scene_progress(*this, t));
}

const TSubscenes* tscene_meatmore::subscenes() const { return &meatmore_subscenes; }
