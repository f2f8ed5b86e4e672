// The recording dialog layer: message_box and message_dialog keep what they
// were asked to show and give the scripted answers.
#include "support/recorded_dialog.h"

#include <cstdio>
#include <deque>

namespace {

// Every box shown since the last take, in order; recorded_dialog_take swaps them out and leaves
// this empty.
std::vector<RecordedBox> boxes;
std::deque<int> script;

int record(const std::string& text, const std::string& caption, unsigned flags) {
    boxes.push_back({text, caption, flags});
    std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
    std::fflush(stderr);
    // Past the script, only a box whose low four flag bits equal MB_YESNO answers IDNO; any other,
    // MB_OK among them, answers IDOK.
    if (script.empty()) return (flags & 0x0F) == MB_YESNO ? IDNO : IDOK;
    const int answer = script.front();
    script.pop_front();
    return answer;
}

}  // namespace

bool operator==(const RecordedBox& a, const RecordedBox& b) {
    return a.text == b.text && a.caption == b.caption && a.flags == b.flags;
}

std::ostream& operator<<(std::ostream& out, const RecordedBox& box) {
    return out << "{\"" << box.text << "\", \"" << box.caption << "\", flags 0x" << std::hex << box.flags
               << std::dec << "}";
}

void recorded_dialog_answer(const std::vector<int>& answers) { script.assign(answers.begin(), answers.end()); }

std::vector<RecordedBox> recorded_dialog_take() {
    std::vector<RecordedBox> taken;
    taken.swap(boxes);
    // Clearing the script here keeps answers a test set but never used from reaching the next
    // test's boxes.
    script.clear();
    return taken;
}

int message_box(const std::string& text, const std::string& caption, unsigned flags) {
    return record(text, caption, flags);
}

// The box's answer is dropped, so a scripted answer is still used up by a message dialog.
void message_dialog(const std::string& text) { record(text, "", MB_OK); }
