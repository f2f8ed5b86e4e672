// Modal message boxes through SDL; without a display that can show them the
// text goes to standard error and the safe answer is returned.
#include "platform/pf_dialog.h"

#include <SDL.h>

#include <cstdio>
#include <cstring>

#include "platform/pf_sdl.h"

namespace {

const char* const program_name = "tmvl_dms";

bool display_can_show_boxes() {
    if (!pf_sdl_video_init()) return false;
    const char* driver = SDL_GetCurrentVideoDriver();
    return driver && std::strcmp(driver, "offscreen") != 0 && std::strcmp(driver, "dummy") != 0;
}

Uint32 box_kind(unsigned flags) {
    switch (flags & 0xF0) {
    case MB_ICONERROR: return SDL_MESSAGEBOX_ERROR;
    case MB_ICONEXCLAMATION: return SDL_MESSAGEBOX_WARNING;
    default: return SDL_MESSAGEBOX_INFORMATION;
    }
}

const SDL_MessageBoxButtonData ok_buttons[] = {
    {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, IDOK, "OK"},
};
const SDL_MessageBoxButtonData yes_no_buttons[] = {
    {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, IDYES, "Yes"},
    {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, IDNO, "No"},
};

// SDL's box for these flags, all but its caption and text.
SDL_MessageBoxData box_data(unsigned flags) {
    bool yes_no = (flags & 0x0F) == MB_YESNO;
    SDL_MessageBoxData box{};
    box.flags = box_kind(flags);
    box.numbuttons = yes_no ? 2 : 1;
    box.buttons = yes_no ? yes_no_buttons : ok_buttons;
    return box;
}

int safe_answer(unsigned flags) { return (flags & 0x0F) == MB_YESNO ? IDNO : IDOK; }

int report_on_stderr(const std::string& text, const std::string& caption, unsigned flags) {
    std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
    std::fflush(stderr);
    return safe_answer(flags);
}

}  // namespace

int message_box(const std::string& text, const std::string& caption, unsigned flags) {
    if (!display_can_show_boxes()) return report_on_stderr(text, caption, flags);

    SDL_MessageBoxData box = box_data(flags);
    box.title = caption.c_str();
    box.message = text.c_str();

    int button = -1;
    if (SDL_ShowMessageBox(&box, &button) != 0) return report_on_stderr(text, caption, flags);
    // A box closed without a button gives the safe answer.
    return button == -1 ? safe_answer(flags) : button;
}

void message_dialog(const std::string& text) { message_box(text, program_name, MB_OK); }
