// The clipboard of the platform seam, through Qt.
#pragma once

#include "platform/Platform.h"

namespace platform {

class QtClipboard : public Clipboard {
public:
    void setText(const std::string& text) override;
    std::string text() override;
};

}  // namespace platform
