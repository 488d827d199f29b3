// The window's platform: Qt's dialogs, folder chooser and clipboard over the parts both front
// ends share.
#pragma once

#include "core/RealPlatform.h"
#include "platform/qtwidgets/QtClipboard.h"
#include "platform/qtwidgets/QtDialogs.h"

class WindowPlatform {
public:
    WindowPlatform() = default;
    WindowPlatform(const WindowPlatform&) = delete;
    WindowPlatform& operator=(const WindowPlatform&) = delete;

    platform::Platform& platform() { return shared_.platform(); }

private:
    platform::QtMessageBoxes messages_;
    platform::QtFolderChooser folderChooser_;
    platform::QtClipboard clipboard_;
    core::RealPlatform shared_{core::FrontEnd{messages_, folderChooser_, clipboard_}};
};
