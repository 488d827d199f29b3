#include "platform/PkexecLauncher.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>

namespace platform {

namespace {

// pkexec's own answers.
constexpr int kDismissed = 126;
constexpr int kCannotStart = 127;
// How long a pkexec that has closed its output may take to exit.
constexpr std::chrono::seconds kExitLimit{10};
constexpr int kWaitSliceMs = 40;
constexpr std::size_t kLongestLine = 4096;

enum class Settled { Marker, End };

// Reads a byte at a time, so nothing of the tool's own output is taken from its reader.
Settled waitForMarker(int fd, const std::function<void()>& whileWaiting) {
    std::string line;
    for (;;) {
        pollfd p{fd, POLLIN, 0};
        const int ready = ::poll(&p, 1, kWaitSliceMs);
        if (ready < 0 && errno != EINTR) return Settled::End;
        if (ready <= 0) {
            if (whileWaiting) whileWaiting();
            continue;
        }
        char c;
        const ssize_t n = ::read(fd, &c, 1);
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (n <= 0) return Settled::End;
        if (c != '\n') {
            if (line.size() < kLongestLine) line.push_back(c);
            continue;
        }
        if (line == kAuthorizedMarker) return Settled::Marker;
        line.clear();  // pkexec's own chatter, if any
    }
}

LaunchResult refused(int status) {
    LaunchResult r;
    r.outcome = LaunchOutcome::Refused;
    r.status = status;
    return r;
}

LaunchResult started(ChildProcess child) {
    LaunchResult r;
    r.outcome = LaunchOutcome::Started;
    r.child = std::move(child);
    return r;
}

constexpr StartOptions kPiped{Stream::Pipe, Stream::Pipe, Stream::Inherit};

}  // namespace

std::vector<std::string> pkexecArguments(const std::string& tool, const std::vector<std::string>& args) {
    std::vector<std::string> argv = {"--disable-internal-agent", "/bin/sh", "-c",
                                     "echo " + std::string(kAuthorizedMarker) + "; exec \"$0\" \"$@\"", tool};
    argv.insert(argv.end(), args.begin(), args.end());
    return argv;
}

PkexecLauncher::PkexecLauncher(std::string pkexec, bool directWhenRoot)
    : pkexec_(std::move(pkexec)), directWhenRoot_(directWhenRoot) {}

LaunchResult PkexecLauncher::launch(const std::string& tool, const std::vector<std::string>& args,
                                    const std::function<void()>& whileWaiting) {
    // Found out before the password is asked for: past the marker a missing tool would look
    // like one that started and printed nothing.
    if (tool.empty() || tool.front() != '/' || ::access(tool.c_str(), X_OK) != 0) return refused(kCannotStart);

    if (directWhenRoot_ && ::geteuid() == 0) {
        ChildProcess child = startProcess(tool, args, kPiped);
        return child.started() ? started(std::move(child)) : refused(kCannotStart);
    }

    ChildProcess child = startProcess(pkexec_, pkexecArguments(tool, args), kPiped);
    if (!child.started()) return refused(kCannotStart);
    if (waitForMarker(child.outputFd(), whileWaiting) == Settled::Marker) return started(std::move(child));

    const ExitStatus status = child.wait(kExitLimit);
    if (status.exited(kDismissed)) {
        LaunchResult r;
        r.outcome = LaunchOutcome::Cancelled;
        r.status = kDismissed;
        return r;
    }
    if (status.end == ExitStatus::End::Exited) return refused(status.code);
    // Killed, or hung after closing its output: the shell's way of telling a signal.
    return refused(128 + (status.end == ExitStatus::End::Signalled ? status.code : SIGKILL));
}

}  // namespace platform
