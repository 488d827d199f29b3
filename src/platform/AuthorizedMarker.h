// The line a tool started through the launcher prints first, once it runs with the rights: the
// service gives no other sign that the password was accepted. The launcher takes it from the
// output, so the tool's reader never sees it. Alone here, so the root helper needs nothing else
// of the platform layer.
#pragma once

#include <string_view>

namespace platform {

inline constexpr std::string_view kAuthorizedMarker = "velarion-authorized";

}  // namespace platform
