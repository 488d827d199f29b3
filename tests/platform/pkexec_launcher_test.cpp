// The pkexec launcher, driven through a stand-in for pkexec written by the test: the marker
// decides started, the exit status decides cancelled or refused, and the tool's arguments and
// pipes arrive intact.
#include "platform/PkexecLauncher.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <string>

#include "support/TestFiles.h"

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

// A pkexec that checks its first argument, then runs `body`; "$@" is then the rest.
std::string standIn(const testutil::TempDir& dir, const std::string& body) {
    const auto path = dir / "pkexec";
    testutil::writeFile(path, "#!/bin/sh\n[ \"$1\" = --disable-internal-agent ] || exit 99\nshift\n" + body + "\n");
    ::chmod(path.c_str(), 0755);
    return path.string();
}

}  // namespace

TEST(PkexecLauncher, ArgumentsAreTheFixedTextThenTheToolAndItsArguments) {
    const std::vector<std::string> expected = {
        "--disable-internal-agent", "/bin/sh", "-c", "echo velarion-authorized; exec \"$0\" \"$@\"", "/bin/sh",
        "/home/a b/.velarion.sh"};
    EXPECT_EQ(platform::pkexecArguments("/bin/sh", {"/home/a b/.velarion.sh"}), expected);
}

TEST(PkexecLauncher, StartedToolGetsItsArgumentsAndPipes) {
    testutil::TempDir dir;
    PkexecLauncher launcher(standIn(dir, "sleep 0.2; exec \"$@\""), false);
    int waits = 0;
    auto r = launcher.launch(
        "/bin/sh",
        {"-c", "printf '%s|' \"$@\"; read x; echo \"in:$x\"", "sh", "a b", "'q'", "$HOME", "`id`", "line\nfeed"},
        [&] { ++waits; });
    ASSERT_EQ(r.outcome, LaunchOutcome::Started);
    EXPECT_GT(waits, 0);  // called while the stand-in kept us waiting
    ASSERT_EQ(::write(r.child.inputFd(), "hello\n", 6), 6);
    r.child.closeInput();
    // The marker is ours: the tool's reader never sees it.
    EXPECT_EQ(drain(r.child.outputFd()), "a b|'q'|$HOME|`id`|line\nfeed|in:hello\n");
    EXPECT_TRUE(r.child.wait(std::chrono::seconds(10)).succeeded());
}

TEST(PkexecLauncher, CancelAndRefusalsByExitStatus) {
    struct Case {
        const char* body;
        LaunchOutcome outcome;
        int status;
    };
    const Case cases[] = {
        {"exit 126", LaunchOutcome::Cancelled, 126},
        {"echo 'Error executing command as another user: Not authorized' >&2; exit 127", LaunchOutcome::Refused, 127},
        {"echo chatter on the output; exit 1", LaunchOutcome::Refused, 1},
        {"kill -TERM $$", LaunchOutcome::Refused, 128 + 15},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        testutil::TempDir dir;
        PkexecLauncher launcher(standIn(dir, c.body), false);
        const auto r = launcher.launch("/bin/true", {});
        EXPECT_EQ(r.outcome, c.outcome);
        EXPECT_EQ(r.status, c.status);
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
        EXPECT_EQ(r.outcome, LaunchOutcome::Refused);
        EXPECT_EQ(r.status, 127);
    }
    EXPECT_FALSE(std::filesystem::exists(asked));

    PkexecLauncher missing((dir / "no-pkexec").string(), false);
    const auto r = missing.launch("/bin/true", {});
    EXPECT_EQ(r.outcome, LaunchOutcome::Refused);
    EXPECT_EQ(r.status, 127);
}

TEST(PkexecLauncher, RootStartsTheToolItself) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root";
    PkexecLauncher launcher("/nonexistent/pkexec");
    auto r = launcher.launch("/bin/echo", {"as root"});
    ASSERT_EQ(r.outcome, LaunchOutcome::Started);
    EXPECT_EQ(drain(r.child.outputFd()), "as root\n");
    EXPECT_TRUE(r.child.wait(std::chrono::seconds(10)).succeeded());
}
