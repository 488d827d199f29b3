// The application object: it finds the iTunes bundle every patch works on.
#pragma once

#include "platform/Platform.h"

#include <QApplication>

#include <filesystem>
#include <optional>

class App : public QApplication {
    Q_OBJECT
public:
    App(int& argc, char** argv);

    // The running application.
    static App* current();

    // The located "iTunes.app"; set once by Open and never changed afterwards.
    std::optional<std::filesystem::path> applFile;

    // The location step: ~/Applications first, then the folder the user chose last time while it
    // still holds "iTunes.app", then the folder chooser (opening in that folder, or else in
    // ~/Applications) as often as needed; each question after the first names the folder that
    // held no "iTunes.app". The folder chosen is kept for the next start.
    // True once applFile holds the bundle; false when the user cancelled, and the caller must
    // end the program with exit code 0. The quit is left to the caller because a quit requested
    // before the event loop runs is lost.
    bool Open(platform::Platform& platform);
};
