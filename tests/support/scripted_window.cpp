// The scripted window layer: handles are counted out, classes matched without
// regard to case, and a named step fails once.
#include "support/scripted_window.h"

#include <cctype>
#include <map>
#include <optional>
#include <set>
#include <string>

namespace {

// fails() clears this on its first match, so only the next call of the named step fails and later
// calls succeed.
std::optional<WindowStep> failing;
std::map<std::string, WindowProc> classes;  // by lower-case name
// Each window keeps its class's proc, which is how win_unregister_class tells a class still in
// use.
std::map<WindowHandle, WindowProc> windows;
std::set<DeviceContext> held_dcs;
std::set<GlContext> contexts;
// Zero means no context is current.
GlContext current = 0;
// Window handles and GL contexts both draw from this one counter, so a window and a context never
// share a value; it starts at 1 because 0 is the failure return.
uintptr_t next_handle = 1;

bool fails(WindowStep step) {
    if (failing != step) return false;
    failing.reset();
    return true;
}

std::string lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

}  // namespace

void scripted_window_fail(WindowStep step) { failing = step; }

ScriptedWindowLive scripted_window_live() {
    return {static_cast<int>(classes.size()), static_cast<int>(windows.size()), static_cast<int>(held_dcs.size()),
            static_cast<int>(contexts.size()), current != 0};
}

bool pf_sdl_video_init() { return false; }  // no display: the real dialog layer writes to standard error

bool win_register_class(const std::string& class_name, WindowProc proc) {
    // Fails for an empty name, a null proc or a name already taken in any case: "Main" after
    // "MAIN" is refused.
    return !class_name.empty() && proc && classes.emplace(lower(class_name), proc).second;
}

bool win_unregister_class(const std::string& class_name) {
    auto it = classes.find(lower(class_name));
    if (it == classes.end()) return false;
    // Windows keep only the proc, so a window of another class registered with the same proc also
    // blocks the removal.
    for (auto& [handle, proc] : windows)
        if (proc == it->second) return false;  // still in use
    classes.erase(it);
    return true;
}

bool win_change_display_mode(int32_t, int32_t, int32_t) { return true; }
void win_restore_display_mode() {}
void win_show_cursor(bool) {}
void win_adjust_window_rect(WinRect&, WindowStyle) {}

WindowHandle win_create_window(const std::string& class_name, const std::string&, WindowStyle, int32_t, int32_t,
                               int32_t, int32_t) {
    auto it = classes.find(lower(class_name));
    // fails() is checked first, so a scripted failure is used up even when the class is unknown.
    if (fails(WindowStep::create_window) || it == classes.end()) return 0;
    windows[next_handle] = it->second;
    return next_handle++;
}

bool win_destroy_window(WindowHandle window) { return windows.erase(window) == 1; }
void win_show_window(WindowHandle) {}
void win_set_foreground(WindowHandle) {}
void win_set_focus(WindowHandle) {}

// A window's one device context: its handle plus 1000.
DeviceContext win_get_dc(WindowHandle window) {
    if (fails(WindowStep::get_dc) || !windows.count(window)) return 0;
    held_dcs.insert(window + 1000);
    return window + 1000;
}

// The context must be the one this window was given: window 3 releases only 1003.
bool win_release_dc(WindowHandle window, DeviceContext dc) { return dc == window + 1000 && held_dcs.erase(dc) == 1; }

int32_t win_choose_pixel_format(DeviceContext dc, const PixelFormatRequest&) {
    // Only a held context gets a format, and the one format is 1, which win_set_pixel_format
    // requires.
    return fails(WindowStep::choose_pixel_format) || !held_dcs.count(dc) ? 0 : 1;
}

bool win_set_pixel_format(DeviceContext dc, int32_t format, const PixelFormatRequest&) {
    return !fails(WindowStep::set_pixel_format) && held_dcs.count(dc) && format == 1;
}

GlContext gl_create_context(DeviceContext dc) {
    if (fails(WindowStep::create_context) || !held_dcs.count(dc)) return 0;
    contexts.insert(next_handle);
    return next_handle++;
}

bool gl_make_current(DeviceContext, GlContext context) {
    // Making 0 current always succeeds and never uses up a scripted make_current failure.
    if (context == 0) {
        current = 0;
        return true;
    }
    if (fails(WindowStep::make_current) || !contexts.count(context)) return false;
    current = context;
    return true;
}

bool gl_delete_context(GlContext context) {
    // Deleting the current context clears current, so scripted_window_live then reports none
    // current.
    if (context == current) current = 0;
    return contexts.erase(context) == 1;
}

bool gl_swap_buffers(DeviceContext dc) { return held_dcs.count(dc) == 1; }

// No message ever arrives, and the tick count and cursor stay at zero.
bool win_peek_message(WinMessage&) { return false; }
void win_translate_message(const WinMessage&) {}
LResult win_dispatch_message(const WinMessage&) { return 0; }
LResult win_def_window_proc(WindowHandle, uint32_t, WParam, LParam) { return 0; }
void win_post_quit_message(int32_t) {}
uint32_t win_tick_count() { return 0; }
WinPoint win_cursor_pos() { return {0, 0}; }
