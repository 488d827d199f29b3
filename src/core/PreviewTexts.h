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
// What the apply would write: the bundle, then the language environment with its folder, one a
// line ("iTunes：/…/iTunes.app", "言語環境：日本語（Japanese.lproj）").
std::vector<std::string> previewPlace(const patcher::PatchPreview& preview, const std::string& language);
// The headings of its three parts.
inline constexpr const char* kPreviewPreferencesHeading = "iTunes の環境設定";
inline constexpr const char* kPreviewStylesHeading = "表示フォント";
inline constexpr const char* kPreviewGenresHeading = "ジャンル名";
// Said in place of the value after the apply where it stays as it is.
inline constexpr const char* kUnchanged = "変更なし";

// A preference as the window offers it: its group's caption, and the text of the button the
// stored values stand for now and of the one chosen; `changes` false when the two are the same.
struct PreferenceLine {
    std::string caption;
    std::string now;
    std::string after;
    bool changes = true;
};
// One line per radio pair the nine preferences come from, in the window's order.
std::vector<PreferenceLine> preferenceLines(const patcher::PatchPreview& preview, const model::Choices& choices);

// The names the menus show for the installed faces: `shown[i]` is the face whose PostScript name
// is `postScript[i]`.
struct FaceNames {
    const std::vector<std::string>& postScript;
    const std::vector<std::string>& shown;
};

// A style by the window's label, with its face (by the name the menus show) and size now and
// after in words ("IPAゴシック 11pt", a stored face that is not installed as stored and marked,
// or why there is none); `changes` false when the apply leaves both as they are. `style` is the
// style's place in the preview's list.
struct StyleLine {
    std::string label;
    std::string now;
    std::string after;
    bool changes = true;
    std::size_t style = 0;
};
// In the order the window's labels are read: by columns, each from top to bottom.
std::vector<StyleLine> styleLines(const patcher::PatchPreview& preview, const FaceNames& faces);

// The genre names now and after in words, then one line for each name that changes.
std::vector<std::string> genreLines(const patcher::PatchPreview& preview);
// The preview when the language folder is not there.
platform::Alert previewNotFoundAlert(const std::filesystem::path& folder);

}  // namespace dialogtexts
