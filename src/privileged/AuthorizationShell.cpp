#include "privileged/AuthorizationShell.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <thread>

namespace {

constexpr std::size_t kPass = 1024;
// Of the tool's standard error: enough for its complaint, never a flood held in memory.
constexpr std::size_t kMostErrors = 8192;

// "No data yet" on a non-blocking pipe, in this platform's numbers. EINTR is no failure either.
bool onlyNoDataYet(int error) { return error == EAGAIN || error == EWOULDBLOCK || error == EINTR; }

}  // namespace

AuthorizationShell::AuthorizationShell(platform::ElevatedLauncher& launcher) : launcher_(launcher) {}

AuthorizationShell::~AuthorizationShell() {
    closeStreams();
    closeErrors();
}

bool AuthorizationShell::AuthorizeAndExecute(const std::string& path, const std::vector<std::string>& args) {
    platform::LaunchResult launched = launcher_.launch(path, args, Waiting);
    lastOutcome_ = launched.outcome;
    lastMessage_ = launched.message;
    if (launched.outcome != platform::LaunchOutcome::Started) {
        // A dismissed request is no error; every other refusal keeps the service's status.
        errNum = launched.outcome == platform::LaunchOutcome::Cancelled ? 0 : launched.status;
        return false;
    }
    const int outFd = launched.child.releaseOutput();
    std::FILE* out = outFd >= 0 ? ::fdopen(outFd, "r") : nullptr;
    if (!out) {
        errNum = outFd >= 0 ? errno : EBADF;
        if (outFd >= 0) ::close(outFd);
        return false;  // the new tool is let go; the older pipe stays
    }
    const int inFd = launched.child.releaseInput();
    std::FILE* in = inFd >= 0 ? ::fdopen(inFd, "w") : nullptr;
    if (!in && inFd >= 0) ::close(inFd);  // then Write has nowhere to go, reading still works

    closeStreams();
    closeErrors();  // the standard error stays readable after the output's end, until now
    errorsFd_ = launched.child.releaseErrors();
    if (errorsFd_ >= 0) ::fcntl(errorsFd_, F_SETFL, ::fcntl(errorsFd_, F_GETFL) | O_NONBLOCK);
    errors_.clear();
    authRef = std::move(launched.child);
    file = out;
    input_ = in;
    const int fd = ::fileno(file);
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    IsLive = true;
    errNum = 0;
    return true;
}

void AuthorizationShell::Poll() {
    readErrors();
    if (IsLive) {
        char block[kPass];
        std::size_t got = 0;
        int readError = 0;
        do {
            errno = 0;
            got = std::fread(block, 1, kPass, file);
            buffer.append(block, got);
            if (got < kPass && std::ferror(file)) readError = errno;
        } while (got == kPass);

        if (std::feof(file)) {
            closeStreams();
            if (Completed) Completed();
            IsLive = false;
            authRef.tryWait();  // reaped now if it has ended, else when this shell goes
        } else if (std::ferror(file)) {
            if (onlyNoDataYet(readError)) {
                std::clearerr(file);
                errNum = 0;
            } else {
                errNum = readError;
                IsLive = false;
                closeStreams();
            }
        }
    }
    if (!buffer.empty() && DataAvailable) DataAvailable();
}

std::string AuthorizationShell::ReadAll() {
    std::string taken;
    taken.swap(buffer);
    return taken;
}

void AuthorizationShell::Write(std::string_view text) {
    if (!IsLive || !input_) return;
    platform::SigpipeBlock noSigpipe;  // a tool that has gone gives EPIPE, not the end of us
    std::fwrite(text.data(), 1, text.size(), input_);
}

void AuthorizationShell::WriteLine(std::string_view text) {
    std::string line(text);
    line.push_back('\n');
    Write(line);
}

bool AuthorizationShell::WaitForData(int timeoutMs) {
    if (!IsLive || !file) return false;
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    pollfd p{::fileno(file), POLLIN, 0};
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        const int ready = ::poll(&p, 1, static_cast<int>(std::max<long long>(left.count(), 0)));
        if (ready < 0 && errno == EINTR) continue;
        return ready > 0;
    }
}

platform::ExitStatus AuthorizationShell::ToolStatus(std::chrono::milliseconds limit) {
    // Not authRef.wait: past the limit it would try to end a tool that may be root's.
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + limit;
    for (;;) {
        if (auto ended = authRef.tryWait()) {
            readErrors();  // what it said last, now that nothing more can come
            return *ended;
        }
        if (Clock::now() >= deadline) return {platform::ExitStatus::End::TimedOut, 0};
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (Waiting) Waiting();
    }
}

void AuthorizationShell::readErrors() {
    if (errorsFd_ < 0) return;
    char block[kPass];
    for (;;) {
        const ssize_t n = ::read(errorsFd_, block, sizeof block);
        if (n > 0) {
            errors_.append(block,
                           std::min(static_cast<std::size_t>(n), kMostErrors - std::min(kMostErrors, errors_.size())));
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n == 0 || !onlyNoDataYet(errno)) closeErrors();
        return;
    }
}

void AuthorizationShell::closeErrors() {
    if (errorsFd_ >= 0) ::close(errorsFd_);
    errorsFd_ = -1;
}

void AuthorizationShell::closeStreams() {
    if (file) std::fclose(file);
    file = nullptr;
    if (input_) {
        platform::SigpipeBlock noSigpipe;  // the close flushes what Write left buffered
        std::fclose(input_);
    }
    input_ = nullptr;
}
