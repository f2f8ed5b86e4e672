// Shared by the frame tools and the tests that play the show: one frame turn of
// the show's loop, and which sub-scene a container shows at a music time. A
// program that includes it links swap_watch, which counts the frames presented.
#pragma once

#include <cstdint>
#include <optional>

#include "common/mediadata.h"
#include "runtime/demo_main.h"
#include "scenes/scene_container.h"
#include "swap_watch.h"

// Message turns until one frame turn has drawn and presented a frame, as the
// show's loop does. False when the loop would end without drawing (WM_QUIT).
inline bool run_frame_turn() {
    const uint32_t before = swap_watch_presented();
    while (swap_watch_presented() == before)
        if (!demo_loop_turn() && swap_watch_presented() == before) return false;
    return true;
}

// The sub-scene a container shows at t, or nothing for any other scene.
inline std::optional<TSubsceneCut> container_cut_at(const tve_genericscene& scene, int32_t t) {
    if (auto* c = dynamic_cast<const tscene_container*>(&scene)) return c->cut(t);
    return std::nullopt;
}
