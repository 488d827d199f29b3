// The window's three commands from a terminal: the bundle, the language folders and the choices
// found as the window finds them, then the window's own preview, apply and restore, their
// outcomes printed. No widget.
#pragma once

#include "cli/CommandLine.h"
#include "cli/Terminal.h"
#include "platform/Platform.h"

#include <functional>

namespace cli {

// Exit statuses: done, failed (the reason on the error output), the arguments cannot be taken.
inline constexpr int kDone = 0;
inline constexpr int kFailed = 1;
inline constexpr int kUsage = 2;

// Runs a preview, apply or restore; `platform.messages` answers on the terminal. The apply asks
// `stopRequested` (Ctrl-C) before the password and before each folder it writes.
int runCommand(const Invocation& invocation, platform::Platform& platform, const TerminalStreams& streams,
               const std::function<bool()>& stopRequested = {});

}  // namespace cli
