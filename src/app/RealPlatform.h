// The real implementation of every outside effect, owned in one place and wired by main(): the
// platform's own, the property-list library's converter and the patcher's preference domain.
#pragma once

#include "patcher/PreferenceDomain.h"
#include "platform/FontconfigReport.h"
#include "platform/PkexecLauncher.h"
#include "platform/Platform.h"
#include "platform/qt/QtDialogs.h"
#include "platform/qt/QtSystem.h"
#include "plist/plistConverter.h"

namespace platform {

class RealPlatform {
public:
    RealPlatform() = default;
    RealPlatform(const RealPlatform&) = delete;
    RealPlatform& operator=(const RealPlatform&) = delete;

    Platform& platform() { return platform_; }

private:
    QtMessageBoxes messages_;
    QtFolderChooser folderChooser_;
    FontconfigReport fonts_;
    plistConverter plistConverter_;  // the library's own codec, in this process
    QtSpecialFolders folders_;
    QtClipboard clipboard_;
    PkexecLauncher launcher_;
    patcher::PreferenceDomain preferences_{folders_};  // after folders_, which it asks
    Platform platform_{messages_, folderChooser_, fonts_,    plistConverter_,
                       folders_,  clipboard_,     launcher_, preferences_};
};

}  // namespace platform
