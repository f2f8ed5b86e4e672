// A dialog layer for test programs that link it in place of the real one: it
// records every box and answers from a script the test sets. Each box also
// goes to standard error as "caption: text", as a box without a display does.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "platform/pf_dialog.h"

struct RecordedBox {
    std::string text;
    std::string caption;  // empty for the loaders' message dialog
    unsigned flags = 0;
};
bool operator==(const RecordedBox& a, const RecordedBox& b);
std::ostream& operator<<(std::ostream& out, const RecordedBox& box);

// The answers of the next boxes, in order. A box past the script answers as a
// box closed without a button: IDNO for a Yes/No box, IDOK for any other.
void recorded_dialog_answer(const std::vector<int>& answers);
// The boxes shown since the last call, in order; the script is cleared too.
std::vector<RecordedBox> recorded_dialog_take();
