// The preview's lines, in the window's words: each preference by the button its stored values
// stand for, each style's face and size, the genre names; now and after the apply.
#pragma once

#include "model/SettingsModel.h"
#include "patcher/PatchPreview.h"
#include "platform/Platform.h"

#include <filesystem>
#include <string>
#include <vector>

namespace dialogtexts {

// The preview window's texts. Its heading, and what it says below: that nothing is written yet,
// and when a step would fail, that the apply would write nothing and why.
inline constexpr const char* kPreviewTitle = "適用のプレビュー";
inline constexpr const char* kPreviewMessage = "「適用」を押すと、次のように変更されます。";
std::string previewExplanation(const patcher::PatchPreview& preview);
// The headings of its three parts.
inline constexpr const char* kPreviewPreferencesHeading = "iTunes の環境設定";
inline constexpr const char* kPreviewStylesHeading = "文字スタイル（TextStyles.plist）";
inline constexpr const char* kPreviewGenresHeading = "ジャンル名（Localizable.strings）";

// A preference as the window offers it: its group's caption, and the text of the button the
// stored values stand for now and of the one chosen.
struct PreferenceLine {
    std::string caption;
    std::string now;
    std::string after;
};
// One line per radio pair the nine preferences come from, in the window's order.
std::vector<PreferenceLine> preferenceLines(const patcher::PatchPreview& preview, const model::Choices& choices);

// A style by the window's label, with its face and size now and after in words ("IPAGothic
// 11pt", or why there is none).
struct StyleLine {
    std::string label;
    std::string now;
    std::string after;
};
std::vector<StyleLine> styleLines(const patcher::PatchPreview& preview);

// The genre names now and after in words, then one line for each name that changes.
std::vector<std::string> genreLines(const patcher::PatchPreview& preview);
// The preview when the language folder is not there.
platform::Alert previewNotFoundAlert(const std::filesystem::path& folder);

}  // namespace dialogtexts
