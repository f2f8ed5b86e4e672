// Tests of the message boxes: what SDL is asked to show for each kind of box
// the program opens, and the answer a box gives where none can be shown.
#include "platform/pf_dialog.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr Uint32 return_key = SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
constexpr Uint32 escape_key = SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;

// An OK box has one button, which Return and Escape both press; a Yes/No box
// answers Yes on Return and No on Escape. The icon is the one the flags name,
// whatever buttons the box has. Headless, the answer is the safe one: OK, or No.
TEST(MessageBoxTest, ShowsTheIconAndButtonsTheFlagsName) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);  // a driver that shows no box
    struct Case {
        const char* name;
        unsigned flags;
        Uint32 icon;
        std::vector<MessageBoxButton> buttons;
        int headless_answer;
    };
    const std::vector<MessageBoxButton> ok = {{return_key | escape_key, IDOK, "OK"}};
    const std::vector<MessageBoxButton> yes_no = {{return_key, IDYES, "Yes"}, {escape_key, IDNO, "No"}};
    const Case cases[] = {
        {"error", MB_OK | MB_ICONERROR, SDL_MESSAGEBOX_ERROR, ok, IDOK},
        {"exclamation", MB_OK | MB_ICONEXCLAMATION, SDL_MESSAGEBOX_WARNING, ok, IDOK},
        {"information", MB_OK | MB_ICONINFORMATION, SDL_MESSAGEBOX_INFORMATION, ok, IDOK},
        {"question", MB_YESNO | MB_ICONEXCLAMATION, SDL_MESSAGEBOX_WARNING, yes_no, IDNO},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const MessageBoxLayout box = message_box_layout(c.flags);
        EXPECT_EQ(box.flags, c.icon);
        ASSERT_EQ(box.buttons.size(), c.buttons.size());
        for (size_t i = 0; i < c.buttons.size(); ++i) {
            SCOPED_TRACE(c.buttons[i].text);
            EXPECT_EQ(box.buttons[i].flags, c.buttons[i].flags);
            EXPECT_EQ(box.buttons[i].answer, c.buttons[i].answer);
            EXPECT_EQ(box.buttons[i].text, c.buttons[i].text);
        }

        testing::internal::CaptureStderr();
        EXPECT_EQ(message_box("Body text.", "Caption", c.flags), c.headless_answer);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "Caption: Body text.\n");
        EXPECT_EQ(message_box_last_flags(), c.flags);
    }
}

}  // namespace
