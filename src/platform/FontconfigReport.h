// The installed-typeface report through fontconfig: the full name and the PostScript name of
// every installed face.
#pragma once

#include "platform/Platform.h"

namespace platform {

class FontconfigReport : public FontReport {
public:
    // One element per face file and index, so faces that fontconfig would otherwise merge (the
    // same names in two files) stay two elements.
    std::vector<FontFace> installedFaces() override;
};

}  // namespace platform
