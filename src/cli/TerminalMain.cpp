#include "cli/TerminalMain.h"

#include "cli/PasswordPrompt.h"
#include "cli/Terminal.h"
#include "cli/TerminalCommands.h"
#include "core/RealPlatform.h"

#include <QCoreApplication>

#include <signal.h>
#include <unistd.h>

#include <csignal>

namespace cli {

namespace {

// The terminal has no folder chooser: a bundle that cannot be found is named, not asked for.
class NoFolderChooser : public platform::FolderChooser {
public:
    std::optional<std::filesystem::path> choose(const platform::FolderChooserTexts&) override { return std::nullopt; }
};

class NoClipboard : public platform::Clipboard {
public:
    void setText(const std::string&) override {}
    std::string text() override { return {}; }
};

// The real platform, the terminal answering where the window would show a dialog.
class TerminalPlatform {
public:
    TerminalPlatform(const TerminalStreams& streams, bool yes, const Elevation& elevation)
        : messages_(streams, yes),
          // Without a graphical agent pkexec asks for the password on the terminal itself.
          shared_{core::FrontEnd{messages_, folderChooser_, clipboard_, platform::PkexecLauncher::Agent::TextFallback,
                                 elevation.pkexec, elevation.directWhenRoot}} {}
    platform::Platform& platform() { return shared_.platform(); }
    platform::PkexecLauncher& pkexec() { return shared_.pkexec(); }

private:
    TerminalMessages messages_;
    NoFolderChooser folderChooser_;
    NoClipboard clipboard_;
    core::RealPlatform shared_;
};

// The first signal that asked the command to stop.
volatile std::sig_atomic_t stopSignal = 0;

extern "C" void noteStop(int signal) {
    if (stopSignal == 0) stopSignal = signal;
}

// Ctrl-C, a TERM, a hang-up (a dropped ssh session) or Ctrl-\ does not end the program in the
// middle of a file: it is noted, a password request open then is ended, and the command stops
// before the next folder, saying what was written. Without SA_RESTART a question being read is
// ended too (and taken as no). A terminal that has gone away fails our writes instead of ending
// the program.
void stopBetweenFolders() {
    struct sigaction action {};
    action.sa_handler = noteStop;
    sigemptyset(&action.sa_mask);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) ::sigaction(signal, &action, nullptr);
    ::signal(SIGPIPE, SIG_IGN);
}

}  // namespace

int runInTerminal(const Invocation& invocation, char* argv0, const Elevation& elevation) {
    int argc = 1;
    char* argv[] = {argv0, nullptr};
    QCoreApplication app(argc, argv);
    TerminalStreams streams;
    streams.interactive = ::isatty(STDIN_FILENO) == 1;
    TerminalPlatform terminal(streams, invocation.yes, elevation);
    // The preview writes nothing: a signal may end it where it stands.
    const bool writes = invocation.command == Command::Apply || invocation.command == Command::Restore;
    if (writes) stopBetweenFolders();
    const auto stopRequested = [] { return stopSignal != 0; };
    terminal.pkexec().stopWhen(stopRequested);
    terminal.pkexec().beforeAsking([&streams, &terminal](const std::string&, const std::vector<std::string>& folders) {
        write(streams.err,
              passwordLine(folders) + oldPkexecWarning(platform::pkexecVersion(terminal.pkexec().program())));
    });
    const ExitStatus status = runCommand(invocation, terminal.platform(), streams, stopRequested);
    return status == kSignalled ? kSignalled + stopSignal : status;
}

}  // namespace cli
