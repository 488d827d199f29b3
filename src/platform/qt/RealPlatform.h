// The real implementation of every outside effect, owned in one place and wired by main().
#pragma once

#include "platform/FontconfigReport.h"
#include "platform/LibplistConverter.h"
#include "platform/PkexecLauncher.h"
#include "platform/Platform.h"
#include "platform/PreferenceWriter.h"
#include "platform/qt/QtDialogs.h"
#include "platform/qt/QtSystem.h"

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
    LibplistConverter plistConverter_;
    QtSpecialFolders folders_;
    QtClipboard clipboard_;
    PkexecLauncher launcher_;
    PlistPreferenceWriter preferences_{folders_};  // after folders_, which it asks
    Platform platform_{messages_,  folderChooser_, fonts_,   plistConverter_, folders_,
                       clipboard_, launcher_,      preferences_};
};

}  // namespace platform
