// The conversion between the two forms of a property list (plutil -convert xml1 / binary1), done
// by the library's own codec on bytes in memory. Either form is taken as input: bytes already in
// the asked form are checked (XML comes back in the writer's layout, binary as it is). Bytes that
// are no property list, or whose content the other form cannot hold, fail with the codec's
// reason.
#pragma once

#include "platform/Platform.h"

class plistConverter : public platform::PlistConverter {
public:
    platform::Outcome<std::string> convert(std::string_view bytes, Form to) override;

private:
    platform::Outcome<std::string> converted(std::string_view bytes, Form to);
};
