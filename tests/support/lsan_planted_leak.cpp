// A leak of our own must still fail the sanitizer build while the system
// libraries' leaks are suppressed: this program opens the GL context as the
// tests do, then loses a block on purpose. Its test expects the report.
#include "support/test_support.h"

namespace {

__attribute__((noinline)) void lsan_planted_leak() {
    int* volatile block = new int[1000];
    block[0] = 1;
    block = nullptr;
}

}  // namespace

int main() {
    gl_test_context();
    lsan_planted_leak();
    return 0;
}
