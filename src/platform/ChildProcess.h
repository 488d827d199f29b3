// The one place that starts child processes: tools with an argv (never a shell text built from
// data), and functions run in a forked copy of this process. Every child started here is reaped.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace platform {

// How a child ended.
struct ExitStatus {
    enum class End { Exited, Signalled, TimedOut, NotStarted };
    End end = End::NotStarted;
    // Exited: the exit status; Signalled: the signal; NotStarted: the errno of the start.
    int code = 0;

    bool succeeded() const { return end == End::Exited && code == 0; }
    bool exited(int status) const { return end == End::Exited && code == status; }
};

// Where a child's standard stream goes.
enum class Stream { Null, Pipe, Inherit };

struct StartOptions {
    Stream input = Stream::Null;
    Stream output = Stream::Pipe;
    Stream errors = Stream::Inherit;
    // A process group of its own, so that a time-out also ends what the child started. False:
    // it stays in ours, where a terminal's foreground group lets it read the terminal.
    bool ownGroup = true;
};

// Owns one started child and the parent's ends of its pipes. Move-only.
class ChildProcess {
public:
    ChildProcess() = default;
    ChildProcess(ChildProcess&& other) noexcept;
    ChildProcess& operator=(ChildProcess&& other) noexcept;
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;
    // Closes the pipe ends still held; a child that has not ended is reaped in the background
    // when it does, so dropping one never blocks and never leaves a zombie.
    ~ChildProcess();

    bool started() const { return pid_ > 0; }
    pid_t pid() const { return pid_; }
    // The parent's ends of the child's standard streams; -1 when not piped, or once handed
    // over with release...() (the caller then owns the descriptor).
    int inputFd() const { return fds_[0]; }
    int outputFd() const { return fds_[1]; }
    int errorsFd() const { return fds_[2]; }
    int releaseInput() { return release(0); }
    int releaseOutput() { return release(1); }
    int releaseErrors() { return release(2); }
    void closeInput() { closeFd(0); }
    void closeOutput() { closeFd(1); }

    // The status once the child has ended (reaping it), nothing while it runs; NotStarted for
    // an owner that holds no child.
    std::optional<ExitStatus> tryWait();
    // Waits up to `limit`; a child still running then is killed with its process group, reaped
    // and reported as TimedOut. `whileWaiting`, when given, is called between the slices of the
    // wait (at least every few tens of milliseconds), so a window waiting here stays served.
    ExitStatus wait(std::chrono::milliseconds limit, const std::function<void()>& whileWaiting = {});
    // SIGKILL to the child's process group. False when that is not permitted (a child that
    // became another user, as an elevated tool does) or the child is already reaped.
    bool kill();

private:
    friend ChildProcess startProcess(const std::string&, const std::vector<std::string>&, const StartOptions&,
                                     char* const*);
    friend ExitStatus runInChild(const std::function<int()>&, std::chrono::milliseconds);
    int release(int which);
    void closeFd(int which);
    void closeAll();
    void abandon();

    pid_t pid_ = -1;
    int fds_[3] = {-1, -1, -1};
    std::optional<ExitStatus> status_;
};

// Starts `program` (a path, or a name looked up in PATH) with `args` as argv[1..], in a process
// group of its own, with no descriptors but the three standard ones. The parent's pipe ends are
// close-on-exec. On failure the result is not started() and its wait() gives NotStarted.
ChildProcess startProcess(const std::string& program, const std::vector<std::string>& args,
                          const StartOptions& options = {});
// The same with `environment` ("NAME=value" entries) as the child's whole environment instead of
// this process's.
ChildProcess startProcess(const std::string& program, const std::vector<std::string>& args, const StartOptions& options,
                          const std::vector<std::string>& environment);

struct RunOptions {
    std::optional<std::string> input;  // bytes for standard input, then end of file
    std::chrono::milliseconds timeLimit{60'000};
};

struct RunResult {
    ExitStatus status;
    std::string output;  // standard output
    std::string errors;  // standard error
};

// Starts `program`, feeds it the input, collects both outputs and waits for it within the
// time limit (killed and reaped when it overruns).
RunResult runProcess(const std::string& program, const std::vector<std::string>& args, const RunOptions& options = {});

// Runs `work` in a forked copy of this process; its result (0..255) is the child's exit status.
// For work that may crash or hang: a crash is a Signalled status, an overrun a TimedOut one.
ExitStatus runInChild(const std::function<int()>& work, std::chrono::milliseconds timeLimit);

// Blocks SIGPIPE on this thread while alive, and swallows one raised meanwhile, so writing to a
// child that has gone gives EPIPE instead of ending the program.
class SigpipeBlock {
public:
    SigpipeBlock();
    ~SigpipeBlock();
    SigpipeBlock(const SigpipeBlock&) = delete;
    SigpipeBlock& operator=(const SigpipeBlock&) = delete;

private:
    bool wasPending_ = false;
    bool wasBlocked_ = false;
};

}  // namespace platform
