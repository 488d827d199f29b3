#include "cli/TerminalMain.h"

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
    TerminalPlatform(const TerminalStreams& streams, bool yes) : messages_(streams, yes) {}
    platform::Platform& platform() { return shared_.platform(); }

private:
    TerminalMessages messages_;
    NoFolderChooser folderChooser_;
    NoClipboard clipboard_;
    // Without a graphical agent pkexec asks for the password on the terminal itself.
    core::RealPlatform shared_{
        core::FrontEnd{messages_, folderChooser_, clipboard_, platform::PkexecLauncher::Agent::TextFallback}};
};

volatile std::sig_atomic_t stopSignal = 0;

extern "C" void noteStop(int signal) { stopSignal = signal; }

// Ctrl-C (or a TERM) does not end the program in the middle of a folder: it is noted and the apply
// stops before the next one. Without SA_RESTART a question being read is ended too (and taken as
// no).
void stopBetweenFolders() {
    struct sigaction action {};
    action.sa_handler = noteStop;
    sigemptyset(&action.sa_mask);
    for (const int signal : {SIGINT, SIGTERM}) ::sigaction(signal, &action, nullptr);
}

}  // namespace

int runInTerminal(const Invocation& invocation, char* argv0) {
    int argc = 1;
    char* argv[] = {argv0, nullptr};
    QCoreApplication app(argc, argv);
    TerminalStreams streams;
    streams.interactive = ::isatty(STDIN_FILENO) == 1;
    TerminalPlatform terminal(streams, invocation.yes);
    if (invocation.command == Command::Apply) stopBetweenFolders();
    return runCommand(invocation, terminal.platform(), streams, [] { return stopSignal != 0; });
}

}  // namespace cli
