// A window layer for test programs that link it in place of the real one: no
// SDL, no GL; every step succeeds unless the test names one to fail, and what
// the program made and has not released is kept in view.
#pragma once

#include "platform/pf_window.h"

enum class WindowStep { create_window, get_dc, choose_pixel_format, set_pixel_format, create_context, make_current };

// The next call of this step fails as the desktop's would (0 or false;
// gl_make_current only for a context that is not 0).
void scripted_window_fail(WindowStep step);

// What is registered, made or held now.
struct ScriptedWindowLive {
    int classes = 0;
    int windows = 0;
    int device_contexts = 0;  // taken with win_get_dc and not released
    int gl_contexts = 0;
    bool context_current = false;
};
ScriptedWindowLive scripted_window_live();
