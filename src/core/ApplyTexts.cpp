/*
 * Builds the dialogs the apply shows, as platform::Alert and platform::Question values made of an
 * icon, a message, an explanation and button titles. The two apply headlines are shared constants,
 * so a patch that worked reads the same whether or not its settings were saved, and a failed patch
 * reads the same as a missing folder. Explanations come from failureExplanation,
 * notFoundExplanation and styleLabel. foldersWritten adds the per-folder lists used when an apply
 * of several folders fails or is stopped between folders.
 */
#include "core/ApplyTexts.h"

#include "core/FailureTexts.h"
#include "core/StyleTexts.h"

#include <algorithm>

namespace dialogtexts {
namespace {

constexpr const char* kPatchedMessage = "iTunes のパッチあてが終了しました。";
constexpr const char* kFailedMessage = "iTunes 言語リソースのパッチあてに失敗しました。";
constexpr const char* kNotSavedExplanation =
    "ただし、設定ファイルを保存できなかったため、次回の起動時には以前の設定が表示されます。";

// The folders of one bundle written and not written, one a line; told apart by their names.
std::string foldersWritten(const std::vector<std::filesystem::path>& written,
                           const std::vector<std::filesystem::path>& all) {
    // An empty `written` still gets its heading, followed by a marker for none, so patchStopped
    // always says what was written.
    std::string text = "書き込んだ言語環境：";
    if (written.empty()) text += "なし";
    for (const std::filesystem::path& folder : written) text.append("\n・").append(folder.string());
    std::string rest;
    // A folder counts as written when any written path has the same last component: with written
    // {x/a.lproj} and all {x/a.lproj, x/b.lproj}, only x/b.lproj goes into `rest`.
    for (const std::filesystem::path& folder : all) {
        const bool done = std::any_of(written.begin(), written.end(), [&](const std::filesystem::path& w) {
            return w.filename() == folder.filename();
        });
        if (!done) rest.append("\n・").append(folder.string());
    }
    // The second heading appears only when some folder was left out; when every folder was
    // written, only the first list is shown.
    if (!rest.empty()) text.append("\n書き込んでいない言語環境（元のまま）：").append(rest);
    return text;
}

}  // namespace

platform::Alert patched() { return {platform::AlertIcon::Note, kPatchedMessage, "", "OK"}; }

platform::Alert patchedButNotSaved(const platform::Failure& why) {
    return {platform::AlertIcon::Caution, kPatchedMessage, settingsNotSaved(why), "OK"};
}

platform::Alert patchFailed(const platform::Failure& failure) {
    return {platform::AlertIcon::Stop, kFailedMessage, failureExplanation(failure), "OK"};
}

platform::Alert patchFailed(const platform::Failure& failure, const std::vector<std::filesystem::path>& written,
                            const std::vector<std::filesystem::path>& all) {
    platform::Alert alert = patchFailed(failure);
    // The list is added only when something was written, so a failure before the first folder
    // reads like the plain patchFailed.
    if (!written.empty()) alert.explanation.append("\n").append(foldersWritten(written, all));
    return alert;
}

platform::Alert patchStopped(const std::vector<std::filesystem::path>& written,
                             const std::vector<std::filesystem::path>& all) {
    return {platform::AlertIcon::Caution, "パッチあてを中断しました。",
            foldersWritten(written, all) +
                "\nどのファイルも元のままか、書き換え終えたもののどちらかです。iTunes の環境設定は書き込んでいません。",
            "OK"};
}

platform::Alert patchNotFound(const std::filesystem::path& folder) {
    return {platform::AlertIcon::Stop, kFailedMessage, notFoundExplanation(folder), "OK"};
}

platform::Question facesWithoutLanguage(const std::vector<patcher::FaceWithoutLanguage>& faces,
                                        const std::string& language,
                                        const std::optional<platform::FontFace>& withLetters) {
    std::string list;
    for (const patcher::FaceWithoutLanguage& face : faces) {
        std::string styles;
        // Each face's style labels are joined with a separator placed only between labels, never
        // before the first.
        for (const std::string& key : face.styleKeys) styles += (styles.empty() ? "" : "、") + styleLabel(key);
        list += "・フォント「" + face.fullName + "」：" + styles + "\n";
    }
    // Without `withLetters`, nothing is added after the warning.
    return {platform::AlertIcon::Caution,
            "選んだフォントの一部には、「" + language + "」の文字がありません。このまま適用しますか？",
            list + "iTunes では、これらの表示の文字が「□」などになり、読めなくなるおそれがあります。" +
                (withLetters ? "\nメニューのフォントのうち「" + withLetters->fullName + "」には「" + language +
                                   "」の文字があります。"
                             : std::string()),
            "このまま適用", "キャンセル"};
}

platform::Alert unknownError() {
    return {platform::AlertIcon::Caution, "不明なエラーです。",
            "iTunes が実行中の場合は終了させてから作業してください。", "OK"};
}

std::string settingsNotSaved(const platform::Failure& why) {
    // The fixed sentence comes first, then the failure's own explanation on a new line; Commands
    // also appends this to a restore's dialog.
    return std::string(kNotSavedExplanation) + "\n" + failureExplanation(why);
}

}  // namespace dialogtexts
