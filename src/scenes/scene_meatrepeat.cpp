// The third container: thirty-two 566 ms slices on one continuous sub-clock;
// the sphere has two of the four places, so it is on screen every second slice
// with one progress (both objects share the sphere module's state).
#include "scenes/scene_meatrepeat.h"

#include "scenes/scene_sphere.h"
#include "scenes/scene_subbaken.h"
#include "scenes/scene_subself.h"

TSubscenes meatrepeat_subscenes{};

namespace {
const TContainerBeat meatrepeat_beat{32, 0, 0.6L, false};
}

void tscene_meatrepeat::load() {
    meatrepeat_subscenes = {
        new tscene_subself(),
        new tscene_sphere(),
        new tscene_subbaken(),
        new tscene_sphere(),  // a second object: its load draws the sphere's tables anew
    };
    container_load(meatrepeat_subscenes);
}

void tscene_meatrepeat::draw(int32_t t) { container_draw(*this, meatrepeat_subscenes, meatrepeat_beat, t); }

TSubsceneCut tscene_meatrepeat::cut(int32_t t) const {
    return container_cut(meatrepeat_beat, scene_progress(*this, t));
}

const TSubscenes* tscene_meatrepeat::subscenes() const { return &meatrepeat_subscenes; }
