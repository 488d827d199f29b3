// Child processes: argv passed as it is, input and output, exit statuses, time limits, and no
// child left unreaped.
#include "platform/ChildProcess.h"

#include "support/Processes.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <charconv>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

using namespace std::chrono_literals;
using platform::ExitStatus;
using platform::runInChild;
using platform::runProcess;

namespace {

// True once `pid` is neither running nor a zombie of ours.
bool reaped(pid_t pid) {
    siginfo_t info{};
    return ::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) < 0 && errno == ECHILD;
}

bool eventuallyReaped(pid_t pid) {
    for (int i = 0; i < 500; ++i) {
        if (reaped(pid)) return true;
        std::this_thread::sleep_for(10ms);
    }
    return false;
}

}  // namespace

TEST(RunProcess, ArgumentsArriveAsTheyWereGiven) {
    // No shell between us and the tool: each argument is one argv entry, byte for byte.
    const std::vector<std::string> args = {"-c",   "printf '%s|' \"$@\"", "sh", "a b", "'q'", "$HOME",
                                           "`id`", "line\nfeed",          "",   "*"};
    const auto r = runProcess("/bin/sh", args);
    EXPECT_TRUE(r.status.succeeded());
    EXPECT_EQ(r.output, "a b|'q'|$HOME|`id`|line\nfeed||*|");
}

TEST(RunProcess, InputOutputErrorsAndStatus) {
    // Bigger than a pipe's buffer both ways: feeding and draining must interleave.
    std::string big(1 << 20, 'x');
    for (std::size_t i = 0; i < big.size(); i += 97) big[i] = static_cast<char>('\0' + i % 7);
    const auto echoed = runProcess("cat", {}, {.input = big});
    EXPECT_TRUE(echoed.status.succeeded());
    EXPECT_EQ(echoed.output, big);

    const auto failed = runProcess("/bin/sh", {"-c", "echo out; echo err >&2; exit 3"});
    EXPECT_TRUE(failed.status.exited(3));
    EXPECT_EQ(failed.output, "out\n");
    EXPECT_EQ(failed.errors, "err\n");

    const auto killed = runProcess("/bin/sh", {"-c", "kill -TERM $$"});
    EXPECT_EQ(killed.status.end, ExitStatus::End::Signalled);
    EXPECT_EQ(killed.status.code, SIGTERM);

    // A child that reads nothing while we still have input for it: no SIGPIPE ends us.
    const auto deaf = runProcess("/bin/true", {}, {.input = big});
    EXPECT_TRUE(deaf.status.succeeded());
}

TEST(RunProcess, MissingProgramIsNotStarted) {
    for (const char* program : {"/nonexistent/tool", "velarion-no-such-tool"}) {
        SCOPED_TRACE(program);
        const auto r = runProcess(program, {});
        EXPECT_EQ(r.status.end, ExitStatus::End::NotStarted);
        EXPECT_EQ(r.status.code, ENOENT);
    }
}

TEST(RunProcess, TimeLimitKillsTheToolAndWhatItStarted) {
    // The grandchild holds the output open; only killing the group ends the wait.
    const auto started = std::chrono::steady_clock::now();
    const auto r = runProcess("/bin/sh", {"-c", "sleep 30 & echo $!; wait"}, {.input = {}, .timeLimit = 300ms});
    EXPECT_EQ(r.status.end, ExitStatus::End::TimedOut);
    EXPECT_LT(std::chrono::steady_clock::now() - started, 20s);
    pid_t grandchild = 0;
    ASSERT_EQ(std::from_chars(r.output.data(), r.output.data() + r.output.size(), grandchild).ec, std::errc());
    for (int i = 0; i < 200 && testutil::running(grandchild); ++i) std::this_thread::sleep_for(10ms);
    EXPECT_FALSE(testutil::running(grandchild)) << "the sleep outlived its parent's time-out";
}

