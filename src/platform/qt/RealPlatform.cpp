/*
 * Points each field of the platform_ seam at the member object RealPlatform owns.
 */
#include "platform/qt/RealPlatform.h"

namespace platform {

RealPlatform::RealPlatform() {
    // Plain pointers into this object: copying is deleted, so no copy's seam aims here.
    platform_.messages = &messages_;
    platform_.folderChooser = &folderChooser_;
    platform_.fonts = &fonts_;
    platform_.plistConverter = &plistConverter_;
    platform_.folders = &folders_;
    platform_.clipboard = &clipboard_;
    platform_.launcher = &launcher_;
    platform_.preferences = &preferences_;
    platform_.scripts = &scripts_;
}

}  // namespace platform
