// Modal dialogs: the message boxes of the window layer and the loaders' message
// dialog. Where no display can show one, caption and text go to standard error
// and the answer is the safe one.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

enum : unsigned {
    MB_OK = 0x00,
    MB_YESNO = 0x04,
    MB_ICONERROR = 0x10,
    MB_ICONEXCLAMATION = 0x30,
    MB_ICONINFORMATION = 0x40,
};

enum : int {
    IDOK = 1,
    IDYES = 6,
    IDNO = 7,
};

// Shows a modal box; returns IDOK, IDYES or IDNO. Without a display: IDOK for
// an OK box, IDNO for a Yes/No box.
int message_box(const std::string& text, const std::string& caption, unsigned flags);

// For tests: the flags of the last box, and the answer the next box gives
// in place of the viewer's (its caption and text still go to standard error).
unsigned message_box_last_flags();
void message_box_answer_next(int answer);

// For tests: the box message_box asks SDL to show for these flags, in SDL's
// own flag values: the box's flags (its icon) and its buttons in order, each
// with its button flags (Return or Escape default), its answer and its text.
struct MessageBoxButton {
    uint32_t flags;
    int answer;
    std::string text;
};
struct MessageBoxLayout {
    uint32_t flags;
    std::vector<MessageBoxButton> buttons;
};
MessageBoxLayout message_box_layout(unsigned flags);

// The loaders' modal message with one OK button and the program's name as caption.
void message_dialog(const std::string& text);
