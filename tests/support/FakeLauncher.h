// The launcher's answers, chosen by the test; "started" starts the real tool (with our own rights,
// or another user's through `runAs`) with its standard streams piped, as the real launcher hands
// it over, marker line and all.
#pragma once

#include "platform/Platform.h"

#include <unistd.h>

#include <deque>
#include <functional>
#include <string>
#include <vector>

class FakeLauncher : public platform::ElevatedLauncher {
public:
    struct Answer {
        platform::LaunchOutcome outcome = platform::LaunchOutcome::Started;
        int status = 0;  // what pkexec would have ended with
        std::string message;
    };
    static Answer start() { return {}; }
    static Answer cancel() { return {platform::LaunchOutcome::Cancelled, 126, "Request dismissed"}; }
    static Answer notAuthorized() { return {platform::LaunchOutcome::NotAuthorized, 127, "Not authorized"}; }
    static Answer noAgent() { return {platform::LaunchOutcome::NoAgent, 127, "No authentication agent found."}; }
    static Answer timedOut() { return {platform::LaunchOutcome::TimedOut, 137, ""}; }
    static Answer failed(int status = 1) { return {platform::LaunchOutcome::Failed, status, "pkexec failed"}; }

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
    // Put before the tool's path, as setpriv runs a tool as another user; empty: run it ourselves.
    std::vector<std::string> runAs;
    // The tests run as root, but the program takes them for a user's unless told.
    bool elevated = false;

    bool alreadyElevated() const override { return elevated; }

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
        result.message = answer.message;
        if (answer.outcome != platform::LaunchOutcome::Started) return result;
        std::vector<std::string> argv(runAs.begin(), runAs.end());
        argv.push_back(tool);
        argv.insert(argv.end(), args.begin(), args.end());
        const std::string program = argv.front();
        argv.erase(argv.begin());
        // What pkexec gives the tool: its own small environment, with the user who asked.
        result.child = platform::startProcess(program, argv,
                                              {platform::Stream::Pipe, platform::Stream::Pipe, platform::Stream::Pipe},
                                              {"PKEXEC_UID=" + std::to_string(::getuid())});
        if (!result.child.started()) {
            result.outcome = platform::LaunchOutcome::CouldNotStart;
            result.status = 127;
            return result;
        }
        startedPids.push_back(result.child.pid());
        return result;
    }
};
