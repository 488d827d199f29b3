// A text style in the window's words: its label without the closing "の設定：", and where iTunes
// shows it.
#pragma once

#include <string>
#include <string_view>

namespace dialogtexts {

// A style as the window labels it, without the label's closing "の設定：" or "：".
std::string styleLabel(std::string_view styleKey);

// Where iTunes shows the style whose label it is, for that label's tool tip; empty for the
// change-all menu, which is no style of its own.
std::string styleToolTip(std::string_view styleKey);

}  // namespace dialogtexts
