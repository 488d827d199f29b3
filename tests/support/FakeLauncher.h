// pkexec's three answers, chosen by the test; "started" starts the real tool (with our own
// rights) with its input and output piped, as the real launcher hands it over.
#pragma once

#include "platform/Platform.h"

#include <deque>
#include <functional>
#include <string>
#include <vector>

class FakeLauncher : public platform::ElevatedLauncher {
public:
    struct Answer {
        platform::LaunchOutcome outcome = platform::LaunchOutcome::Started;
        int status = 0;  // for Refused
    };
    static Answer start() { return {}; }
    static Answer cancel() { return {platform::LaunchOutcome::Cancelled, 126}; }
    static Answer refuse(int status = 127) { return {platform::LaunchOutcome::Refused, status}; }

    struct Call {
        std::string tool;
        std::vector<std::string> args;
    };

    // Given in order; once they run out, `otherwise`.
    std::deque<Answer> answers;
    Answer otherwise = start();
    std::vector<Call> calls;
    std::vector<pid_t> startedPids;
    // Runs while the request is open, as a password dialog would be.
    std::function<void()> onLaunch;

    platform::LaunchResult launch(const std::string& tool, const std::vector<std::string>& args,
                                  const std::function<void()>& whileWaiting) override {
        calls.push_back({tool, args});
        if (onLaunch) onLaunch();
        if (whileWaiting) whileWaiting();  // the password dialog would be up now
        Answer answer = otherwise;
        if (!answers.empty()) {
            answer = answers.front();
            answers.pop_front();
        }
        platform::LaunchResult result;
        result.outcome = answer.outcome;
        result.status = answer.status;
        if (answer.outcome != platform::LaunchOutcome::Started) return result;
        result.child = platform::startProcess(
            tool, args, {platform::Stream::Pipe, platform::Stream::Pipe, platform::Stream::Inherit});
        if (!result.child.started()) {
            result.outcome = platform::LaunchOutcome::Refused;
            result.status = 127;
            return result;
        }
        startedPids.push_back(result.child.pid());
        return result;
    }
};
