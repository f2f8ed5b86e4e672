// Modal dialogs: the message boxes of the window layer and the loaders' message
// dialog. Where no display can show one, caption and text go to standard error
// and the answer is the safe one.
#pragma once

#include <string>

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

// The loaders' modal message with one OK button and the program's name as caption.
void message_dialog(const std::string& text);
