// Tests of the message boxes: the box SDL is asked to show for each kind of box
// the program opens and the answer each way of closing it gives, and where no
// display can show one, the text on standard error and the safe answer.
#include "platform/pf_dialog.h"

#include <SDL.h>
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// What SDL was asked to show, copied out of its record.
struct ShownButton {
    Uint32 flags;
    int id;
    std::string text;
};
struct ShownBox {
    Uint32 flags;
    std::string title, message;
    std::vector<ShownButton> buttons;
};
std::vector<ShownBox> shown;

// The viewer's part: the text of the button pressed, "Return" or "Escape" for
// the key, "" for a box closed without a button, nullptr for a box SDL fails to show.
const char* viewer_does = "";
// Whether this program says it runs on a desktop's video driver.
bool on_a_desktop = false;

int pressed_button(const SDL_MessageBoxData& box) {
    for (int i = 0; i < box.numbuttons; ++i) {
        const SDL_MessageBoxButtonData& b = box.buttons[i];
        if (std::strcmp(viewer_does, b.text) == 0) return b.buttonid;
        if (std::strcmp(viewer_does, "Return") == 0 && (b.flags & SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT))
            return b.buttonid;
        if (std::strcmp(viewer_does, "Escape") == 0 && (b.flags & SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT))
            return b.buttonid;
    }
    return -1;
}

}  // namespace

// These definitions take the place of SDL's for the dialog layer's calls: the
// offscreen driver the tests run on shows no boxes, so this program may say it
// runs on a desktop's driver, and it takes each box itself instead of a viewer.
extern "C" const char* SDL_GetCurrentVideoDriver(void) {
    using Query = const char* (*)(void);
    static const Query sdl_query = reinterpret_cast<Query>(dlsym(RTLD_NEXT, "SDL_GetCurrentVideoDriver"));
    return on_a_desktop ? "x11" : sdl_query();
}

extern "C" int SDL_ShowMessageBox(const SDL_MessageBoxData* box, int* buttonid) {
    ShownBox record{box->flags, box->title, box->message, {}};
    for (int i = 0; i < box->numbuttons; ++i)
        record.buttons.push_back({box->buttons[i].flags, box->buttons[i].buttonid, box->buttons[i].text});
    shown.push_back(record);
    if (!viewer_does) return -1;
    *buttonid = pressed_button(*box);
    return 0;
}

namespace {

constexpr Uint32 return_key = SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
constexpr Uint32 escape_key = SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;

class MessageBoxTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        shown.clear();
        viewer_does = "";
    }
    void TearDown() override { on_a_desktop = false; }
};

// An OK box has one button, which Return and Escape both press; a Yes/No box
// has Yes first, on Return, and No on Escape. The icon is the one the flags
// name, whatever buttons the box has.
TEST_F(MessageBoxTest, ShowsTheIconAndButtonsTheFlagsName) {
    on_a_desktop = true;
    struct Case {
        const char* name;
        unsigned flags;
        Uint32 icon;
        std::vector<ShownButton> buttons;
    };
    const std::vector<ShownButton> ok = {{return_key | escape_key, IDOK, "OK"}};
    const std::vector<ShownButton> yes_no = {{return_key, IDYES, "Yes"}, {escape_key, IDNO, "No"}};
    const Case cases[] = {
        {"error", MB_OK | MB_ICONERROR, SDL_MESSAGEBOX_ERROR, ok},
        {"exclamation", MB_OK | MB_ICONEXCLAMATION, SDL_MESSAGEBOX_WARNING, ok},
        {"information", MB_OK | MB_ICONINFORMATION, SDL_MESSAGEBOX_INFORMATION, ok},
        {"question", MB_YESNO | MB_ICONEXCLAMATION, SDL_MESSAGEBOX_WARNING, yes_no},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        shown.clear();
        message_box("Body text.", "Caption", c.flags);
        ASSERT_EQ(shown.size(), 1u);
        const ShownBox& box = shown[0];
        EXPECT_EQ(box.flags, c.icon);
        EXPECT_EQ(box.title, "Caption");
        EXPECT_EQ(box.message, "Body text.");
        ASSERT_EQ(box.buttons.size(), c.buttons.size());
        for (size_t i = 0; i < c.buttons.size(); ++i) {
            SCOPED_TRACE(c.buttons[i].text);
            EXPECT_EQ(box.buttons[i].text, c.buttons[i].text);
            EXPECT_EQ(box.buttons[i].flags, c.buttons[i].flags);
            EXPECT_EQ(box.buttons[i].id, c.buttons[i].id);
        }
    }
}

// The answer is the button the viewer takes; a box closed without one, or one
// SDL cannot show (its text then goes to standard error), gives the safe answer.
TEST_F(MessageBoxTest, AnswersWithTheButtonTaken) {
    on_a_desktop = true;
    struct Case {
        unsigned flags;
        const char* viewer_does;
        int answer;
    };
    const Case cases[] = {
        {MB_OK | MB_ICONERROR, "OK", IDOK},
        {MB_OK | MB_ICONERROR, "Return", IDOK},
        {MB_OK | MB_ICONERROR, "Escape", IDOK},
        {MB_OK | MB_ICONERROR, "", IDOK},
        {MB_OK | MB_ICONERROR, nullptr, IDOK},
        {MB_YESNO | MB_ICONEXCLAMATION, "Yes", IDYES},
        {MB_YESNO | MB_ICONEXCLAMATION, "No", IDNO},
        {MB_YESNO | MB_ICONEXCLAMATION, "Return", IDYES},
        {MB_YESNO | MB_ICONEXCLAMATION, "Escape", IDNO},
        {MB_YESNO | MB_ICONEXCLAMATION, "", IDNO},
        {MB_YESNO | MB_ICONEXCLAMATION, nullptr, IDNO},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "flags " << c.flags << ", "
                                        << (c.viewer_does ? c.viewer_does : "SDL fails"));
        viewer_does = c.viewer_does;
        testing::internal::CaptureStderr();
        EXPECT_EQ(message_box("Body text.", "Caption", c.flags), c.answer);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.viewer_does ? "" : "Caption: Body text.\n");
    }
}

// On a driver that shows nothing the box is not asked for: its caption and
// text go to standard error and the answer is the safe one, OK or No.
TEST_F(MessageBoxTest, WithoutADisplayTheTextGoesToStandardError) {
    for (unsigned flags : {MB_OK | MB_ICONERROR, MB_OK | MB_ICONINFORMATION, MB_YESNO | MB_ICONEXCLAMATION}) {
        SCOPED_TRACE(flags);
        testing::internal::CaptureStderr();
        EXPECT_EQ(message_box("Body text.", "Caption", flags), flags & MB_YESNO ? IDNO : IDOK);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "Caption: Body text.\n");
    }
    EXPECT_TRUE(shown.empty());
}

// The loaders' dialog: one OK box with the program's name as caption.
TEST_F(MessageBoxTest, MessageDialogIsAnOkBoxUnderTheProgramsName) {
    on_a_desktop = true;
    message_dialog("Something is missing.");
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].title, "tmvl_dms");
    EXPECT_EQ(shown[0].message, "Something is missing.");
    ASSERT_EQ(shown[0].buttons.size(), 1u);
    EXPECT_EQ(shown[0].buttons[0].id, IDOK);
}

}  // namespace
