// The authorized shell with a fake launcher and real tools: the states of a run, passes of
// 1024 bytes, the events, writes, and what a cancelled, refused or second start does.
#include "privileged/AuthorizationShell.h"

#include "support/Processes.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>

#include "support/FakeLauncher.h"
#include "support/TestFiles.h"

using namespace std::chrono_literals;

namespace {

struct Counted {
    int completed = 0;
    int dataAvailable = 0;
    bool liveAtCompleted = false;
};

// Counts the events; `Completed` also notes whether the shell was still live when raised.
Counted& attach(AuthorizationShell& shell, Counted& c) {
    shell.Completed = [&] {
        ++c.completed;
        c.liveAtCompleted = shell.Live();
    };
    shell.DataAvailable = [&] { ++c.dataAvailable; };
    return c;
}

// Until the tool has ended, without reaping it (that stays the shell's job).
void waitForExit(pid_t pid) {
    siginfo_t info{};
    ASSERT_EQ(::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT), 0);
}

// Polls as the patch does, waiting on the pipe in between; bounded so a fault cannot hang.
void pollUntilEnded(AuthorizationShell& shell) {
    for (int i = 0; i < 2000 && shell.Live(); ++i) {
        shell.WaitForData(100);
        shell.Poll();
    }
    ASSERT_FALSE(shell.Live());
}

// A tool that waits, silently, until `gate` exists.
std::vector<std::string> waitFor(const std::filesystem::path& gate) {
    return {"-c", "while [ ! -e \"$0\" ]; do sleep 0.01; done", gate.string()};
}

}  // namespace

TEST(AuthorizationShell, ToolThatPrintsNothing) {
    testutil::TempDir dir;
    FakeLauncher launcher;
    AuthorizationShell shell(launcher);
    Counted c;
    attach(shell, c);
    ASSERT_TRUE(shell.AuthorizeAndExecute("/bin/sh", waitFor(dir / "gate")));
    EXPECT_TRUE(shell.Live());
    for (int i = 0; i < 3; ++i) shell.Poll();
    EXPECT_TRUE(shell.Live());
    EXPECT_EQ(shell.ErrorNumber(), 0);
    EXPECT_FALSE(shell.WaitForData(30));  // nothing to read: it waits and says so

    testutil::writeFile(dir / "gate", "");
    pollUntilEnded(shell);
    EXPECT_EQ(c.completed, 1);
    EXPECT_TRUE(c.liveAtCompleted);
    EXPECT_EQ(c.dataAvailable, 0);
    EXPECT_EQ(shell.ErrorNumber(), 0);
    EXPECT_EQ(shell.ReadAll(), "");
    shell.Poll();  // after the end: nothing more happens
    EXPECT_EQ(c.completed, 1);
}

TEST(AuthorizationShell, ExactlyOneBlockAndTheEndInOnePoll) {
    FakeLauncher launcher;
    AuthorizationShell shell(launcher);
    Counted c;
    attach(shell, c);
    ASSERT_TRUE(shell.AuthorizeAndExecute("/usr/bin/head", {"-c", "1024", "/dev/zero"}));
    waitForExit(launcher.startedPids.at(0));
    shell.Poll();  // a full pass of 1024, then one of 0 bytes that meets the end
    EXPECT_FALSE(shell.Live());
    EXPECT_EQ(c.completed, 1);
    EXPECT_EQ(c.dataAvailable, 1);
    EXPECT_EQ(shell.ReadAll(), std::string(1024, '\0'));
    EXPECT_EQ(shell.ReadAll(), "");
}

TEST(AuthorizationShell, BurstDrainedInOnePollAndEventsOnEveryPollWithUnreadOutput) {
    FakeLauncher launcher;
    AuthorizationShell shell(launcher);
    Counted c;
    attach(shell, c);
    ASSERT_TRUE(shell.AuthorizeAndExecute("/bin/sh", {"-c", "head -c 3000 /dev/zero | tr '\\0' a"}));
    waitForExit(launcher.startedPids.at(0));
    shell.Poll();
    EXPECT_FALSE(shell.Live());
    shell.Poll();  // not live, output still unread
    EXPECT_EQ(c.dataAvailable, 2);
    EXPECT_EQ(shell.ReadAll(), std::string(3000, 'a'));
    shell.Poll();
    EXPECT_EQ(c.dataAvailable, 2);
}

TEST(AuthorizationShell, WritesReachTheToolAndWriteWhenNotLiveDoesNothing) {
    FakeLauncher launcher;
    AuthorizationShell shell(launcher);
    shell.Write("before any start");  // no pipe, nothing happens
    // The tool takes the first 8192 bytes and shows their last three.
    ASSERT_TRUE(shell.AuthorizeAndExecute("/bin/sh", {"-c", "head -c 8192 | tail -c 3"}));
    shell.WriteLine(std::string(8191, 'x'));
    shell.Write(std::string(16384, 'y'));  // enough to push the line out of the buffer
    pollUntilEnded(shell);
    EXPECT_EQ(shell.ReadAll(), "xx\n");
    shell.Write("after the end");
    shell.Poll();
    EXPECT_EQ(shell.ReadAll(), "");
    EXPECT_EQ(shell.ErrorNumber(), 0);
}

