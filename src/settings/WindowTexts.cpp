/*
 * Builds the settings window's texts: the three-way question asked before closing with changes,
 * the missing-language message with its folder spliced in, and accessible names for a style's two
 * menus.
 */
#include "settings/WindowTexts.h"

namespace dialogtexts {

platform::ThreeWayQuestion closeWithChanges() {
    return {platform::AlertIcon::Caution,
            "変更した設定がまだ適用されていません。",
            "閉じる前に適用しますか？適用せずに閉じると、変更は失われます。",
            "適用して閉じる",
            "適用せずに閉じる",
            "キャンセル"};
}

std::string languageNotInBundle(const std::string& folder) {
    return "この iTunes.app には、この言語環境がありません（言語のファイル " + folder +
           "/Localizable.strings がありません）。";
}

// The label comes first, so a style's size and name menus share the same start.
std::string sizeMenuName(const std::string& label) { return label + "文字サイズ"; }
std::string nameMenuName(const std::string& label) { return label + "フォント"; }

}  // namespace dialogtexts
