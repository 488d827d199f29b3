// Administrator rights through polkit's pkexec, which is given the tool itself: polkit matches
// the tool's path to the action that names it (org.freedesktop.policykit.exec.path), so the
// password prompt says what the rights are for. pkexec gives no sign that the password was
// accepted before the tool runs, so the tool prints kAuthorizedMarker first: the marker means
// started; an end of the output without it is told apart by pkexec's exit status and its words
// on standard error; a request nobody answers is ended after a time limit.
#pragma once

#include "platform/Platform.h"

#include <chrono>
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
    // it is Failed). `authorizationLimit`: see kAuthorizationLimit.
    explicit PkexecLauncher(std::string pkexec = "/usr/bin/pkexec", bool directWhenRoot = true,
                            std::chrono::milliseconds authorizationLimit = kAuthorizationLimit,
                            Agent agent = Agent::DesktopOnly);

    LaunchResult launch(const std::string& tool, const std::vector<std::string>& args,
                        const std::function<void()>& whileWaiting = {}) override;
    bool alreadyElevated() const override;

private:
    std::string pkexec_;
    bool directWhenRoot_;
    std::chrono::milliseconds authorizationLimit_;
    Agent agent_;
};

// pkexec's arguments: its own option (none with the text agent), then the tool and its
// arguments, each one argv entry.
std::vector<std::string> pkexecArguments(const std::string& tool, const std::vector<std::string>& args,
                                         PkexecLauncher::Agent agent = PkexecLauncher::Agent::DesktopOnly);

// What pkexec's end without the marker means, from its exit status and its standard error:
// 126 is a dismissed request; 127 with "No authentication agent found" or "Not authorized" is
// that; anything else is Failed.
LaunchOutcome pkexecOutcome(const ExitStatus& status, std::string_view errors);

}  // namespace platform