TEST(AuthorizationShell, WritingToAToolThatHasGoneDoesNotEndTheProgram) {
    FakeLauncher launcher;
    AuthorizationShell shell(launcher);
    ASSERT_TRUE(shell.AuthorizeAndExecute("/bin/true", {}));
    waitForExit(launcher.startedPids.at(0));
    ASSERT_TRUE(shell.Live());  // the end is only seen by the next poll
    shell.Write(std::string(1 << 20, 'z'));
    pollUntilEnded(shell);
    EXPECT_EQ(shell.ErrorNumber(), 0);
}

TEST(AuthorizationShell, CancelAndRefusalsWithTheirStory) {
    struct Case {
        FakeLauncher::Answer answer;
        int errorNumber;
    };
    const Case cases[] = {{FakeLauncher::cancel(), 0},
                          {FakeLauncher::notAuthorized(), 127},
                          {FakeLauncher::noAgent(), 127},
                          {FakeLauncher::timedOut(), 137},
                          {FakeLauncher::failed(1), 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer.message);
        FakeLauncher launcher;
        launcher.otherwise = c.answer;
        AuthorizationShell shell(launcher);
        int waits = 0;
        shell.Waiting = [&] { ++waits; };
        EXPECT_FALSE(shell.AuthorizeAndExecute("/usr/libexec/velarion/velarion-grant", {"/a/X.app"}));
        EXPECT_EQ(shell.ErrorNumber(), c.errorNumber);
        EXPECT_EQ(shell.LastOutcome(), c.answer.outcome);
        EXPECT_EQ(shell.LastMessage(), c.answer.message);
        EXPECT_FALSE(shell.Live());
        EXPECT_EQ(waits, 1);  // the launcher was given the shell's Waiting
        ASSERT_EQ(launcher.calls.size(), 1u);
        EXPECT_EQ(launcher.calls[0].tool, "/usr/libexec/velarion/velarion-grant");
        EXPECT_EQ(launcher.calls[0].args, std::vector<std::string>{"/a/X.app"});
        EXPECT_TRUE(launcher.startedPids.empty());
    }
}

TEST(AuthorizationShell, ToolStatusAndErrorOutputAfterTheEnd) {
    FakeLauncher launcher;
    AuthorizationShell shell(launcher);
    ASSERT_TRUE(shell.AuthorizeAndExecute("/bin/sh", {"-c", "echo out; echo complaint >&2; exit 3"}));
    EXPECT_EQ(shell.LastOutcome(), platform::LaunchOutcome::Started);
    pollUntilEnded(shell);
    EXPECT_TRUE(shell.ToolStatus(10s).exited(3));
    EXPECT_EQ(shell.ReadAll(), "out\n");
    EXPECT_EQ(shell.ErrorOutput(), "complaint\n");
}

TEST(AuthorizationShell, ToolStatusLetsAToolThatOutlivesItsOutputGo) {
    testutil::TempDir dir;
    FakeLauncher launcher;
    AuthorizationShell shell(launcher);
    int waits = 0;
    shell.Waiting = [&] { ++waits; };
    // The output ends long before the tool, which goes on until the gate opens.
    ASSERT_TRUE(shell.AuthorizeAndExecute(
        "/bin/sh", {"-c", "exec >&- 2>&-; while [ ! -e \"$0\" ]; do sleep 0.01; done", (dir / "gate").string()}));
    const pid_t pid = launcher.startedPids.at(0);
    pollUntilEnded(shell);
    EXPECT_EQ(shell.ToolStatus(100ms).end, platform::ExitStatus::End::TimedOut);
    EXPECT_GT(waits, 1);
    // Not ended from here: it may be root's, and it is allowed to finish.
    EXPECT_TRUE(testutil::running(pid));
    testutil::writeFile(dir / "gate", "");
    EXPECT_TRUE(shell.ToolStatus(10s).succeeded());
}

TEST(AuthorizationShell, SecondStartClosesTheFirstPipeOnlyWhenItSucceeds) {
    FakeLauncher launcher;
    launcher.answers = {FakeLauncher::start(), FakeLauncher::cancel(), FakeLauncher::notAuthorized(),
                        FakeLauncher::start()};
    AuthorizationShell shell(launcher);
    // The first tool runs until its input closes, then says so.
    ASSERT_TRUE(shell.AuthorizeAndExecute("/bin/sh", {"-c", "cat >/dev/null; echo first"}));
    const pid_t first = launcher.startedPids.at(0);

    EXPECT_FALSE(shell.AuthorizeAndExecute("/bin/echo", {"second"}));
    EXPECT_EQ(shell.ErrorNumber(), 0);
    EXPECT_FALSE(shell.AuthorizeAndExecute("/bin/echo", {"second"}));
    EXPECT_EQ(shell.ErrorNumber(), 127);
    // Both failures left the first run as it was: live, its pipes open, the tool waiting.
    EXPECT_TRUE(shell.Live());
    shell.Poll();
    EXPECT_TRUE(shell.Live());
    EXPECT_TRUE(testutil::running(first));

    ASSERT_TRUE(shell.AuthorizeAndExecute("/bin/echo", {"second"}));
    EXPECT_EQ(shell.ErrorNumber(), 0);
    pollUntilEnded(shell);
    EXPECT_EQ(shell.ReadAll(), "second\n");  // nothing of the first tool's output
    // Its input closed with the first pipe, so the first tool ends.
    for (int i = 0; i < 500 && testutil::running(first); ++i) std::this_thread::sleep_for(10ms);
    EXPECT_FALSE(testutil::running(first));
    EXPECT_EQ(launcher.calls.size(), 4u);  // every start asks again
}
