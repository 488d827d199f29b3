// The window's three commands from a terminal: the bundle, the language folders and the choices
// found as the window finds them, then the window's own preview, apply and restore, their
// outcomes printed. No widget.
#pragma once

#include "cli/CommandLine.h"
#include "cli/Terminal.h"
#include "platform/Platform.h"

#include <functional>

namespace cli {

// Runs a preview, apply or restore; `platform.messages` answers on the terminal. The apply and the
// restore ask `stopRequested` (a signal) before the password and before each folder they write;
// a command it stopped ends with kSignalled, after saying what was and was not written.
ExitStatus runCommand(const Invocation& invocation, platform::Platform& platform, const TerminalStreams& streams,
                      const std::function<bool()>& stopRequested = {});

}  // namespace cli
