// plutil's two conversions, done with libplist, in place.
#pragma once

#include "platform/Platform.h"

namespace platform {

class LibplistConverter : public PlistConverter {
public:
    bool toXml(const std::filesystem::path& file) override;
    bool toBinary(const std::filesystem::path& file) override;
};

}  // namespace platform
