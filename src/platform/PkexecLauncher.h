// Administrator rights through polkit's pkexec, which is given the tool itself: polkit matches
// the tool's path to the action that names it (org.freedesktop.policykit.exec.path), so the
// password prompt says what the rights are for. pkexec gives no sign that the password was
// accepted before the tool runs, so the tool prints kAuthorizedMarker first: the marker means
// started; an end of the output without it is told apart by pkexec's exit status and its words
// on standard error; a request nobody answers is ended after a time limit.
#pragma once

#include "platform/Platform.h"

#include <termios.h>

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class PkexecLauncher : public ElevatedLauncher {
public:
    // How long a password request may stay open before it is ended.
    static constexpr std::chrono::milliseconds kAuthorizationLimit = std::chrono::minutes(5);

    // Who asks for the password: the desktop's agent only (the window), or, where none runs,
    // pkexec's own text agent on the terminal the program was started from.
    enum class Agent { DesktopOnly, TextFallback };

    // `pkexec`: the program that asks for the rights. `directWhenRoot`: a process that already
    // runs as root starts the tool itself (which still prints the marker first; an end without
    // it is Failed) and is alreadyElevated(); without it root is asked as a user is. `authorizationLimit`: see
    // kAuthorizationLimit.
    explicit PkexecLauncher(std::string pkexec = "/usr/bin/pkexec", bool directWhenRoot = true,
                            std::chrono::milliseconds authorizationLimit = kAuthorizationLimit,
                            Agent agent = Agent::DesktopOnly);

    LaunchResult launch(const std::string& tool, const std::vector<std::string>& args,
                        const std::function<void()>& whileWaiting = {}) override;
    bool alreadyElevated() const override;

    const std::string& program() const { return pkexec_; }
    // Called with the tool and its arguments just before pkexec is started (never when the tool
    // is started directly): the terminal says there what the password is for.
    void beforeAsking(std::function<void(const std::string&, const std::vector<std::string>&)> say) {
        beforeAsking_ = std::move(say);
    }
    // Asked while the request is open: true ends pkexec (a signal told the program to stop), and
    // the request settles as Cancelled.
    void stopWhen(std::function<bool()> stop) { stopRequested_ = std::move(stop); }

private:
    std::string pkexec_;
    bool directWhenRoot_;
    std::chrono::milliseconds authorizationLimit_;
    Agent agent_;
    std::function<void(const std::string&, const std::vector<std::string>&)> beforeAsking_;
    std::function<bool()> stopRequested_;
};

// The modes of the terminal the program was started from (standard input when it is that
// terminal, /dev/tty otherwise), saved when made and put back by restore() and on destruction.
// pkexec's text agent turns the echo off while it asks, and a pkexec ended at its prompt (Ctrl-C)
// never turns it on again. Without a terminal it holds nothing and does nothing.
class TerminalModes {
public:
    TerminalModes();
    ~TerminalModes();
    TerminalModes(const TerminalModes&) = delete;
    TerminalModes& operator=(const TerminalModes&) = delete;

    bool saved() const { return saved_.has_value(); }
    void restore();

private:
    int fd_ = -1;
    bool ownFd_ = false;
    std::optional<termios> saved_;
};

// pkexec's version ("pkexec version 122" gives 122), or nothing when it does not say.
std::optional<int> pkexecVersion(const std::string& pkexec);

// The first pkexec whose own text agent takes a typed password: before it, the agent is
// registered for root's session, and a right password ends in "No session for cookie".
inline constexpr int kFirstPkexecTakingTypedPasswords = 124;

// pkexec's arguments: its own option (none with the text agent), then the tool and its
// arguments, each one argv entry.
std::vector<std::string> pkexecArguments(const std::string& tool, const std::vector<std::string>& args,
                                         PkexecLauncher::Agent agent = PkexecLauncher::Agent::DesktopOnly);

// What pkexec's end without the marker means, from its exit status and its standard error:
// 126 is a dismissed request; 127 with "No authentication agent found" or "Not authorized" is
// that; anything else is Failed.
LaunchOutcome pkexecOutcome(const ExitStatus& status, std::string_view errors);

}  // namespace platform
