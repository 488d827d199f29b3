// The program started with a command: a Qt Core application (no GUI, no display needed), the
// platform's real parts with the terminal in place of the dialogs, and the command run.
#pragma once

#include "cli/CommandLine.h"

namespace cli {

// `argv0` is the program's own name; none of the other arguments reaches Qt.
int runInTerminal(const Invocation& invocation, char* argv0);

}  // namespace cli
