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
};

class RealPlatform {
public:
    explicit RealPlatform(const FrontEnd& frontEnd)
        : launcher_("/usr/bin/pkexec", true, platform::PkexecLauncher::kAuthorizationLimit, frontEnd.passwordAgent),
          platform_{frontEnd.messages, frontEnd.folderChooser, fonts_,    plistConverter_,
                    folders_,          frontEnd.clipboard,     launcher_, preferences_} {}
    RealPlatform(const RealPlatform&) = delete;
    RealPlatform& operator=(const RealPlatform&) = delete;

    platform::Platform& platform() { return platform_; }

private:
    platform::FontconfigReport fonts_;
    plistConverter plistConverter_;  // the library's own codec, in this process
    platform::QtSpecialFolders folders_;
    platform::PkexecLauncher launcher_;
    patcher::PreferenceDomain preferences_{folders_};  // after folders_, which it asks
    platform::Platform platform_;
};

}  // namespace core
