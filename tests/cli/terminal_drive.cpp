// `velarion COMMAND [OPTIONS...]` as the program runs it from a terminal (its signals, its
// streams, pkexec's text agent), with PKEXEC in place of /usr/bin/pkexec, asked even of root.
//   terminal_drive PKEXEC COMMAND [OPTIONS...]
#include "cli/CommandLine.h"
#include "cli/Terminal.h"
#include "cli/TerminalMain.h"
#include "cli/Usage.h"

#include <cstdio>
#include <string>
#include <variant>
#include <vector>

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: terminal_drive PKEXEC COMMAND [OPTIONS...]\n");
        return cli::kUsage;
    }
    const auto parsed = cli::parse(std::vector<std::string>(argv + 2, argv + argc));
    if (const auto* error = std::get_if<cli::UsageError>(&parsed)) {
        cli::write(stderr, error->message + "\n" + usage::usageLine());
        return cli::kUsage;
    }
    return cli::runInTerminal(std::get<cli::Invocation>(parsed), argv[0], cli::Elevation{argv[1], false});
}
