/*
 * Builds the Japanese dialog texts for putting a language folder back as shipped: the question
 * asked first, the alert reporting the result, and the alert for a folder that is not found.
 * restoreAlert reads a RestoreReport. A failed permission ends it early with a Stop alert.
 * Otherwise the headline and icon come from three cases, and the explanation gives one line per
 * part (display fonts, genre names, preferences), each made by partText.
 */
#include "core/RestoreTexts.h"

#include "core/FailureTexts.h"
#include "patcher/PreferenceCommands.h"
#include "platform/Decimal.h"

namespace dialogtexts {
namespace {

// What the restore did to the nine keys, counted: only the ones it changed.
std::string preferencesDone(const patcher::RestoreReport& report) {
    if (report.preferencesChanged == 0) return "変更はありませんでした（最初の適用の前のままです）。";
    // For example, 3 changed keys give "3 項目を…戻しました。"
    return platform::decimal(report.preferencesChanged) + " 項目を最初の適用の前の状態に戻しました。";
}

// A failed part says it was left as it was, followed by whatHappened's account of the failure. A
// restored part says `done`, which lets the preferences line carry its count.
std::string partText(const platform::Outcome<patcher::PartOutcome>& outcome, const char* done) {
    if (!outcome) return "戻せませんでした（元のままです）。" + whatHappened(outcome.failure());
    switch (*outcome) {
    case patcher::PartOutcome::Restored: return done;
    case patcher::PartOutcome::NoBackup: return "バックアップがないため、そのままです。";
    case patcher::PartOutcome::NotRun: return "行っていません。";
    }
    return "";
}

// The restore acts on one language folder, named as the menu names it.
std::string languageFolder(const std::string& language) { return "iTunes の言語環境「" + language + "」"; }

bool noBackup(const platform::Outcome<patcher::PartOutcome>& part) {
    // A failed outcome is not NoBackup, so a part that failed never counts as empty.
    return part && *part == patcher::PartOutcome::NoBackup;
}

// Neither backup was there and no preference changed: the restore did nothing at all.
bool nothingPutBack(const patcher::RestoreReport& report) {
    // complete() is required as well, so a report with a failed part takes the partial branch
    // instead.
    return report.complete() && noBackup(report.textStyles) && noBackup(report.genres) &&
           report.preferencesChanged == 0;
}

}  // namespace

platform::Question restoreQuestion(const std::string& language) {
    // The count comes from kPreferenceRows, so the number the question shows follows that table's
    // size.
    const std::string keys = platform::decimal(static_cast<std::int64_t>(patcher::kPreferenceRows.size()));
    return {platform::AlertIcon::Caution, languageFolder(language) + "を出荷時の状態に戻しますか？",
            "この言語環境の表示フォントとジャンル名をバックアップから戻し、iTunes の環境設定 " + keys +
                " 項目を最初の適用の前の状態に戻します。バックアップがあるときは管理者パスワードの入力が必要です。",
            "戻す", "キャンセル"};
}

platform::Alert restoreAlert(const patcher::RestoreReport& report, const std::string& language) {
    const std::string folder = languageFolder(language);
    if (!report.permission)
        return {platform::AlertIcon::Stop, folder + "を出荷時の状態に戻せませんでした。",
                failureExplanation(report.permission.failure()) + "\n何も変更していません。", "OK"};
    platform::Alert alert;
    // This test must come before complete(), because a report with nothing put back is also
    // complete.
    if (nothingPutBack(report)) {
        alert.icon = platform::AlertIcon::Note;
        alert.message = folder + "には、戻すものがありませんでした。何も変更していません。";
    } else if (report.complete()) {
        alert.icon = platform::AlertIcon::Note;
        alert.message = folder + "を出荷時の状態に戻しました。";
    } else {
        alert.icon = platform::AlertIcon::Stop;
        alert.message = folder + "の一部を出荷時の状態に戻せませんでした。";
    }
    // Each part's line is shown in every case, including the nothing-put-back one.
    alert.explanation = std::string("表示フォント：") + partText(report.textStyles, "バックアップから戻しました。") +
                        "\n" + "ジャンル名：" + partText(report.genres, "バックアップから戻しました。") + "\n" +
                        "iTunes の環境設定：" + partText(report.preferences, preferencesDone(report).c_str());
    return alert;
}

platform::Alert restoreNotFoundAlert(const std::string& language) {
    return {platform::AlertIcon::Stop, languageFolder(language) + "を出荷時の状態に戻せませんでした。",
            kNotFoundExplanation, "OK"};
}

}  // namespace dialogtexts
