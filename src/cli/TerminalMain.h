// The program started with a command: a Qt Core application (no GUI, no display needed), the
// platform's real parts with the terminal in place of the dialogs, and the command run.
#pragma once

#include "cli/CommandLine.h"

#include <string>

namespace cli {

// Who asks for the password: pkexec, and root starts the tool itself. A test puts a stand-in for
// pkexec there, asked even of root.
struct Elevation {
    std::string pkexec = "/usr/bin/pkexec";
    bool directWhenRoot = true;
};

// `argv0` is the program's own name; none of the other arguments reaches Qt. A signal (INT, TERM,
// HUP, QUIT) that stops an apply or a restore ends it with 128 + its number.
int runInTerminal(const Invocation& invocation, char* argv0, const Elevation& elevation = {});

}  // namespace cli
