// The two in-place conversions of a property-list file (plutil -convert xml1 / binary1), done by
// the library's own codec in this process. Either form is taken as input: a file already in the
// asked form is checked (an XML file is rewritten in the writer's layout, a binary one left as it
// is). A file that is not a property list, or whose content the other form cannot hold, fails
// and is left as it was; a conversion that works replaces the file atomically.
#pragma once

#include "platform/Platform.h"

class plistConverter : public platform::PlistConverter {
public:
    bool toXml(const std::filesystem::path& file) override;
    bool toBinary(const std::filesystem::path& file) override;
    // In memory, no scratch file: the same conversions on bytes.
    platform::Outcome<std::string> convert(std::string_view bytes, Form to,
                                           const std::filesystem::path& scratch) override;
};
