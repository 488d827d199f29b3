#include "cli/TerminalMain.h"

#include "cli/Terminal.h"
#include "cli/TerminalCommands.h"
#include "patcher/PreferenceDomain.h"
#include "platform/FontconfigReport.h"
#include "platform/PkexecLauncher.h"
#include "platform/qt/QtFolders.h"
#include "plist/plistConverter.h"

#include <QCoreApplication>

#include <unistd.h>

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

// The real parts of the platform, the terminal answering where the window would show a dialog.
class TerminalPlatform {
public:
    TerminalPlatform(const TerminalStreams& streams, bool yes) : messages_(streams, yes) {}
    platform::Platform& platform() { return platform_; }

private:
    TerminalMessages messages_;
    NoFolderChooser folderChooser_;
    platform::FontconfigReport fonts_;
    plistConverter plistConverter_;
    platform::QtSpecialFolders folders_;
    NoClipboard clipboard_;
    // Without a graphical agent pkexec asks for the password on the terminal itself.
    platform::PkexecLauncher launcher_{"/usr/bin/pkexec", true, platform::PkexecLauncher::kAuthorizationLimit,
                                       platform::PkexecLauncher::Agent::TextFallback};
    patcher::PreferenceDomain preferences_{folders_};
    platform::Platform platform_{messages_, folderChooser_, fonts_,    plistConverter_,
                                 folders_,  clipboard_,     launcher_, preferences_};
};

}  // namespace

int runInTerminal(const Invocation& invocation, char* argv0) {
    int argc = 1;
    char* argv[] = {argv0, nullptr};
    QCoreApplication app(argc, argv);
    TerminalStreams streams;
    streams.interactive = ::isatty(STDIN_FILENO) == 1;
    TerminalPlatform terminal(streams, invocation.yes);
    return runCommand(invocation, terminal.platform(), streams);
}

}  // namespace cli
