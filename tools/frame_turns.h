// Shared by the frame renderer and the benchmark: one frame turn of the show's
// loop, and which sub-scene a container shows at a music time.
#pragma once

#include <cstdint>
#include <optional>

#include "common/mediadata.h"
#include "platform/pf_window.h"
#include "runtime/demo_main.h"
#include "scenes/scene_container.h"

// Message turns until one frame turn has drawn and presented a frame, as the
// show's loop does. False when the loop would end without drawing (WM_QUIT).
inline bool run_frame_turn() {
    const uint32_t before = gl_presented_frames(device_context);
    while (gl_presented_frames(device_context) == before)
        if (!demo_loop_turn() && gl_presented_frames(device_context) == before) return false;
    return true;
}

// The sub-scene a container shows at t, or nothing for any other scene.
inline std::optional<TSubsceneCut> container_cut_at(const tve_genericscene& scene, int32_t t) {
    if (auto* c = dynamic_cast<const tscene_container*>(&scene)) return c->cut(t);
    return std::nullopt;
}
