// The debug camera: keys and a left-button drag fly the global camera in every
// frame turn, and a right-button release records it into "default.camera".
#pragma once

#include "platform/pf_window.h"

// Steps of one frame turn, in order: the keys, then the drag from the cursor.
void demo_debug_controls();
void demo_debug_keys();
// cursor: the cursor position in screen coordinates, read for this turn.
void demo_debug_drag(WinPoint cursor);
// Adds the global camera to the recorded path and rewrites "default.camera".
void demo_debug_record();
