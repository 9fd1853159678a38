// SIGINT and SIGTERM: the first asks the program's windows to close, a
// second ends the process by the signal. Real signals are sent in a child,
// which the second one ends.

#include "platform/QuitSignals.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <vector>

#include "platform/Window.h"
#include "platform/null/NullWindow.h"

namespace {

std::vector<uint32_t> Drain(plat::Window& window) {
    std::vector<uint32_t> out;
    plat::Msg msg;
    while (window.PeekMessage(msg)) out.push_back(msg.message);
    return out;
}

TEST(QuitSignals, AQuitRequestReachesTheNextWindowOnceAsWMClose) {
    plat::NullWindow window(plat::WindowDesc{});
    window.PostMessage({plat::WM_KEYDOWN, 0x41, 0, 0});
    plat::RequestQuit();
    // A wait ends at once: the request is a message waiting.
    EXPECT_TRUE(window.WaitMessage(1'000'000'000));
    EXPECT_EQ(Drain(window), (std::vector<uint32_t>{plat::WM_CLOSE, plat::WM_KEYDOWN}));
    EXPECT_FALSE(plat::QuitRequestPending());
    EXPECT_TRUE(Drain(window).empty());
}

TEST(QuitSignals, TheFirstSignalAsksToQuitAndASecondEndsTheProcess) {
    for (const int signal : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(signal);
        const pid_t child = fork();
        if (child == 0) {
            plat::InstallQuitSignalHandlers();
            ::raise(signal);
            if (!plat::TakeQuitRequest() || plat::TakeQuitRequest()) _exit(10);
            // Either signal ends it now, whichever came first.
            ::raise(signal == SIGINT ? SIGTERM : SIGINT);
            _exit(11);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << "exit " << WEXITSTATUS(status);
        EXPECT_EQ(WTERMSIG(status), signal == SIGINT ? SIGTERM : SIGINT);
    }
}

}  // namespace
