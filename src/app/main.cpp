#include "app/App.h"
#include "app/Startup.h"
#include "app/WindowPlatform.h"
#include "cli/CommandLine.h"
#include "cli/Terminal.h"
#include "cli/TerminalCommands.h"
#include "cli/TerminalMain.h"
#include "cli/Usage.h"
#include "platform/AccountHome.h"
#include "platform/Allocator.h"
#include "platform/qtcore/QtFolders.h"

#include <cstdio>
#include <string>
#include <variant>
#include <vector>

namespace {

int printed(std::FILE* stream, const std::string& text, int status) {
    cli::write(stream, text);
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    // Read before any Qt application object: Qt's own options are no options of the program.
    const auto parsed = cli::parse(std::vector<std::string>(argv + 1, argv + argc));
    if (const auto* error = std::get_if<cli::UsageError>(&parsed))
        return printed(stderr, error->message + "\n" + usage::usageLine(), cli::kUsage);
    const cli::Invocation& invocation = std::get<cli::Invocation>(parsed);
    if (invocation.command == cli::Command::Help) return printed(stdout, usage::helpText(), cli::kDone);
    if (invocation.command == cli::Command::Version)
        return printed(stdout, std::string("velarion (Velarion 11) ") + VELARION_VERSION + "\n", cli::kDone);

    // Before Qt starts: Qt reads HOME for its own files and, without it, writes them under "/".
    platform::settleHome();
    platform::reuseFreedMemory();
    platform::keepNoQtSettings();
    if (invocation.command != cli::Command::Window) return cli::runInTerminal(invocation, argv[0]);

    App app(argc, argv);
    // Without them the standard dialogs speak English; the program still works.
    platform::installJapaneseTranslations(app);
    WindowPlatform real;
    return runVelarion(app, real.platform());
}
