/*
 * Starts child processes with posix_spawn and keeps each one in a ChildProcess, which owns its
 * pid, the parent's pipe ends and, once reaped, its status. Pipes are made for the chosen streams,
 * descriptors above 2 are closed, and signals are reset; the child optionally gets a process group
 * of its own. tryWait polls with WNOHANG and caches the result in status_, so later calls and kill
 * see a finished child. runProcess chains startProcess, pump and wait against one shared deadline,
 * while runInChild forks and runs a function instead. Dropping an owner never blocks, because an
 * unfinished child is reaped by a detached thread.
 */
#include "platform/ChildProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <system_error>
#include <thread>
#include <utility>

extern char** environ;

namespace platform {

namespace {

using Clock = std::chrono::steady_clock;

// A stopped or continued child is only reported with WUNTRACED or WCONTINUED, which no wait here
// asks for, so the last line is only a fallback.
ExitStatus decode(int raw) {
    if (WIFEXITED(raw)) return {ExitStatus::End::Exited, WEXITSTATUS(raw)};
    if (WIFSIGNALED(raw)) return {ExitStatus::End::Signalled, WTERMSIG(raw)};
    return {ExitStatus::End::Signalled, 0};
}

void closeQuietly(int& fd) {
    if (fd >= 0) ::close(fd);  // never retried on EINTR: Linux has closed it already
    fd = -1;
}

// Clamped to 0..1,000,000 ms so the int that poll takes cannot overflow. A deadline 2.5 s away
// gives 2500, and a passed one gives 0, which pump reads as time up.
int remainingMs(Clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    return static_cast<int>(std::clamp<long long>(left.count(), 0, 1'000'000));
}

// Blocking reap, for the background and for a child already sent SIGKILL.
int reapBlocking(pid_t pid) {
    int raw = 0;
    while (::waitpid(pid, &raw, 0) < 0) {
        // Any other error, such as ECHILD for a pid reaped elsewhere, gives -1 instead of a
        // status.
        if (errno != EINTR) return -1;
    }
    return raw;
}

}  // namespace

// The source is left with pid -1 and no status, so its destructor neither closes nor reaps
// anything.
ChildProcess::ChildProcess(ChildProcess&& other) noexcept
    : pid_(std::exchange(other.pid_, -1)), status_(std::exchange(other.status_, std::nullopt)) {
    for (int i = 0; i < 3; ++i) fds_[i] = std::exchange(other.fds_[i], -1);
}

ChildProcess& ChildProcess::operator=(ChildProcess&& other) noexcept {
    if (this != &other) {
        // The child this owner held so far is let go of first (reaped in the background), before
        // the other's is taken over.
        abandon();
        pid_ = std::exchange(other.pid_, -1);
        status_ = std::exchange(other.status_, std::nullopt);
        for (int i = 0; i < 3; ++i) fds_[i] = std::exchange(other.fds_[i], -1);
    }
    return *this;
}

ChildProcess::~ChildProcess() { abandon(); }

void ChildProcess::abandon() {
    closeAll();
    // tryWait reaps a child that has already ended, so the thread is only started for one still
    // running.
    if (pid_ > 0 && !status_ && !tryWait()) {
        // Not killed: an elevated tool may not be ours to kill, and a tool let go of is
        // allowed to finish its work. A thread waits for it so no zombie stays.
        try {
            std::thread([pid = pid_] { reapBlocking(pid); }).detach();
        } catch (const std::system_error&) {
            // No thread to spare: it stays a zombie until this process ends.
        }
    }
    pid_ = -1;
    status_.reset();
}

int ChildProcess::release(int which) { return std::exchange(fds_[which], -1); }

void ChildProcess::closeFd(int which) { closeQuietly(fds_[which]); }

void ChildProcess::closeAll() {
    for (int& fd : fds_) closeQuietly(fd);
}

std::optional<ExitStatus> ChildProcess::tryWait() {
    if (status_) return status_;
    // An owner with no child answers without calling waitpid.
    if (pid_ <= 0) return ExitStatus{ExitStatus::End::NotStarted, 0};
    int raw = 0;
    pid_t r;
    do {
        r = ::waitpid(pid_, &raw, WNOHANG);
    } while (r < 0 && errno == EINTR);
    if (r == 0) return std::nullopt;
    // ECHILD: reaped elsewhere, so its status is lost.
    status_ = r == pid_ ? decode(raw) : ExitStatus{ExitStatus::End::NotStarted, errno};
    return status_;
}

ExitStatus ChildProcess::wait(std::chrono::milliseconds limit, const std::function<void()>& whileWaiting) {
    const auto deadline = Clock::now() + limit;
    // Short naps at first, so quick children cost little; longer ones later.
    auto nap = std::chrono::milliseconds(1);
    for (;;) {
        if (auto s = tryWait()) return *s;
        const auto now = Clock::now();
        if (now >= deadline) break;
        std::this_thread::sleep_for(std::min<Clock::duration>(nap, deadline - now));
        nap = std::min(nap * 2, std::chrono::milliseconds(16));
        if (whileWaiting) whileWaiting();
    }
    // Nothing is stored in status_ here, so the destructor still hands the child to a background
    // reaper.
    if (!kill()) return {ExitStatus::End::TimedOut, 0};  // reaped by the destructor
    reapBlocking(pid_);
    // The code holds SIGKILL, the signal sent, not an exit status.
    status_ = ExitStatus{ExitStatus::End::TimedOut, SIGKILL};
    return *status_;
}

bool ChildProcess::kill() {
    if (pid_ <= 0 || status_) return false;
    // A negative pid addresses the group, which exists only when the child was given one.
    // Otherwise the kill falls back to the child alone.
    if (::kill(-pid_, SIGKILL) == 0) return true;
    return ::kill(pid_, SIGKILL) == 0;
}

ChildProcess startProcess(const std::string& program, const std::vector<std::string>& args, const StartOptions& options,
                          char* const* envp);

ChildProcess startProcess(const std::string& program, const std::vector<std::string>& args,
                          const StartOptions& options) {
    return startProcess(program, args, options, environ);
}

ChildProcess startProcess(const std::string& program, const std::vector<std::string>& args, const StartOptions& options,
                          const std::vector<std::string>& environment) {
    // The copy owns the characters that envp points into, and it lives until the spawn below
    // returns.
    std::vector<std::string> strings = environment;
    std::vector<char*> envp;
    for (std::string& s : strings) envp.push_back(s.data());
    envp.push_back(nullptr);
    return startProcess(program, args, options, envp.data());
}

ChildProcess startProcess(const std::string& program, const std::vector<std::string>& args, const StartOptions& options,
                          char* const* envp) {
    ChildProcess child;
    const std::array<Stream, 3> streams{options.input, options.output, options.errors};
    int pipes[3][2] = {{-1, -1}, {-1, -1}, {-1, -1}};
    // Every pipe end made so far is closed, and the returned owner carries NotStarted with the
    // error, which is what tryWait and wait report for it.
    auto fail = [&](int error) {
        for (auto& p : pipes) {
            closeQuietly(p[0]);
            closeQuietly(p[1]);
        }
        child.status_ = ExitStatus{ExitStatus::End::NotStarted, error};
        return std::move(child);
    };
    for (int i = 0; i < 3; ++i) {
        // O_CLOEXEC keeps the parent's ends out of any other child. dup2 gives the child's copy on
        // 0–2 no close-on-exec flag.
        if (streams[i] == Stream::Pipe && ::pipe2(pipes[i], O_CLOEXEC) != 0) return fail(errno);
    }

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    for (int i = 0; i < 3; ++i) {
        // The child reads the read end of its input pipe and writes the write end of its output
        // pipes. An Inherit stream gets no action, so it keeps this process's descriptor.
        const int childEnd = i == 0 ? pipes[i][0] : pipes[i][1];
        if (streams[i] == Stream::Pipe) {
            posix_spawn_file_actions_adddup2(&actions, childEnd, i);
        } else if (streams[i] == Stream::Null) {
            posix_spawn_file_actions_addopen(&actions, i, "/dev/null", i == 0 ? O_RDONLY : O_WRONLY, 0);
        }
    }
    // Whatever this process has open (Qt's sockets, another child's pipe) is not the tool's:
    // an inherited write end would also keep another child's output from ever ending.
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);

    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    // An empty mask and every signal set to default mean the child does not inherit a blocked
    // SIGPIPE (as SigpipeBlock leaves it) or an ignored signal.
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &all);
    // Its own group, so that a time-out also ends what the tool started.
    posix_spawnattr_setpgroup(&attr, 0);
    posix_spawnattr_setflags(&attr, static_cast<short>(POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF |
                                                       (options.ownGroup ? POSIX_SPAWN_SETPGROUP : 0)));

    std::vector<std::string> strings;
    strings.reserve(args.size() + 1);
    strings.push_back(program);
    strings.insert(strings.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& s : strings) argv.push_back(s.data());
    argv.push_back(nullptr);

    pid_t pid = -1;
    // A name without a slash is looked up in PATH; "./tool" or an absolute path is run as given.
    const bool searchPath = program.find('/') == std::string::npos;
    const int rc = searchPath ? ::posix_spawnp(&pid, program.c_str(), &actions, &attr, argv.data(), envp)
                              : ::posix_spawn(&pid, program.c_str(), &actions, &attr, argv.data(), envp);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    // posix_spawn returns its error number rather than setting errno.
    if (rc != 0) return fail(rc);

    child.pid_ = pid;
    for (int i = 0; i < 3; ++i) {
        if (streams[i] != Stream::Pipe) continue;
        // The parent keeps the write end of the input and the read ends of the outputs, and closes
        // the child's ends so end of file arrives once the child exits.
        const int parentEnd = i == 0 ? 1 : 0;
        child.fds_[i] = std::exchange(pipes[i][parentEnd], -1);
        closeQuietly(pipes[i][1 - parentEnd]);
    }
    return child;
}

