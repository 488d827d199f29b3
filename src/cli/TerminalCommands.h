// The window's three commands from a terminal: the bundle, the language folders and the choices
// found as the window finds them, then the window's own preview, apply and restore, their
// outcomes printed. No widget.
#pragma once

#include "cli/CommandLine.h"
#include "cli/Terminal.h"
#include "platform/Platform.h"

#include <functional>

namespace cli {

// Runs a preview, apply or restore; `platform.messages` answers on the terminal. The apply asks
// `stopRequested` (Ctrl-C) before the password and before each folder it writes.
ExitStatus runCommand(const Invocation& invocation, platform::Platform& platform, const TerminalStreams& streams,
                      const std::function<bool()>& stopRequested = {});

}  // namespace cli
