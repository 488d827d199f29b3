// The real platform of both front ends. What they share (the font report, the converter, the
// special folders, the preference domain, pkexec) is made here, once; what each answers in its
// own way (messages, the folder chooser, the clipboard, who asks for the password) is passed in.
#pragma once

#include "patcher/PreferenceDomain.h"
#include "platform/FontconfigReport.h"
#include "platform/PkexecLauncher.h"
#include "platform/Platform.h"
#include "platform/qtcore/QtFolders.h"
#include "plist/plistConverter.h"

namespace core {

// The parts a front end brings: it owns them, and they outlive the platform.
struct FrontEnd {
    platform::MessageBoxes& messages;
    platform::FolderChooser& folderChooser;
    platform::Clipboard& clipboard;
    platform::PkexecLauncher::Agent passwordAgent = platform::PkexecLauncher::Agent::DesktopOnly;
    // The program that asks for the rights, and whether root starts the tool itself (a test's
    // stand-in for pkexec asks even of root).
    std::string pkexec = "/usr/bin/pkexec";
    bool directWhenRoot = true;
};

class RealPlatform {
public:
    explicit RealPlatform(const FrontEnd& frontEnd)
        : launcher_(frontEnd.pkexec, frontEnd.directWhenRoot, platform::PkexecLauncher::kAuthorizationLimit,
                    frontEnd.passwordAgent),
          platform_{frontEnd.messages, frontEnd.folderChooser, fonts_,    plistConverter_,
                    folders_,          frontEnd.clipboard,     launcher_, preferences_} {}
    RealPlatform(const RealPlatform&) = delete;
    RealPlatform& operator=(const RealPlatform&) = delete;

    platform::Platform& platform() { return platform_; }
    platform::PkexecLauncher& pkexec() { return launcher_; }

private:
    platform::FontconfigReport fonts_;
    plistConverter plistConverter_;  // the library's own codec, in this process
    platform::QtSpecialFolders folders_;
    platform::PkexecLauncher launcher_;
    patcher::PreferenceDomain preferences_{folders_};  // after folders_, which it asks
    platform::Platform platform_;
};

}  // namespace core