namespace {

// Feeds the input and drains both outputs until all three are done or the deadline passes.
void pump(ChildProcess& child, std::string_view input, RunResult& result, Clock::time_point deadline) {
    // pump owns these descriptors from here on and closes every one at the end.
    int fds[3] = {child.releaseInput(), child.releaseOutput(), child.releaseErrors()};
    std::string* sinks[3] = {nullptr, &result.output, &result.errors};
    // Non-blocking, so a write larger than the pipe can hold returns partially instead of blocking
    // past the deadline.
    if (fds[0] >= 0) ::fcntl(fds[0], F_SETFL, ::fcntl(fds[0], F_GETFL) | O_NONBLOCK);
    // With no input the pipe is closed at once, so the child reads end of file straight away.
    if (input.empty()) closeQuietly(fds[0]);
    std::size_t written = 0;
    char block[65536];
    SigpipeBlock noSigpipe;
    for (;;) {
        pollfd set[3];
        nfds_t n = 0;
        int which[3];
        for (int i = 0; i < 3; ++i) {
            if (fds[i] < 0) continue;
            set[n] = {fds[i], static_cast<short>(i == 0 ? POLLOUT : POLLIN), 0};
            which[n++] = i;
        }
        // All three streams are done.
        if (n == 0) break;
        const int timeout = remainingMs(deadline);
        if (timeout == 0) break;
        const int ready = ::poll(set, n, timeout);
        if (ready < 0 && errno == EINTR) continue;
        // A poll error other than EINTR, or a poll timing out, ends the loop; whatever is still
        // open is closed below.
        if (ready <= 0) break;
        for (nfds_t k = 0; k < n; ++k) {
            if (set[k].revents == 0) continue;
            const int i = which[k];
            if (i == 0) {
                const ssize_t w = ::write(fds[0], input.data() + written, input.size() - written);
                if (w > 0) written += static_cast<std::size_t>(w);
                // EPIPE: the child stopped reading; what it did not take is its business.
                if ((w < 0 && errno != EAGAIN && errno != EINTR) || written == input.size()) closeQuietly(fds[0]);
                continue;
            }
            const ssize_t r = ::read(fds[i], block, sizeof block);
            if (r > 0) {
                sinks[i]->append(block, static_cast<std::size_t>(r));
            } else if (r == 0 || (errno != EINTR && errno != EAGAIN)) {
                closeQuietly(fds[i]);
            }
        }
    }
    for (int& fd : fds) closeQuietly(fd);
}

}  // namespace

