// The pkexec launcher, driven through a stand-in for pkexec written by the test: the tool's own
// marker decides started; pkexec's exit status and its words decide every other outcome; a
// request nobody answers is ended after the time limit; the tool's arguments and pipes arrive
// intact, with no shell between pkexec and the tool.
#include "platform/PkexecLauncher.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <charconv>
#include <chrono>
#include <csignal>
#include <cstring>
#include <string>
#include <thread>

#include "support/Processes.h"
#include "support/TestFiles.h"

using namespace std::chrono_literals;
using platform::LaunchOutcome;
using platform::PkexecLauncher;

namespace {

// Reads the tool's output to its end.
std::string drain(int fd) {
    std::string out;
    char buf[256];
    ssize_t n;
    while ((n = ::read(fd, buf, sizeof buf)) != 0) {
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) break;
        out.append(buf, static_cast<std::size_t>(n));
    }
    return out;
}

// A pkexec that checks its first argument, then runs `body`; "$@" is then the tool and its
// arguments.
std::string standIn(const testutil::TempDir& dir, const std::string& body) {
    const auto path = dir / "pkexec";
    testutil::writeFile(path, "#!/bin/sh\n[ \"$1\" = --disable-internal-agent ] || exit 99\nshift\n" + body + "\n");
    ::chmod(path.c_str(), 0755);
    return path.string();
}

pid_t pidIn(const std::filesystem::path& file) {
    const std::string text = testutil::readFile(file);
    pid_t pid = 0;
    std::from_chars(text.data(), text.data() + text.size(), pid);
    return pid;
}

}  // namespace

TEST(PkexecLauncher, ArgumentsAreTheOptionThenTheToolAndItsArguments) {
    const std::vector<std::string> expected = {"--disable-internal-agent", "/usr/libexec/velarion/velarion-grant",
                                               "/home/a b/iTunes.app/Contents/Resources/Japanese.lproj"};
    EXPECT_EQ(platform::pkexecArguments("/usr/libexec/velarion/velarion-grant",
                                        {"/home/a b/iTunes.app/Contents/Resources/Japanese.lproj"}),
              expected);
    // From a terminal pkexec may fall back on its own text agent: no option then.
    EXPECT_EQ(platform::pkexecArguments("/usr/libexec/velarion/velarion-grant",
                                        {"/home/a b/iTunes.app/Contents/Resources/Japanese.lproj"},
                                        PkexecLauncher::Agent::TextFallback),
              std::vector<std::string>(expected.begin() + 1, expected.end()));
}

TEST(PkexecLauncher, StartedToolGetsItsArgumentsAndPipes) {
    testutil::TempDir dir;
    // pkexec runs the tool itself (exec), after some chatter of its own.
    PkexecLauncher launcher(standIn(dir, "echo chatter; sleep 0.2; exec \"$@\""), false);
    int waits = 0;
    auto r = launcher.launch("/bin/sh",
                             {"-c", "echo velarion-authorized; printf '%s|' \"$@\"; read x; echo \"in:$x\"", "sh",
                              "a b", "'q'", "$HOME", "`id`", "line\nfeed"},
                             [&] { ++waits; });
    ASSERT_EQ(r.outcome, LaunchOutcome::Started);
    EXPECT_EQ(r.status, 0);
    EXPECT_GT(waits, 0);  // called while the stand-in kept us waiting
    ASSERT_EQ(::write(r.child.inputFd(), "hello\n", 6), 6);
    r.child.closeInput();
    // Neither the chatter nor the marker reaches the tool's reader.
    EXPECT_EQ(drain(r.child.outputFd()), "a b|'q'|$HOME|`id`|line\nfeed|in:hello\n");
    EXPECT_TRUE(r.child.wait(10s).succeeded());
}

