// The program's text is UTF-8 in std::string; Qt's is QString. One way across, for every layer
// that talks to Qt.
#pragma once

#include <QString>

#include <string_view>

namespace platform {

inline QString qtText(std::string_view utf8) {
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

}  // namespace platform
