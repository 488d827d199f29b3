// plutil's two conversions done with libplist, in place, each in a child process (a parser crash
// is a failed conversion): the reference the tests and benchmarks hold the program's own against.
#pragma once

#include "platform/Platform.h"

namespace platform {

class LibplistConverter : public PlistConverter {
public:
    bool toXml(const std::filesystem::path& file) override;
    bool toBinary(const std::filesystem::path& file) override;
};

}  // namespace platform
