/*
 * Turns what the patcher found or did into the Japanese texts of the preview and restore dialogs,
 * as platform::Alert and platform::Question values. previewAlert adds a caution line to its
 * explanation when the styles or the genres cannot be written, then fills the details with three
 * sections in a fixed order: preferences, text styles, genre names. Each line shows the value now,
 * an arrow and the value after, marked when the two read the same. restoreAlert reports each of
 * its three parts through partText, under a Note or Stop icon chosen by whether the restore
 * completed.
 */
#include "settings/PatchTexts.h"

#include <charconv>
#include <variant>

namespace patchtexts {
namespace {

constexpr const char* kNotFoundExplanation = "iTunes あるいは 言語リソースが見つかりません。";
constexpr const char* kArrow = " → ";

// std::to_chars writes no terminator, so the string runs from the buffer's start to the end
// pointer it returns; 16 bytes hold any int, for example -42 gives "-42".
std::string number(int n) {
    char digits[16];
    return std::string(digits, std::to_chars(digits, digits + sizeof digits, n).ptr);
}

// A bool prints as YES or NO; any other value is read as an int through std::get.
std::string valueText(const platform::PreferenceValue& value) {
    if (const bool* b = std::get_if<bool>(&value)) return *b ? "YES" : "NO";
    return number(std::get<int>(value));
}

// Checked from the coarsest failure down: no reading at all, then no such key, then a value of a
// type the reading does not carry, and only then the value itself.
std::string readingText(const std::optional<platform::PreferenceReading>& reading) {
    if (!reading) return "（読み取れません）";
    if (!reading->present) return "未設定";
    if (!reading->value) return "（別の種類の値）";
    return valueText(*reading->value);
}

// An empty font or size gets its own placeholder, so a missing half does not hide the other; for
// example font "Osaka" with size "12" gives "Osaka 12pt".
std::string entriesText(const std::optional<patcher::StyleEntries>& entries, const char* missing) {
    if (!entries) return missing;
    return (entries->font.empty() ? "（フォントなし）" : entries->font) + " " +
           (entries->size.empty() ? "（サイズなし）" : entries->size + "pt");
}

std::string unchangedMark(bool same) { return same ? "（変更なし）" : ""; }

void listPreferences(const patcher::PatchPreview& p, std::string& out) {
    out += "■ iTunes の環境設定 (com.apple.iTunes)\n";
    for (const patcher::PreferencePreview& pref : p.preferences) {
        const std::string now = readingText(pref.now);
        const std::string after = valueText(pref.after);
        // Unchanged is judged on the printed texts, so a stored 1 that stays 1 gives "1 →
        // 1（変更なし）", while an unset key ("未設定") never matches a value.
        out += "  " + pref.key + "： " + now + kArrow + after + unchangedMark(now == after) + "\n";
    }
}

void listStyles(const patcher::PatchPreview& p, std::string& out) {
    out += "\n■ 文字スタイル (TextStyles.plist)\n";
    for (const patcher::StylePreview& s : p.styles) {
        const std::string now = entriesText(s.now, "（見つかりません）");
        const std::string after = entriesText(s.after, "（書き換えられません）");
        // The mark is given only when there is an after entry to compare with.
        out += "  " + s.style + "： " + now + kArrow + after + unchangedMark(s.after && now == after) + "\n";
    }
}

const char* genreState(bool patched) { return patched ? "パッチ済み（genre.txt の名前）" : "出荷時のまま"; }

void listGenres(const patcher::PatchPreview& p, std::string& out) {
    out += "\n■ ジャンル名 (Localizable.strings)\n";
    out += std::string("  現在： ") + genreState(p.genresPatchedNow) + "\n";
    out += std::string("  適用後： ") + genreState(p.genresPatchedAfter) + "\n";
    int changed = 0;
    for (const patcher::GenrePreview& g : p.genres) {
        // Only genres whose value changes are listed; two absent values compare equal under
        // std::optional and are skipped too, and a missing side prints as （なし）.
        if (g.now == g.after) continue;
        out += "  " + g.key + "： " + g.now.value_or("（なし）") + kArrow + g.after.value_or("（なし）") + "\n";
        ++changed;
    }
    // Without this line a section with no changes would end right after its two state lines.
    if (changed == 0) out += "  変わるジャンル名はありません。\n";
}

// `done` is the Restored text, which differs by part: the two files are put back from backup, the
// preferences are deleted.
const char* partText(patcher::PartOutcome outcome, const char* done) {
    switch (outcome) {
    case patcher::PartOutcome::Restored: return done;
    case patcher::PartOutcome::NoBackup: return "バックアップがないため、そのままです。";
    case patcher::PartOutcome::Failed: return "戻せませんでした（元のままです）。";
    case patcher::PartOutcome::NotRun: return "行っていません。";
    }
    return "";
}

}  // namespace

platform::Alert previewAlert(const patcher::PatchPreview& preview) {
    platform::Alert alert;
    alert.title = "適用のプレビュー";
    alert.message = "「適用」を押すと、次のように変更されます。";
    alert.explanation = "まだ何も変更していません。";
    // Only one caution line is added; when both the styles and the genres fail, only the styles
    // are named.
    if (!preview.stylesApply) {
        alert.icon = platform::AlertIcon::Caution;
        alert.explanation += "\nこの設定では文字スタイルを書き換えられないため、適用は途中で失敗します。";
    } else if (!preview.genresApply) {
        alert.icon = platform::AlertIcon::Caution;
        alert.explanation += "\nジャンル名を書き換えられないため、適用は途中で失敗します。";
    }
    // The sections go into the details in this order, each starting with its own ■ heading.
    listPreferences(preview, alert.details);
    listStyles(preview, alert.details);
    listGenres(preview, alert.details);
    return alert;
}

platform::Alert previewNotFoundAlert() {
    return {platform::AlertIcon::Stop, "適用のプレビューを表示できません。", kNotFoundExplanation, "OK"};
}

platform::Question restoreQuestion() {
    return {platform::AlertIcon::Caution, "iTunes を出荷時の状態に戻しますか？",
            "TextStyles.plist と Localizable.strings をバックアップから戻し、iTunes の環境設定 9 項目を削除します。"
            "バックアップがあるときは管理者パスワードの入力が必要です。",
            "戻す", "キャンセル"};
}

platform::Alert restoreAlert(const patcher::RestoreReport& report) {
    // Without permission the report is not read further: a Stop alert that says nothing was
    // changed.
    if (!report.permitted)
        return {platform::AlertIcon::Stop, "iTunes を出荷時の状態に戻せませんでした。",
                "戻すには管理者パスワードの入力が必要です。何も変更していません。", "OK"};
    platform::Alert alert;
    // complete() only picks the icon and message; the explanation below lists all three parts
    // either way.
    if (report.complete()) {
        alert.icon = platform::AlertIcon::Note;
        alert.message = "iTunes を出荷時の状態に戻しました。";
    } else {
        alert.icon = platform::AlertIcon::Stop;
        alert.message = "iTunes の一部を出荷時の状態に戻せませんでした。";
    }
    alert.explanation = std::string("文字スタイル (TextStyles.plist)：") +
                        partText(report.textStyles, "バックアップから戻しました。") + "\n" +
                        "ジャンル名 (Localizable.strings)：" + partText(report.genres, "バックアップから戻しました。") +
                        "\n" + "iTunes の環境設定 9 項目：" + partText(report.preferences, "削除しました。");
    return alert;
}

platform::Alert restoreNotFoundAlert() {
    return {platform::AlertIcon::Stop, "iTunes を出荷時の状態に戻せませんでした。", kNotFoundExplanation, "OK"};
}

}  // namespace patchtexts
