// One tool started with administrator rights, and the pipe to it: the tool's output is read
// without blocking, in passes of 1024 bytes, whenever the owner polls.
#pragma once

#include "platform/Platform.h"

#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

class AuthorizationShell {
public:
    explicit AuthorizationShell(platform::ElevatedLauncher& launcher);
    // Closes a pipe still open; the tool itself is let go (and reaped when it ends).
    ~AuthorizationShell();
    AuthorizationShell(const AuthorizationShell&) = delete;
    AuthorizationShell& operator=(const AuthorizationShell&) = delete;

    // Asks for the rights and starts the tool at `path` with `args`, one argv entry each.
    // Returns once the request is settled. False when cancelled (ErrorNumber 0) or refused
    // (ErrorNumber the launcher's status); an older pipe then stays as it was. LastOutcome and
    // LastMessage say how it was settled, for the user.
    bool AuthorizeAndExecute(const std::string& path, const std::vector<std::string>& args);
    int ErrorNumber() const { return errNum; }
    platform::LaunchOutcome LastOutcome() const { return lastOutcome_; }
    // The service's words on a request that did not start the tool; may be empty.
    const std::string& LastMessage() const { return lastMessage_; }
    bool Live() const { return IsLive; }
    // Takes whatever output is there without waiting, notices its end, raises the events.
    void Poll();
    std::string ReadAll();
    // To the tool's input, buffered (no flush); nothing when not live.
    void Write(std::string_view text);
    void WriteLine(std::string_view text);
    // Sleeps until the tool's output has something for Poll (data or its end), at most
    // `timeoutMs`, so a loop of polls does not spin a core. False on time-out or when not live.
    bool WaitForData(int timeoutMs);
    // The tool's exit status, once its output has ended: waits for it up to `limit`, calling
    // Waiting meanwhile. A tool that runs as another user cannot be ended from here: past the
    // limit it is let go (reaped when it ends) and the status says TimedOut.
    platform::ExitStatus ToolStatus(std::chrono::milliseconds limit);
    // What the tool wrote on its standard error (the first few kilobytes), as Poll has read it.
    const std::string& ErrorOutput() const { return errors_; }

    // Raised by Poll at the end of the output, after the pipe is closed, before Live turns false.
    std::function<void()> Completed;
    // Raised at the end of every Poll that leaves output unread.
    std::function<void()> DataAvailable;
    // Called every few tens of milliseconds while AuthorizeAndExecute waits for the password,
    // and while ToolStatus waits for the tool's end.
    std::function<void()> Waiting;

    bool IsLive = false;

private:
    void closeStreams();
    void readErrors();
    void closeErrors();

    platform::ElevatedLauncher& launcher_;
    // What the launcher hands over: the started tool. pkexec keeps no authorization between
    // starts, so there is nothing else to hold and every start asks again.
    platform::ChildProcess authRef;
    std::string buffer;
    int errNum = 0;
    std::FILE* file = nullptr;    // the tool's output
    std::FILE* input_ = nullptr;  // the tool's input
    int errorsFd_ = -1;           // the tool's standard error, when piped
    std::string errors_;
    platform::LaunchOutcome lastOutcome_ = platform::LaunchOutcome::Failed;
    std::string lastMessage_;
};
