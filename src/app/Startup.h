// The program from its application object to the end of its event loop.
#pragma once

#include "platform/Platform.h"

class App;

// Opens the settings window, locates iTunes and runs the event loop. Returns the exit code:
// 0 at once, before the event loop, when the user cancels the folder chooser.
int runVelarion(App& app, platform::Platform& platform);