RunResult runProcess(const std::string& program, const std::vector<std::string>& args, const RunOptions& options) {
    // One deadline for pump and wait together: with 60 s, if pump uses 59.9 s, wait gets 100 ms.
    const auto deadline = Clock::now() + options.timeLimit;
    RunResult result;
    ChildProcess child =
        startProcess(program, args, {options.input ? Stream::Pipe : Stream::Null, Stream::Pipe, Stream::Pipe});
    if (!child.started()) {
        // An owner that failed to start already holds its NotStarted status, so tryWait returns
        // it.
        result.status = *child.tryWait();
        return result;
    }
    pump(child, options.input ? std::string_view(*options.input) : std::string_view(), result, deadline);
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    // A deadline already passed gives 0: wait then checks the child once and kills it if it is
    // still running.
    result.status = child.wait(std::max(left, std::chrono::milliseconds(0)));
    return result;
}

ExitStatus runInChild(const std::function<int()>& work, std::chrono::milliseconds timeLimit) {
    const pid_t pid = ::fork();
    if (pid < 0) return {ExitStatus::End::NotStarted, errno};
    if (pid == 0) {
        ::setpgid(0, 0);
        // Used when work throws.
        int code = 125;
        try {
            code = work();
        } catch (...) {
        }
        // _exit: no atexit handlers, and the parent's stdio buffers are not flushed twice.
        ::_exit(code & 0xff);
    }
    ::setpgid(pid, pid);  // also here, so that a kill straight after the fork finds the group
    ChildProcess child;
    child.pid_ = pid;
    return child.wait(timeLimit);
}

SigpipeBlock::SigpipeBlock() {
    sigset_t pipe, old, pending;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    ::pthread_sigmask(SIG_BLOCK, &pipe, &old);
    // Both facts are recorded so that the destructor undoes only what this block changed.
    wasBlocked_ = sigismember(&old, SIGPIPE) == 1;
    sigpending(&pending);
    wasPending_ = sigismember(&pending, SIGPIPE) == 1;
}

SigpipeBlock::~SigpipeBlock() {
    sigset_t pipe, pending;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    sigpending(&pending);
    // Only a SIGPIPE raised while this was alive is consumed, with a zero timeout; one pending
    // before is left in place.
    if (!wasPending_ && sigismember(&pending, SIGPIPE) == 1) {
        const timespec now{0, 0};
        while (::sigtimedwait(&pipe, nullptr, &now) < 0 && errno == EINTR) {
        }
    }
    // Left blocked when it was blocked before, so an outer block stays in force.
    if (!wasBlocked_) ::pthread_sigmask(SIG_UNBLOCK, &pipe, nullptr);
}

}  // namespace platform
