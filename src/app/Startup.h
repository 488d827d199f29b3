// The program from its application object to the end of its event loop.
#pragma once

#include "platform/Platform.h"

class App;
class MainWindow;

// Gives the window the program's menu bar: the About command opens the About window, the preview
// and restore commands run the window's own, the quit command quits as the close button does.
void attachMenu(MainWindow& window, platform::Platform& platform);

// Presents the program to the desktop (app/Identity.h), opens the settings window with its menu
// bar, locates iTunes, cautions once about a settings file that could not be read, and runs the
// event loop. Returns the exit code: 0 at once, before the event loop, when the user cancels the
// folder chooser; 1, after saying why, when the account has no home folder.
int runVelarion(App& app, platform::Platform& platform);
