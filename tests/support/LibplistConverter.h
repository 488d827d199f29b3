// plutil's two conversions, done with libplist, in place.
#pragma once

#include "platform/Platform.h"

namespace platform {

class LibplistConverter : public PlistConverter {
public:
    // In a child process (the program's way: a parser crash is a failed conversion), or in this
    // one (for measuring the work itself).
    enum class Isolation { ChildProcess, InProcess };
    explicit LibplistConverter(Isolation isolation = Isolation::ChildProcess) : isolation_(isolation) {}

    bool toXml(const std::filesystem::path& file) override;
    bool toBinary(const std::filesystem::path& file) override;

private:
    Isolation isolation_;
};

}  // namespace platform
