/*
 * Turns a style key into the window's label text and a tool tip, both read from the style's row in
 * kStyles.
 */
#include "core/StyleTexts.h"

#include "model/SettingsModel.h"

namespace dialogtexts {

std::string styleLabel(std::string_view styleKey) {
    // An unknown key makes styleIndex return kStyles.size(), so at() throws std::out_of_range.
    std::string_view label = model::kStyles.at(model::styleIndex(styleKey)).label;
    // The longer tail is tried first, so "…の設定：" loses all of it. A label such as "すべて変更：" loses
    // only "：".
    for (const std::string_view tail : {"の設定：", "："}) {
        if (label.ends_with(tail)) {
            label.remove_suffix(tail.size());
            break;
        }
    }
    return std::string(label);
}

std::string styleToolTip(std::string_view styleKey) {
    const model::TextStyle& style = model::kStyles.at(model::styleIndex(styleKey));
    if (style.isChangeAll()) return {};
    if (style.feedsITunes()) return std::string("iTunes の") + style.shownIn + "に使われます。";
    return "この設定を使う iTunes のスタイルはありません。設定とともに保存されるだけです。";
}

}  // namespace dialogtexts