TEST(PkexecLauncher, EveryOtherEndByExitStatusAndWords) {
    struct Case {
        const char* body;
        LaunchOutcome outcome;
        int status;
        const char* message;
    };
    const Case cases[] = {
        {"echo 'Error executing command as another user: Request dismissed' >&2; exit 126", LaunchOutcome::Cancelled,
         126, "Error executing command as another user: Request dismissed"},
        {"echo 'Error executing command as another user: Not authorized' >&2; echo >&2;"
         "echo 'This incident has been reported.' >&2; exit 127",
         LaunchOutcome::NotAuthorized, 127,
         "Error executing command as another user: Not authorized\n\nThis incident has been reported."},
        {"echo 'Error executing command as another user: No authentication agent found.' >&2; exit 127",
         LaunchOutcome::NoAgent, 127, "Error executing command as another user: No authentication agent found."},
        // No system bus, say: pkexec's words are all there is to tell.
        {"echo 'Error getting authority: Could not connect: No such file or directory' >&2; exit 127",
         LaunchOutcome::Failed, 127, "Error getting authority: Could not connect: No such file or directory"},
        {"echo chatter on the output; exit 1", LaunchOutcome::Failed, 1, ""},
        // Almost the marker: no line end, so nothing says the tool started.
        {"printf velarion-authorized; exit 0", LaunchOutcome::Failed, 0, ""},
        {"kill -TERM $$", LaunchOutcome::Failed, 128 + 15, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        testutil::TempDir dir;
        PkexecLauncher launcher(standIn(dir, c.body), false);
        const auto r = launcher.launch("/bin/true", {});
        EXPECT_EQ(r.outcome, c.outcome);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.message, c.message);
        EXPECT_FALSE(r.child.started());
    }
}

TEST(PkexecLauncher, NothingToStartIsRefusedWithoutAsking) {
    testutil::TempDir dir;
    const auto asked = dir / "asked";
    PkexecLauncher launcher(standIn(dir, "touch '" + asked.string() + "'; exec \"$@\""), false);
    for (const char* tool : {"/nonexistent/tool", "relative/tool", ""}) {
        SCOPED_TRACE(tool);
        const auto r = launcher.launch(tool, {});
        EXPECT_EQ(r.outcome, LaunchOutcome::CouldNotStart);
        EXPECT_EQ(r.status, 127);
        EXPECT_FALSE(r.message.empty());
    }
    EXPECT_FALSE(std::filesystem::exists(asked));

    PkexecLauncher missing((dir / "no-pkexec").string(), false);
    const auto r = missing.launch("/bin/true", {});
    EXPECT_EQ(r.outcome, LaunchOutcome::CouldNotStart);
    EXPECT_EQ(r.status, 127);
    EXPECT_EQ(r.message, std::strerror(ENOENT));
}

TEST(PkexecLauncher, ARequestNobodyAnswersIsEndedAtTheLimit) {
    testutil::TempDir dir;
    // A prompt left open: pkexec waits, and so does what it started.
    const auto ids = dir / "ids";
    PkexecLauncher launcher(standIn(dir, "sleep 1000 & echo $! > '" + ids.string() + ".child'; echo $$ > '" +
                                             ids.string() + "'; exec sleep 1000"),
                            false, 300ms);
    int waits = 0;
    const auto started = std::chrono::steady_clock::now();
    const auto r = launcher.launch("/bin/true", {}, [&] { ++waits; });
    const auto took = std::chrono::steady_clock::now() - started;
    EXPECT_EQ(r.outcome, LaunchOutcome::TimedOut);
    EXPECT_EQ(r.status, 128 + SIGKILL);
    EXPECT_FALSE(r.child.started());
    EXPECT_GT(waits, 0);
    EXPECT_GE(took, 300ms);
    EXPECT_LT(took, 300ms + 10s);  // the limit holds, not the stand-in's thousand seconds
    // pkexec and its group are gone.
    for (const pid_t pid : {pidIn(ids), pidIn(ids.string() + ".child")}) {
        ASSERT_GT(pid, 0);
        for (int i = 0; i < 200 && testutil::running(pid); ++i) std::this_thread::sleep_for(10ms);
        EXPECT_FALSE(testutil::running(pid)) << pid;
    }
}

TEST(PkexecLauncher, RootStartsTheToolItselfAndStillReadsItsMarker) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root";
    PkexecLauncher launcher("/nonexistent/pkexec");
    auto r = launcher.launch("/bin/sh", {"-c", "echo velarion-authorized; echo \"as $(id -u)\""});
    ASSERT_EQ(r.outcome, LaunchOutcome::Started);
    EXPECT_EQ(drain(r.child.outputFd()), "as 0\n");
    EXPECT_TRUE(r.child.wait(10s).succeeded());

    // A tool that ends before its marker did not start: its words and status say why.
    const auto failed = launcher.launch("/bin/sh", {"-c", "echo 'cannot go on' >&2; exit 3"});
    EXPECT_EQ(failed.outcome, LaunchOutcome::Failed);
    EXPECT_EQ(failed.status, 3);
    EXPECT_EQ(failed.message, "cannot go on");
}