TEST(ChildProcess, PipesAndReaping) {
    auto child =
        platform::startProcess("/bin/sh", {"-c", "read x; echo \"got $x\""}, {.input = platform::Stream::Pipe});
    ASSERT_TRUE(child.started());
    const pid_t pid = child.pid();
    ASSERT_EQ(::write(child.inputFd(), "hi\n", 3), 3);
    child.closeInput();
    std::string out;
    char buf[64];
    ssize_t n;
    while ((n = ::read(child.outputFd(), buf, sizeof buf)) > 0) out.append(buf, static_cast<std::size_t>(n));
    EXPECT_EQ(out, "got hi\n");
    EXPECT_TRUE(child.wait(10s).succeeded());
    EXPECT_TRUE(reaped(pid));
    EXPECT_TRUE(child.tryWait()->succeeded());  // asking again gives the same answer
}

TEST(ChildProcess, WaitServesTheCallerBetweenItsSlices) {
    // The window's event loop is served while a child takes its time, and also when the wait
    // gives up on it.
    int served = 0;
    auto quick = platform::startProcess("/bin/sh", {"-c", "sleep 0.3"});
    ASSERT_TRUE(quick.started());
    EXPECT_TRUE(quick.wait(10s, [&] { ++served; }).succeeded());
    EXPECT_GE(served, 5);  // naps of at most 16 ms over 300 ms

    served = 0;
    auto slow = platform::startProcess("/bin/sh", {"-c", "sleep 30"});
    const pid_t pid = slow.pid();
    EXPECT_EQ(slow.wait(200ms, [&] { ++served; }).end, ExitStatus::End::TimedOut);
    EXPECT_GE(served, 3);
    EXPECT_TRUE(reaped(pid));
}

TEST(ChildProcess, DroppingARunningChildLeavesNoZombie) {
    pid_t pid = 0;
    {
        auto child = platform::startProcess("/bin/sh", {"-c", "read x"}, {.input = platform::Stream::Pipe});
        ASSERT_TRUE(child.started());
        pid = child.pid();
        EXPECT_FALSE(child.tryWait().has_value());
    }  // its input closes, it ends on its own, and is reaped in the background
    EXPECT_TRUE(eventuallyReaped(pid));

    auto moved = platform::startProcess("/bin/true", {});
    pid = moved.pid();
    platform::ChildProcess target = std::move(moved);
    EXPECT_FALSE(moved.started());
    EXPECT_EQ(moved.wait(10s).end, ExitStatus::End::NotStarted);  // at once: nothing to wait for
    EXPECT_TRUE(target.wait(10s).succeeded());
    EXPECT_TRUE(reaped(pid));
}

TEST(RunInChild, StatusCrashAndTimeLimit) {
    EXPECT_TRUE(runInChild([] { return 0; }, 10s).succeeded());
    EXPECT_TRUE(runInChild([] { return 7; }, 10s).exited(7));
    EXPECT_TRUE(runInChild([]() -> int { throw 1; }, 10s).exited(125));

    // abort(), not a SEGV: the address sanitizer turns a SEGV into an exit status of its own.
    const auto crashed = runInChild([]() -> int { std::abort(); }, 10s);
    EXPECT_EQ(crashed.end, ExitStatus::End::Signalled);
    EXPECT_EQ(crashed.code, SIGABRT);

    const auto hung = runInChild(
        [] {
            for (;;) ::pause();
            return 0;
        },
        200ms);
    EXPECT_EQ(hung.end, ExitStatus::End::TimedOut);
    // No child of ours is left behind, zombie or not.
    siginfo_t info{};
    EXPECT_LT(::waitid(P_ALL, 0, &info, WEXITED | WNOHANG | WNOWAIT), 0);
}

TEST(SigpipeBlock, WritingToAClosedPipeGivesEpipe) {
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    ::close(fds[0]);
    {
        platform::SigpipeBlock block;
        EXPECT_LT(::write(fds[1], "x", 1), 0);
        EXPECT_EQ(errno, EPIPE);
    }
    sigset_t pending;
    sigpending(&pending);
    EXPECT_EQ(sigismember(&pending, SIGPIPE), 0);
    ::close(fds[1]);
}
