#include "platform/PkexecLauncher.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <csignal>
#include <cstring>

namespace platform {

namespace {

using Clock = std::chrono::steady_clock;

// pkexec's own answers.
constexpr int kDismissed = 126;
constexpr int kCannotStart = 127;
// How long a pkexec that has closed its output may take to exit.
constexpr std::chrono::seconds kExitLimit{10};
constexpr int kWaitSliceMs = 40;
constexpr std::size_t kLongestLine = 4096;
// Of pkexec's words; its messages are one or two lines.
constexpr std::size_t kMostWords = 4096;

enum class Settled { Marker, End, TimedOut, Stopped };

int sliceMs(Clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return static_cast<int>(std::clamp<long long>(left, 0, kWaitSliceMs));
}

// Appends what `fd` holds now to `words`, up to kMostWords; false at its end or on an error.
bool readWords(int fd, std::string& words) {
    char block[512];
    const ssize_t n = ::read(fd, block, sizeof block);
    if (n < 0) return errno == EINTR || errno == EAGAIN;
    if (n == 0) return false;
    const std::size_t room = kMostWords - std::min(kMostWords, words.size());
    words.append(block, std::min(static_cast<std::size_t>(n), room));
    return true;
}

// Reads the output a byte at a time, so nothing of the tool's own output is taken from its
// reader, until the marker line, the output's end or the deadline; pkexec's words on the error
// stream are kept meanwhile.
Settled waitForMarker(ChildProcess& child, std::string& words, Clock::time_point deadline,
                      const std::function<void()>& whileWaiting, const std::function<bool()>& stop) {
    std::string line;
    int errors = child.errorsFd();
    for (;;) {
        if (stop && stop()) return Settled::Stopped;
        const int slice = sliceMs(deadline);
        if (slice == 0) return Settled::TimedOut;
        pollfd p[2] = {{child.outputFd(), POLLIN, 0}, {errors, POLLIN, 0}};  // poll skips -1
        const int ready = ::poll(p, 2, slice);
        if (ready < 0 && errno != EINTR) return Settled::End;
        if (ready <= 0) {
            if (whileWaiting) whileWaiting();
            continue;
        }
        if (p[1].revents != 0 && !readWords(errors, words)) errors = -1;
        if (p[0].revents == 0) continue;
        char c;
        const ssize_t n = ::read(child.outputFd(), &c, 1);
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

// The rest of pkexec's words, once its output has ended: until the error stream ends too.
void readRestOfWords(int fd, std::string& words, Clock::time_point deadline,
                     const std::function<void()>& whileWaiting) {
    while (fd >= 0) {
        const int slice = sliceMs(deadline);
        if (slice == 0) return;
        pollfd p{fd, POLLIN, 0};
        const int ready = ::poll(&p, 1, slice);
        if (ready < 0 && errno != EINTR) return;
        if (ready <= 0) {
            if (whileWaiting) whileWaiting();
            continue;
        }
        if (!readWords(fd, words)) return;
    }
}

std::string trimmed(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ' || text.back() == '\r')) text.pop_back();
    return text;
}

LaunchResult settled(LaunchOutcome outcome, int status, std::string message = {}) {
    LaunchResult r;
    r.outcome = outcome;
    r.status = status;
    r.message = trimmed(std::move(message));
    return r;
}

LaunchResult couldNotStart(int error) {
    return settled(LaunchOutcome::CouldNotStart, kCannotStart, std::strerror(error));
}

LaunchResult started(ChildProcess child) {
    LaunchResult r;
    r.outcome = LaunchOutcome::Started;
    r.child = std::move(child);
    return r;
}

// A status in the shell's numbers: the exit status, or 128 + the signal that ended it.
int shellStatus(const ExitStatus& status) {
    switch (status.end) {
    case ExitStatus::End::Exited: return status.code;
    case ExitStatus::End::Signalled: return 128 + status.code;
    default: return 128 + SIGKILL;
    }
}

constexpr StartOptions kPiped{Stream::Pipe, Stream::Pipe, Stream::Pipe};
// pkexec's text agent asks on the terminal: from a group of its own, in the background, it would
// be stopped as it reads.
constexpr StartOptions kPipedInOurGroup{Stream::Pipe, Stream::Pipe, Stream::Pipe, false};

}  // namespace

std::vector<std::string> pkexecArguments(const std::string& tool, const std::vector<std::string>& args,
                                         PkexecLauncher::Agent agent) {
    std::vector<std::string> argv;
    if (agent == PkexecLauncher::Agent::DesktopOnly) argv.push_back("--disable-internal-agent");
    argv.push_back(tool);
    argv.insert(argv.end(), args.begin(), args.end());
    return argv;
}

LaunchOutcome pkexecOutcome(const ExitStatus& status, std::string_view errors) {
    if (status.exited(kDismissed)) return LaunchOutcome::Cancelled;
    if (status.exited(kCannotStart)) {
        if (errors.find("No authentication agent found") != std::string_view::npos) return LaunchOutcome::NoAgent;
        if (errors.find("Not authorized") != std::string_view::npos) return LaunchOutcome::NotAuthorized;
    }
    return LaunchOutcome::Failed;
}

PkexecLauncher::PkexecLauncher(std::string pkexec, bool directWhenRoot, std::chrono::milliseconds authorizationLimit,
                               Agent agent)
    : pkexec_(std::move(pkexec)),
      directWhenRoot_(directWhenRoot),
      authorizationLimit_(authorizationLimit),
      agent_(agent) {}

// Asked even of root (directWhenRoot off, a test's stand-in for pkexec): root then goes the
// user's way, through the request.
bool PkexecLauncher::alreadyElevated() const { return directWhenRoot_ && ::geteuid() == 0; }

LaunchResult PkexecLauncher::launch(const std::string& tool, const std::vector<std::string>& args,
                                    const std::function<void()>& whileWaiting) {
    // Found out before the password is asked for: past the marker a missing tool would look
    // like one that started and printed nothing.
    if (tool.empty() || tool.front() != '/') return couldNotStart(EINVAL);
    if (::access(tool.c_str(), X_OK) != 0) return couldNotStart(errno);

    // As root nothing is asked: the tool is started directly, and still settles by its marker.
    // Root's tool gets nothing of this process's environment, which the user may have set.
    const bool direct = directWhenRoot_ && ::geteuid() == 0;
    if (!direct && beforeAsking_) beforeAsking_(tool, args);
    // Put back once pkexec is done with the terminal, whichever way it ended.
    std::optional<TerminalModes> modes;
    if (!direct && agent_ == Agent::TextFallback) modes.emplace();
    ChildProcess child = direct ? startProcess(tool, args, kPiped, std::vector<std::string>{})
                                : startProcess(pkexec_, pkexecArguments(tool, args, agent_),
                                               agent_ == Agent::TextFallback ? kPipedInOurGroup : kPiped);
    if (!child.started()) return couldNotStart(child.tryWait()->code);
    std::string words;
    const Settled how = waitForMarker(child, words, Clock::now() + authorizationLimit_, whileWaiting,
                                      direct ? nullptr : stopRequested_);
    if (how == Settled::Marker) {
        if (modes) modes->restore();
        return started(std::move(child));
    }
    if (how == Settled::TimedOut || how == Settled::Stopped) {
        // pkexec runs with our real user id, so it is ours to end, with whatever it started.
        child.kill();
        const int status = shellStatus(child.wait(kExitLimit, whileWaiting));
        if (modes) modes->restore();
        return settled(how == Settled::TimedOut ? LaunchOutcome::TimedOut : LaunchOutcome::Cancelled, status, words);
    }
    const auto deadline = Clock::now() + kExitLimit;
    readRestOfWords(child.errorsFd(), words, deadline, whileWaiting);
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    const ExitStatus status = child.wait(std::max(left, std::chrono::milliseconds(0)), whileWaiting);
    if (modes) modes->restore();
    return settled(direct ? LaunchOutcome::Failed : pkexecOutcome(status, words), shellStatus(status), words);
}

TerminalModes::TerminalModes() {
    if (::isatty(STDIN_FILENO) == 1) {
        fd_ = STDIN_FILENO;
    } else {
        fd_ = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
        ownFd_ = fd_ >= 0;
    }
    termios modes{};
    if (fd_ >= 0 && ::tcgetattr(fd_, &modes) == 0) saved_ = modes;
}

TerminalModes::~TerminalModes() {
    restore();
    if (ownFd_) ::close(fd_);
}

void TerminalModes::restore() {
    if (!saved_) return;
    // From a background process group the change would stop us (SIGTTOU) instead of being made.
    sigset_t ttou, old;
    sigemptyset(&ttou);
    sigaddset(&ttou, SIGTTOU);
    ::pthread_sigmask(SIG_BLOCK, &ttou, &old);
    while (::tcsetattr(fd_, TCSANOW, &*saved_) != 0 && errno == EINTR) {
    }
    ::pthread_sigmask(SIG_SETMASK, &old, nullptr);
}

std::optional<int> pkexecVersion(const std::string& pkexec) {
    RunOptions options;
    options.timeLimit = std::chrono::seconds(10);
    const RunResult run = runProcess(pkexec, {"--version"}, options);
    if (!run.status.succeeded()) return std::nullopt;
    constexpr std::string_view kWords = "pkexec version ";
    const std::size_t at = run.output.find(kWords);
    if (at == std::string::npos) return std::nullopt;
    const char* first = run.output.data() + at + kWords.size();
    int version = 0;
    const auto [end, error] = std::from_chars(first, run.output.data() + run.output.size(), version);
    if (error != std::errc{} || end == first) return std::nullopt;
    return version;
}

}  // namespace platform
