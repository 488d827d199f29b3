// The clipboard of the platform seam, through Qt; the folders are in QtFolders.h.
#pragma once

#include "platform/Platform.h"
#include "platform/qt/QtFolders.h"

namespace platform {

class QtClipboard : public Clipboard {
public:
    void setText(const std::string& text) override;
    std::string text() override;
};

}  // namespace platform
