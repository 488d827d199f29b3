// Every Japanese text the program's dialogs show, made from what the commands found or did:
// the folder chooser of the start-up, the apply's outcomes, the preview and the restore, and
// the explanation of each kind of failure. Plain C++.
#pragma once

#include "model/SettingsModel.h"
#include "patcher/LanguageCoverage.h"
#include "patcher/PatchPreview.h"
#include "patcher/RestoreAsShipped.h"
#include "platform/Outcome.h"
#include "platform/Platform.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace dialogtexts {

// The chooser the start-up shows while it looks for "iTunes.app".
platform::FolderChooserTexts bundleChooser();

// What happened, for the explanation of a failure: the item, the reason and what the user can
// do about it.
std::string failureExplanation(const platform::Failure& failure);

// The apply's outcomes.
platform::Alert patched();
// Patched, but the settings could not be stored: `why` says what failed.
platform::Alert patchedButNotSaved(const platform::Failure& why);
platform::Alert patchFailed(const platform::Failure& failure);
// A patch of several folders (`all`) that failed after `written` were written: the failure, then
// the folders written and those not.
platform::Alert patchFailed(const platform::Failure& failure, const std::vector<std::filesystem::path>& written,
                            const std::vector<std::filesystem::path>& all);
// Stopped (Ctrl-C) after `written` were written whole; the others and the preferences were not.
platform::Alert patchStopped(const std::vector<std::filesystem::path>& written,
                             const std::vector<std::filesystem::path>& all);
// The language folder, or its "Localizable.strings", is not there: the explanation names the
// folder.
platform::Alert patchNotFound(const std::filesystem::path& folder);
// Asked before the apply writes anything when chosen faces lack the letters of `language` (the
// language menu's row): each face with the styles that use it; "キャンセル" is the default.
platform::Question facesWithoutLanguage(const std::vector<patcher::FaceWithoutLanguage>& faces,
                                        const std::string& language);
// A style as the window labels it, without the label's closing "の設定：" or "：".
std::string styleLabel(std::string_view styleKey);
// Where iTunes shows the style whose label it is, for that label's tool tip; empty for the
// change-all menu, which is no style of its own.
std::string styleToolTip(std::string_view styleKey);
// A needed object is missing (no located bundle).
platform::Alert unknownError();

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

// The question asked before anything of the language folder `language` (the menu's row) is put
// back.
platform::Question restoreQuestion(const std::string& language);
// The outcome of a restore of that folder, part by part.
platform::Alert restoreAlert(const patcher::RestoreReport& report, const std::string& language);
platform::Alert restoreNotFoundAlert(const std::string& language);
// Appended to a restore's explanation when its settings could not be stored.
std::string settingsNotSaved(const platform::Failure& why);

// Asked before the window closes with choices that were neither applied nor restored.
platform::ThreeWayQuestion closeWithChanges();

// The chooser asked again after `chosen` held no "iTunes.app": it says so, then asks as before.
platform::FolderChooserTexts bundleChooserAgain(const std::filesystem::path& chosen);

// Said once the window is up when the settings file `file` could not be read: defaults are
// shown, and the next save keeps the file aside as `aside`.
platform::Alert unreadableSettings(const std::filesystem::path& file, const std::filesystem::path& aside);

// Neither HOME nor the account names a home folder: the program does not start.
platform::Alert noHome();

}  // namespace dialogtexts
