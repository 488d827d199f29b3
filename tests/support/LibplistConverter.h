// plutil's two conversions done with libplist, each in a child process (a parser crash is a
// failed conversion): the reference the tests and benchmarks hold the program's own against.
#pragma once

#include "platform/Platform.h"

namespace platform {

class LibplistConverter : public PlistConverter {
public:
    // libplist reads only the form it is asked to leave: binary bytes to XML, XML bytes to
    // binary. Anything else, and a parse that fails, crashes or overruns, is NotAPropertyList.
    Outcome<std::string> convert(std::string_view bytes, Form to) override;
};

}  // namespace platform
