// The close-request signal handlers: async-signal-safe, they only set a flag
// that the message queue reads.
#include "platform/pf_signals.h"

#include <signal.h>

#include <atomic>
#include <initializer_list>

namespace {

// Set by the handlers, taken by the message queue on the main thread.
std::atomic<bool> close_requested{false};
static_assert(std::atomic<bool>::is_always_lock_free, "the handlers may only touch a lock-free flag");

void note_close_request(int) { close_requested.store(true); }

}  // namespace

void sig_install_close_handlers() {
    for (int signal_number : {SIGINT, SIGTERM, SIGHUP}) {
        struct sigaction old_action {};
        if (sigaction(signal_number, nullptr, &old_action) == 0 && old_action.sa_handler == SIG_IGN) continue;
        struct sigaction action {};
        action.sa_handler = note_close_request;
        sigemptyset(&action.sa_mask);
        // Reads and writes under way when the signal comes go on: the loading
        // and the sound must not see an interrupted call.
        action.sa_flags = SA_RESTART;
        sigaction(signal_number, &action, nullptr);
    }
}

bool sig_take_close_request() { return close_requested.exchange(false); }
