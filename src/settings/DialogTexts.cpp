/*
 * Builds the Japanese texts of the program's dialogs from what the patcher reports. Every failure
 * goes through failureExplanation, which puts the step label found by stepOf in front of the
 * sentence from whatHappened; the apply, preview, restore and settings dialogs all reuse it.
 * previewAlert writes three sections into the alert's details, one per part of the apply.
 * restoreAlert gives one line per restored part through partText. The chooser, question and alert
 * builders only assemble fixed texts around the paths and failures passed in.
 */
#include "settings/DialogTexts.h"

#include "model/Bundle.h"
#include "patcher/XmlText.h"
#include "platform/Decimal.h"

#include <charconv>
#include <utility>
#include <variant>

namespace dialogtexts {
namespace {

using platform::FailureKind;

// Shared by patchNotFound, previewNotFoundAlert and restoreNotFoundAlert, so the three dialogs say
// the same thing when the bundle or its language resources are missing.
constexpr const char* kNotFoundExplanation = "iTunes あるいは 言語リソースが見つかりません。";
// Both patched and patchedButNotSaved show this headline; only the icon and the explanation tell
// them apart.
constexpr const char* kPatchedMessage = "iTunes のパッチあてが終了しました。";
constexpr const char* kFailedMessage = "iTunes 言語リソースのパッチあてに失敗しました。";
// settingsNotSaved always starts with this sentence, followed by a line break and the failure's
// own explanation.
constexpr const char* kNotSavedExplanation =
    "ただし、設定ファイルを保存できなかったため、次回の起動時には以前の設定が表示されます。";
// Separates the current value from the value after the apply on each preview line.
constexpr const char* kArrow = " → ";

// Which part of the work a failed item belongs to, by its name.
struct ItemStep {
    const char* fileName;
    const char* step;
};
// Only the last component of a failure's path is compared with these names, so the same file in
// any folder maps to the same step. A backup maps to the same step as the file it backs up.
constexpr ItemStep kItemSteps[] = {
    {model::kTextStylesFile, "文字スタイル"}, {model::kTextStylesBackup, "文字スタイル"},
    {model::kLocalizableFile, "ジャンル名"},  {model::kLocalizableBackup, "ジャンル名"},
    {model::kGenreListFile, "ジャンル名"},    {"com.apple.iTunes.plist", "iTunes の環境設定"},
    {"Velarion.plist", "設定ファイル"},
};

// The kind is tried first: style and authorization kinds get their label whatever the item is.
// Every other kind is looked up by file name. For example, a WriteFailed whose item ends in
// "Velarion.plist" gets "設定ファイル". When no name matches, the result is nullptr and
// failureExplanation shows no label.
const char* stepOf(const platform::Failure& f) {
    switch (f.kind) {
    case FailureKind::StyleNotFound:
    case FailureKind::NoSelection: return "文字スタイル";
    case FailureKind::Cancelled:
    case FailureKind::NotAuthorized:
    case FailureKind::NoAgent:
    case FailureKind::TimedOut:
    case FailureKind::HelperFailed: return "管理者権限";
    default: break;
    }
    const std::string name = f.item.filename().string();
    for (const ItemStep& s : kItemSteps)
        if (name == s.fileName) return s.step;
    return nullptr;
}

// Wraps the path in Japanese corner brackets, 「…」, the way every item is named in these texts.
std::string quoted(const std::filesystem::path& item) { return "「" + item.string() + "」"; }

// The reason is added in full-width parentheses only when it is non-empty, so a failure with no
// reason ends at the sentence itself.
std::string withReason(std::string text, const platform::Failure& f) {
    if (!f.reason.empty()) text += "（" + f.reason + "）";
    return text;
}

// One sentence per kind, naming the item where the kind has one. The return after the switch
// covers any kind value the switch does not list.
std::string whatHappened(const platform::Failure& f) {
    switch (f.kind) {
    case FailureKind::NotFound: return quoted(f.item) + "が見つかりません。";
    case FailureKind::NotARegularItem:
        return quoted(f.item) + "が通常のファイル（またはフォルダ）ではありません。リンクなどは扱いません。";
    // The 64 MB in this sentence is fixed text; no limit is computed here.
    case FailureKind::TooLarge: return quoted(f.item) + "は大きすぎるため読み込みません（64 MB まで）。";
    case FailureKind::NotAPropertyList: return quoted(f.item) + "はプロパティリストではないか、壊れています。";
    case FailureKind::ReadFailed: return withReason(quoted(f.item) + "を読み込めませんでした。", f);
    case FailureKind::WriteFailed: return withReason(quoted(f.item) + "に書き込めませんでした。", f);
    // After the step's label "文字スタイル：", the style by its name alone.
    case FailureKind::StyleNotFound: return "スタイル" + quoted(f.item) + "が TextStyles.plist にありません。";
    case FailureKind::NoSelection:
        return "スタイル" + quoted(f.item) +
               "のフォントまたはサイズが選ばれていません。選んでからもう一度適用してください。";
    case FailureKind::Cancelled:
        return "管理者パスワードの入力がキャンセルされました。何も変更していません。パッチをあてるには管理者パスワードの入力が必要です。";
    case FailureKind::NotAuthorized:
        return "管理者の認証が拒否されました。このアカウントには iTunes の言語フォルダを変更する権限がありません。何も変更していません。";
    case FailureKind::NoAgent:
        return "管理者パスワードを尋ねる認証エージェントが動いていません。デスクトップの認証エージェント"
               "（polkit のエージェント）を起動してから、もう一度お試しください。何も変更していません。";
    // The five minutes in this sentence are fixed text, not a value taken from the failure.
    case FailureKind::TimedOut: return "管理者パスワードの入力が 5 分以内になかったため、要求を取り消しました。何も変更していません。";
    case FailureKind::HelperFailed: return withReason("管理者権限での処理が" + quoted(f.item) + "で失敗しました。", f);
    case FailureKind::Internal: return withReason("予期しないエラーが起きました。", f);
    }
    return withReason("不明なエラーです。", f);
}

// A bool is shown as YES or NO. Any other alternative is read as an int and written in decimal.
std::string valueText(const platform::PreferenceValue& value) {
    if (const bool* b = std::get_if<bool>(&value)) return *b ? "YES" : "NO";
    return platform::decimal(std::get<int>(value));
}

// Three different states are kept apart: the reading itself failed (no reading), the key is absent
// (not present), or the key holds a value of a type that cannot be shown (no value).
std::string readingText(const std::optional<platform::PreferenceReading>& reading) {
    if (!reading) return "（読み取れません）";
    if (!reading->present) return "未設定";
    if (!reading->value) return "（別の種類の値）";
    return valueText(*reading->value);
}

// The caller picks the text for a missing entry, so a style that is missing now and one that
// cannot be written after the apply read differently. An empty font or size gets its own
// placeholder. For example, font "A&amp;B" with size "12" gives "A&B 12pt".
std::string entriesText(const std::optional<patcher::StyleEntries>& entries, const char* missing) {
    if (!entries) return missing;
    return (entries->font.empty() ? "（フォントなし）" : patcher::unescapeXml(entries->font)) + " " +
           (entries->size.empty() ? "（サイズなし）" : entries->size + "pt");
}

std::string unchangedMark(bool same) { return same ? "（変更なし）" : ""; }

// A key counts as unchanged when its two rendered texts are equal. A reading that is true now and
// true after gives "YES → YES（変更なし）", while "未設定 → NO" is shown as a change.
void listPreferences(const patcher::PatchPreview& p, std::string& out) {
    out += "■ iTunes の環境設定 (com.apple.iTunes)\n";
    for (const patcher::PreferencePreview& pref : p.preferences) {
        const std::string now = readingText(pref.now);
        const std::string after = valueText(pref.after);
        out += "  " + pref.key + "： " + now + kArrow + after + unchangedMark(now == after) + "\n";
    }
}

// The unchanged mark needs a result after the apply. A style that cannot be rewritten is therefore
// never marked unchanged, whatever its current text is.
void listStyles(const patcher::PatchPreview& p, std::string& out) {
    out += "\n■ 文字スタイル (TextStyles.plist)\n";
    for (const patcher::StylePreview& s : p.styles) {
        const std::string now = entriesText(s.now, "（見つかりません）");
        const std::string after = entriesText(s.after, "（書き換えられません）");
        out += "  " + s.style + "： " + now + kArrow + after + unchangedMark(s.after && now == after) + "\n";
    }
}

// A genre name as the user reads it: "Christian & Gospel", not its XML form.
std::string shown(const std::optional<std::string>& name) {
    return name ? patcher::unescapeXml(*name) : std::string("（なし）");
}

const char* genreState(bool patched) { return patched ? "パッチ済み（genre.txt の名前）" : "出荷時のまま"; }

// Both whole-file states are always listed. After them come only the genres whose name would
// change, compared on the raw optional XML strings, so an absent name against a present one counts
// as a change. When no genre changes, a single line says so.
void listGenres(const patcher::PatchPreview& p, std::string& out) {
    out += "\n■ ジャンル名 (Localizable.strings)\n";
    out += std::string("  現在： ") + genreState(p.genresPatchedNow) + "\n";
    out += std::string("  適用後： ") + genreState(p.genresPatchedAfter) + "\n";
    int changed = 0;
    for (const patcher::GenrePreview& g : p.genres) {
        if (g.now == g.after) continue;
        out += "  " + g.key + "： " + shown(g.now) + kArrow + shown(g.after) + "\n";
        ++changed;
    }
    if (changed == 0) out += "  変わるジャンル名はありません。\n";
}

// What the restore did to the nine keys, counted: only the ones it changed.
std::string preferencesDone(const patcher::RestoreReport& report) {
    if (report.preferencesChanged == 0) return "変更はありませんでした（最初の適用の前のままです）。";
    return platform::decimal(report.preferencesChanged) + " 項目を最初の適用の前の状態に戻しました。";
}

// A failed part says it was left as it was and adds the failure's explanation. A successful part
// is described by its outcome. The empty string after the switch covers any outcome the switch
// does not list.
std::string partText(const platform::Outcome<patcher::PartOutcome>& outcome, const char* done) {
    if (!outcome) return "戻せませんでした（元のままです）。" + whatHappened(outcome.failure());
    switch (*outcome) {
    case patcher::PartOutcome::Restored: return done;
    case patcher::PartOutcome::NoBackup: return "バックアップがないため、そのままです。";
    case patcher::PartOutcome::NotRun: return "行っていません。";
    }
    return "";
}

}  // namespace

// bundleChooserAgain builds on these texts and puts its note in front of their prompt, so both
// choosers share the same title and button.
platform::FolderChooserTexts bundleChooser() {
    return {"iTunes.app が見つかりません", "iTunes.app が存在しているフォルダを選択してください", "選択", {}};
}

std::string failureExplanation(const platform::Failure& failure) {
    const char* step = stepOf(failure);
    return step ? std::string(step) + "：" + whatHappened(failure) : whatHappened(failure);
}

platform::Alert patched() { return {platform::AlertIcon::Note, kPatchedMessage, "", "OK"}; }

// Uses the Caution icon, unlike the Note icon of a plain success, and explains the settings
// failure through settingsNotSaved.
platform::Alert patchedButNotSaved(const platform::Failure& why) {
    return {platform::AlertIcon::Caution, kPatchedMessage, settingsNotSaved(why), "OK"};
}

platform::Alert patchFailed(const platform::Failure& failure) {
    return {platform::AlertIcon::Stop, kFailedMessage, failureExplanation(failure), "OK"};
}

platform::Alert patchNotFound() { return {platform::AlertIcon::Stop, kFailedMessage, kNotFoundExplanation, "OK"}; }

platform::Alert unknownError() {
    return {platform::AlertIcon::Caution, "不明なエラーです。",
            "iTunes が実行中の場合は終了させてから作業してください。", "OK"};
}

std::string settingsNotSaved(const platform::Failure& why) {
    return std::string(kNotSavedExplanation) + "\n" + failureExplanation(why);
}

// The explanation always starts by saying nothing has changed yet. The styles step is checked
// before the genres step, and only the first failing one is explained (the loop stops at it),
// which also turns the icon to Caution. The details get all three sections whether or not a step
// fails.
platform::Alert previewAlert(const patcher::PatchPreview& preview) {
    platform::Alert alert;
    alert.title = "適用のプレビュー";
    alert.message = "「適用」を押すと、次のように変更されます。";
    alert.explanation = "まだ何も変更していません。";
    // The first step that would fail stops the whole apply before anything is written.
    const std::pair<const platform::Outcome<>*, const char*> steps[] = {
        {&preview.stylesStep, "この設定では文字スタイルを書き換えられないため"},
        {&preview.genresStep, "ジャンル名を書き換えられないため"},
    };
    for (const auto& [step, why] : steps) {
        if (*step) continue;
        alert.icon = platform::AlertIcon::Caution;
        alert.explanation += "\n" + std::string(why) + "、適用しても何も書き換えられません。\n" +
                             failureExplanation(step->failure());
        break;
    }
    listPreferences(preview, alert.details);
    listStyles(preview, alert.details);
    listGenres(preview, alert.details);
    return alert;
}

platform::Alert previewNotFoundAlert() {
    return {platform::AlertIcon::Stop, "適用のプレビューを表示できません。", kNotFoundExplanation, "OK"};
}

// The nine settings mentioned here are fixed text; restoreAlert reports the real count through
// preferencesDone.
platform::Question restoreQuestion() {
    return {platform::AlertIcon::Caution, "iTunes を出荷時の状態に戻しますか？",
            "TextStyles.plist と Localizable.strings をバックアップから戻し、iTunes の環境設定 9 項目を最初の適用の前の"
            "状態に戻します。"
            "バックアップがあるときは管理者パスワードの入力が必要です。",
            "戻す", "キャンセル"};
}

// When permission failed, no part ran, so the alert has no per-part lines and says nothing was
// changed. Otherwise report.complete() picks between the Note and Stop icons. The c_str() of
// preferencesDone's temporary string stays valid until the end of the full expression, and
// partText has already copied it into its result by then.
platform::Alert restoreAlert(const patcher::RestoreReport& report) {
    if (!report.permission)
        return {platform::AlertIcon::Stop, "iTunes を出荷時の状態に戻せませんでした。",
                failureExplanation(report.permission.failure()) + "\n何も変更していません。", "OK"};
    platform::Alert alert;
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
                        "\n" + "iTunes の環境設定：" + partText(report.preferences, preferencesDone(report).c_str());
    return alert;
}

platform::Alert restoreNotFoundAlert() {
    return {platform::AlertIcon::Stop, "iTunes を出荷時の状態に戻せませんでした。", kNotFoundExplanation, "OK"};
}

platform::ThreeWayQuestion closeWithChanges() {
    return {platform::AlertIcon::Caution,
            "変更した設定がまだ適用されていません。",
            "閉じる前に適用しますか？適用せずに閉じると、変更は失われます。",
            "適用して閉じる",
            "適用せずに閉じる",
            "キャンセル"};
}

// The prompt now starts with the path the user chose and the note that it held no iTunes.app,
// followed by the original prompt on the next line.
platform::FolderChooserTexts bundleChooserAgain(const std::filesystem::path& chosen) {
    platform::FolderChooserTexts texts = bundleChooser();
    texts.prompt = "選択したフォルダ" + quoted(chosen) + "には iTunes.app がありません。\n" + texts.prompt;
    return texts;
}

// The aside copy is named by its file name only, since the text already says it stays in the same
// folder as `file`.
platform::Alert unreadableSettings(const std::filesystem::path& file, const std::filesystem::path& aside) {
    return {platform::AlertIcon::Caution, "設定ファイルを読み込めませんでした。",
            quoted(file) +
                "は設定ファイルとして読み込めないため、既定の設定を表示しています。ファイルはそのままです。"
                "次に設定を保存するとき（「適用」が成功したときなど）に、同じフォルダの" +
                quoted(aside.filename()) + "に名前を変えて残し、新しい設定ファイルを作ります。",
            "OK"};
}

platform::Alert noHome() {
    return {platform::AlertIcon::Stop, "ホームフォルダが見つからないため、Velarion 11 を起動できません。",
            "環境変数 HOME にもアカウントの情報にも、使えるホームフォルダがありません（ファイルシステムのルート「/」"
            "には書き込みません）。HOME にホームフォルダを設定してから起動してください。",
            "OK"};
}

}  // namespace dialogtexts
