// The close-request signals: each noted once and taken by the message queue
// as a close request of every window; a signal ignored at the start stays so.
#include "platform/pf_signals.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <cstdlib>
#include <vector>

#include "platform/pf_window.h"
#include "support/test_support.h"

namespace {

const int close_signals[] = {SIGINT, SIGTERM, SIGHUP};

class SignalsTest : public ::testing::Test {
protected:
    void SetUp() override { gl_test_context(); }
    // The test program's own signals get their default action back.
    void TearDown() override {
        for (int s : close_signals) signal(s, SIG_DFL);
        sig_take_close_request();
        WinMessage msg;
        while (win_peek_message(msg)) {
        }
    }
};

std::vector<WinMessage> queued_messages() {
    std::vector<WinMessage> out;
    WinMessage msg;
    while (win_peek_message(msg)) out.push_back(msg);
    return out;
}

TEST_F(SignalsTest, EachSignalIsOneCloseRequestOfEveryWindow) {
    sig_install_close_handlers();
    const WindowHandle second = win_create_window("TmvlTest", "second", WindowStyle::overlapped, 0, 0, 64, 64);
    ASSERT_NE(second, 0u);
    for (int s : close_signals) {
        SCOPED_TRACE(s);
        ASSERT_EQ(raise(s), 0);  // the process goes on
        raise(s);                // two before a look: still one request
        const std::vector<WinMessage> got = queued_messages();
        ASSERT_EQ(got.size(), 2u);
        EXPECT_EQ(got[0].window, gl_test_context().window);
        EXPECT_EQ(got[1].window, second);
        for (const WinMessage& m : got) EXPECT_EQ(m.message, WM_CLOSE);
        EXPECT_TRUE(queued_messages().empty()) << "taken once";
    }
    win_destroy_window(second);
}

// As nohup leaves SIGHUP: the program keeps ignoring it.
TEST_F(SignalsTest, ASignalIgnoredAtTheStartStaysIgnored) {
    signal(SIGHUP, SIG_IGN);
    sig_install_close_handlers();
    struct sigaction now {};
    sigaction(SIGHUP, nullptr, &now);
    EXPECT_EQ(now.sa_handler, SIG_IGN);
    raise(SIGHUP);
    EXPECT_FALSE(sig_take_close_request());
    sigaction(SIGTERM, nullptr, &now);
    EXPECT_NE(now.sa_handler, SIG_DFL);
}

// Without a window the request waits for one instead of being lost.
TEST(SignalsWithoutWindow, RequestWaitsForAWindow) {
    EXPECT_EXIT(
        {
            sig_install_close_handlers();
            raise(SIGTERM);
            WinMessage msg;
            const bool before = win_peek_message(msg);
            const GlTestContext& gl = gl_test_context();
            const bool after = win_peek_message(msg);
            std::exit(!before && after && msg.message == WM_CLOSE && msg.window == gl.window ? 0 : 3);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
