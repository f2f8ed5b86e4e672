// The window creation's failure paths, on a window layer whose steps fail on
// request: each failure tears down all that was made and says what failed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/mediadata.h"
#include "runtime/demo_main.h"
#include "support/recorded_dialog.h"
#include "support/scripted_window.h"

namespace {

TEST(DemoCreateWindowFaults, EachFailureTearsDownAndSaysWhat) {
    struct Case {
        WindowStep step;
        const char* text;
    };
    const Case cases[] = {
        {WindowStep::create_window, "Window creation error."},
        {WindowStep::get_dc, "Cant't create a GL device context."},
        {WindowStep::choose_pixel_format, "Cant't Find A Suitable PixelFormat."},
        {WindowStep::set_pixel_format, "Cant't set PixelFormat."},
        {WindowStep::create_context, "Cant't create a GL rendering context."},
        {WindowStep::make_current, "Cant't activate the GL rendering context."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        mediadata_init();
        scripted_window_fail(c.step);
        EXPECT_FALSE(demo_create_window("tmvl_dms", 640, 480, 32, false));
        // One box, no shutdown error besides.
        EXPECT_EQ(recorded_dialog_take(), (std::vector<RecordedBox>{{c.text, "Error", MB_OK | MB_ICONEXCLAMATION}}));
        EXPECT_EQ(fullscreen_flag, 0);
        const ScriptedWindowLive live = scripted_window_live();
        EXPECT_EQ(live.classes, 0) << "the class is unregistered";
        EXPECT_EQ(live.windows, 0);
        EXPECT_EQ(live.device_contexts, 0);
        EXPECT_EQ(live.gl_contexts, 0);
        EXPECT_FALSE(live.context_current);
    }
}

}  // namespace
