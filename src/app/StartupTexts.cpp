/*
 * Builds the start-up's folder-chooser texts, and the repeat that names a folder lacking the
 * bundle.
 */
#include "app/StartupTexts.h"

#include "core/FailureTexts.h"

namespace dialogtexts {

platform::FolderChooserTexts bundleChooser() {
    return {
        "iTunes.app が見つかりません", "iTunes.app が存在しているフォルダを選択してください", "選択", {}, "iTunes.app"};
}

platform::FolderChooserTexts bundleChooserAgain(const std::filesystem::path& chosen) {
    platform::FolderChooserTexts texts = bundleChooser();
    // The new sentence goes above the unchanged prompt.
    texts.prompt = "選択したフォルダ" + quoted(chosen) + "には iTunes.app がありません。\n" + texts.prompt;
    return texts;
}

}  // namespace dialogtexts
