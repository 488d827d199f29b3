/*
 * Builds the Japanese texts and alert records the dialogs show, from the failures, previews and
 * restore reports the commands produce. A failure becomes text in two layers: stepOf picks a label
 * for the part of the work, by kind or by the failed item's file name, and whatHappened writes one
 * sentence per kind, with reasonText turning a system error code into a Japanese phrase. The
 * preview functions read a PatchPreview part by part. preferenceLines groups preference rows by
 * radio pair and matches their current values against each button, while styleLines and genreLines
 * set now beside after. restoreAlert picks its icon and heading from the RestoreReport, then gives
 * one line per part; every function keeps no state and returns a new value.
 */
#include "core/DialogTexts.h"

#include "model/Bundle.h"
#include "patcher/PreferenceCommands.h"
#include "patcher/TextStyles.h"
#include "patcher/XmlText.h"
#include "platform/Decimal.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <utility>
#include <variant>

namespace dialogtexts {
namespace {

using platform::FailureKind;

// Shared texts: the not-found explanation opens the patch, preview and restore not-found alerts,
// and the patched and failed messages each head more than one alert.
constexpr const char* kNotFoundExplanation = "iTunes あるいは 言語リソースが見つかりません。";
constexpr const char* kPatchedMessage = "iTunes のパッチあてが終了しました。";
constexpr const char* kFailedMessage = "iTunes 言語リソースのパッチあてに失敗しました。";
constexpr const char* kNotSavedExplanation =
    "ただし、設定ファイルを保存できなかったため、次回の起動時には以前の設定が表示されます。";
// Placed between a genre's old and new name in genreLines.
constexpr const char* kArrow = " → ";

// Which part of the work a failed item belongs to, by its name.
struct ItemStep {
    const char* fileName;
    const char* step;
};
// Matched against the failed item's file name only, so an original and its backup map to the same
// step label wherever they sit; the first equal entry wins.
constexpr ItemStep kItemSteps[] = {
    {model::kTextStylesFile, "文字スタイル"}, {model::kTextStylesBackup, "文字スタイル"},
    {model::kLocalizableFile, "ジャンル名"},  {model::kLocalizableBackup, "ジャンル名"},
    {model::kGenreListFile, "ジャンル名"},    {"com.apple.iTunes.plist", "iTunes の環境設定"},
    {"Velarion.plist", "設定ファイル"},
};

// Returns the label that prefixes a failure's explanation, or null when neither kind nor file name
// places it. Style and authorization kinds are decided by kind alone, before the file name is
// looked at. For example, a WriteFailed failure whose item's file name equals
// model::kTextStylesBackup falls through the switch and gets the style label from the table.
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
    // A null label makes failureExplanation show the sentence without a prefix.
    return nullptr;
}

// Wraps the path in Japanese corner brackets as it is, with no escaping.
std::string quoted(const std::filesystem::path& item) { return "「" + item.string() + "」"; }

// The system's reasons a user can meet, in Japanese: the system's own words follow the locale,
// and a Japanese one is not assumed to be installed.
struct SystemReason {
    int error;
    const char* text;
};
// Searched one entry at a time by code, and several codes may share one phrase, as EBUSY and
// ETXTBSY do.
constexpr SystemReason kSystemReasons[] = {
    {EACCES, "アクセスが許可されていません"},
    {EPERM, "この操作は許可されていません"},
    {ENOENT, "ファイルまたはフォルダがありません"},
    {ENOTDIR, "途中の項目がフォルダではありません"},
    {EISDIR, "ファイルではなくフォルダです"},
    {ELOOP, "シンボリックリンクをたどりません"},
    {ENAMETOOLONG, "名前が長すぎます"},
    {EEXIST, "同じ名前の項目がすでにあります"},
    {ENOSPC, "ディスクの空き容量が足りません"},
    {EDQUOT, "ディスクの使用量の上限に達しています"},
    {EFBIG, "ファイルが大きすぎます"},
    {EROFS, "読み出し専用のディスクです"},
    {EIO, "ディスクの読み書きでエラーが起きました"},
    {EBUSY, "ほかのプログラムが使用中です"},
    {ETXTBSY, "ほかのプログラムが使用中です"},
    {EXDEV, "別のディスクには移動できません"},
    {ENOTEMPTY, "フォルダが空ではありません"},
    {EMFILE, "開いているファイルが多すぎます"},
    {ENFILE, "システム全体で開いているファイルが多すぎます"},
    {ENOMEM, "メモリが足りません"},
    {EAGAIN, "一時的に使用できません"},
    {EINTR, "処理が中断されました"},
    {EINVAL, "引数が正しくありません"},
    {ENODEV, "デバイスがありません"},
    {ENXIO, "デバイスがありません"},
    {ETIMEDOUT, "時間内に応答がありませんでした"},
};

// An error of zero means the failure carries no system code, so its own reason is used as it is,
// possibly empty. A listed code gets its Japanese phrase and drops f.reason. An unlisted one, say
// 1234 with reason "xyz", gives the fixed prefix, "1234", a full-width colon and "xyz".
std::string reasonText(const platform::Failure& f) {
    if (f.error == 0) return f.reason;
    for (const SystemReason& r : kSystemReasons)
        if (r.error == f.error) return r.text;
    // Rare ones keep the system's words, with the number that identifies them anywhere.
    return "システムのエラー " + platform::decimal(f.error) + (f.reason.empty() ? "" : "：" + f.reason);
}

// An empty reason leaves the text unchanged, so a failure with neither code nor reason shows no
// empty brackets.
std::string withReason(std::string text, const platform::Failure& f) {
    const std::string reason = reasonText(f);
    if (!reason.empty()) text += "（" + reason + "）";
    return text;
}

// One sentence per failure kind, naming the item in corner brackets where it has one; only the
// read, write, helper and internal kinds add a reason.
std::string whatHappened(const platform::Failure& f) {
    switch (f.kind) {
    case FailureKind::NotFound: return quoted(f.item) + "が見つかりません。";
    case FailureKind::NotARegularItem:
        return quoted(f.item) + "が通常のファイル（またはフォルダ）ではありません。リンクなどは扱いません。";
    // The limit in this sentence is fixed text, not read from the failure.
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
        return "管理者パスワードの入力がキャンセルされました。何も変更していません。パッチをあてるには管理者パスワード"
               "の入力が必要です。";
    case FailureKind::NotAuthorized:
        return "管理者の認証が拒否されました。このアカウントには iTunes "
               "の言語フォルダを変更する権限がありません。何も変更していません。";
    case FailureKind::NoAgent:
        return "管理者パスワードを尋ねる認証エージェントが動いていません。デスクトップの認証エージェント"
               "（polkit のエージェント）を起動してから、もう一度お試しください。何も変更していません。";
    case FailureKind::TimedOut:
        return "管理者パスワードの入力が 5 分以内になかったため、要求を取り消しました。何も変更していません。";
    case FailureKind::HelperFailed: return withReason("管理者権限での処理が" + quoted(f.item) + "で失敗しました。", f);
    case FailureKind::Internal: return withReason("予期しないエラーが起きました。", f);
    }
    // Reached when the kind matches none of the cases above, since each case returns.
    return withReason("不明なエラーです。", f);
}

// A bool prints as YES or NO. Anything else is taken as int by std::get, which throws
// std::bad_variant_access if the variant holds another type.
std::string valueText(const platform::PreferenceValue& value) {
    if (const bool* b = std::get_if<bool>(&value)) return *b ? "YES" : "NO";
    return platform::decimal(std::get<int>(value));
}

// No entries at all gives the caller's `missing` text. Otherwise each half falls back on its own:
// font "A &amp; B" with size "12" gives "A & B 12pt", and an empty size puts its placeholder after
// the font. Only the font is XML-unescaped.
std::string entriesText(const std::optional<patcher::StyleEntries>& entries, const char* missing) {
    if (!entries) return missing;
    return (entries->font.empty() ? "（フォントなし）" : patcher::unescapeXml(entries->font)) + " " +
           (entries->size.empty() ? "（サイズなし）" : entries->size + "pt");
}

// A genre name as the user reads it: "Christian & Gospel", not its XML form.
std::string shown(const std::optional<std::string>& name) {
    // An absent name shows a placeholder instead of empty brackets.
    return name ? "「" + patcher::unescapeXml(*name) + "」" : std::string("（なし）");
}

// The preferences the buttons of pair `pair` write, with the values they stand for.
std::vector<std::size_t> rowsOf(std::size_t pair) {
    // Indices into patcher::kPreferenceRows in ascending order, so the same index reads
    // preview.preferences; a pair with no rows gives an empty vector.
    std::vector<std::size_t> rows;
    for (std::size_t i = 0; i < patcher::kPreferenceRows.size(); ++i)
        if (patcher::kPreferenceRows[i].button.pair == pair) rows.push_back(i);
    return rows;
}

// The button whose values the domain holds now; nothing set is iTunes' own default, and values
// that match neither button are shown as they are.
std::string pairNow(std::size_t pair, const std::vector<std::size_t>& rows, const patcher::PatchPreview& preview) {
    // Every row needs a reading: one missing, or past the end of the preview's list, makes the
    // whole pair unreadable before any comparison.
    bool anyPresent = false;
    for (std::size_t i : rows) {
        if (i >= preview.preferences.size() || !preview.preferences[i].now) return "（読み取れません）";
        // The pair counts as unset only when none of its keys is present.
        anyPresent |= preview.preferences[i].now->present;
    }
    if (!anyPresent) return "未設定（iTunes の出荷時の動作）";
    // The first button of the pair, then the second.
    const bool secondDrives = model::kRadioPairs[pair].secondDrives;
    // Tries both buttons and returns the first whose expected values agree with every row. A row
    // expects whenSelected when its own button is the candidate, otherwise its otherwise value.
    for (const model::RadioButton button : {model::RadioButton(pair, !secondDrives), {pair, secondDrives}}) {
        bool matches = true;
        for (std::size_t i : rows) {
            const patcher::PreferenceRow& row = patcher::kPreferenceRows[i];
            const platform::PreferenceValue expected = button == row.button ? row.whenSelected : row.otherwise;
            // A present key whose value is of another type reads as an empty optional here, which
            // never equals an expected value, so that key cannot match.
            matches &= preview.preferences[i].now->value == expected;
        }
        if (matches) return button.text();
    }
    // No button matched. Each key is listed with its raw state, joined by the enumeration comma,
    // e.g. "k1 = YES" then "k2 =" followed by the unset word.
    std::string values;
    for (std::size_t i : rows) {
        const platform::PreferenceReading& now = *preview.preferences[i].now;
        const std::string value = !now.present ? "未設定" : now.value ? valueText(*now.value) : "別の種類の値";
        values += (values.empty() ? "" : "、") + std::string(patcher::kPreferenceRows[i].key) + " = " + value;
    }
    return "どちらのボタンにも当たらない値（" + values + "）";
}

// What the restore did to the nine keys, counted: only the ones it changed.
std::string preferencesDone(const patcher::RestoreReport& report) {
    // Zero changes gets its own sentence; otherwise the count leads, e.g. 3 followed by the rest
    // of the sentence.
    if (report.preferencesChanged == 0) return "変更はありませんでした（最初の適用の前のままです）。";
    return platform::decimal(report.preferencesChanged) + " 項目を最初の適用の前の状態に戻しました。";
}

// A failed part says it was left as it was, then gives whatHappened without a step label, because
// restoreAlert puts the part's name before it; `done` is that part's success sentence.
std::string partText(const platform::Outcome<patcher::PartOutcome>& outcome, const char* done) {
    if (!outcome) return "戻せませんでした（元のままです）。" + whatHappened(outcome.failure());
    switch (*outcome) {
    case patcher::PartOutcome::Restored: return done;
    case patcher::PartOutcome::NoBackup: return "バックアップがないため、そのままです。";
    case patcher::PartOutcome::NotRun: return "行っていません。";
    }
    // Reached only for a value that none of the cases names.
    return "";
}

// The restore acts on one language folder, named as the menu names it.
std::string languageFolder(const std::string& language) { return "iTunes の言語環境「" + language + "」"; }

// False for a failed outcome, so a failure never counts as nothing to restore.
bool noBackup(const platform::Outcome<patcher::PartOutcome>& part) {
    return part && *part == patcher::PartOutcome::NoBackup;
}

// Neither backup was there and no preference changed: the restore did nothing at all.
bool nothingPutBack(const patcher::RestoreReport& report) {
    // complete() is checked too, so a report with any failed part never counts as empty.
    return report.complete() && noBackup(report.textStyles) && noBackup(report.genres) &&
           report.preferencesChanged == 0;
}

}  // namespace

// Title, prompt and confirm button; the last member stays value-initialized. bundleChooserAgain
// starts from this and changes only the prompt.
platform::FolderChooserTexts bundleChooser() {
    return {"iTunes.app が見つかりません", "iTunes.app が存在しているフォルダを選択してください", "選択", {}};
}

// The label, a full-width colon, then the sentence; when stepOf finds no label, the sentence
// alone.
std::string failureExplanation(const platform::Failure& failure) {
    const char* step = stepOf(failure);
    return step ? std::string(step) + "：" + whatHappened(failure) : whatHappened(failure);
}

// Success carries no explanation.
platform::Alert patched() { return {platform::AlertIcon::Note, kPatchedMessage, "", "OK"}; }

// Caution, not Note: the patch was written but the settings file was not.
platform::Alert patchedButNotSaved(const platform::Failure& why) {
    return {platform::AlertIcon::Caution, kPatchedMessage, settingsNotSaved(why), "OK"};
}

platform::Alert patchFailed(const platform::Failure& failure) {
    return {platform::AlertIcon::Stop, kFailedMessage, failureExplanation(failure), "OK"};
}

namespace {

// The folders of one bundle written and not written, one a line; told apart by their names.
std::string foldersWritten(const std::vector<std::filesystem::path>& written,
                           const std::vector<std::filesystem::path>& all) {
    // With nothing written, the first section says none. A folder of `all` counts as done when
    // some written path has the same last component, so parents that differ still match. The
    // second section is added only when some folder is left.
    std::string text = "書き込んだ言語フォルダ：";
    if (written.empty()) text += "なし";
    for (const std::filesystem::path& folder : written) text.append("\n・").append(folder.string());
    std::string rest;
    for (const std::filesystem::path& folder : all) {
        const bool done = std::any_of(written.begin(), written.end(), [&](const std::filesystem::path& w) {
            return w.filename() == folder.filename();
        });
        if (!done) rest.append("\n・").append(folder.string());
    }
    if (!rest.empty()) text.append("\n書き込んでいない言語フォルダ（元のまま）：").append(rest);
    return text;
}

}  // namespace

// The folder list is appended only when something was written; otherwise the single-failure alert
// is returned as it is.
platform::Alert patchFailed(const platform::Failure& failure, const std::vector<std::filesystem::path>& written,
                            const std::vector<std::filesystem::path>& all) {
    platform::Alert alert = patchFailed(failure);
    if (!written.empty()) alert.explanation.append("\n").append(foldersWritten(written, all));
    return alert;
}

// Always lists the folders, even when none was written, and states that the preferences were not
// written.
platform::Alert patchStopped(const std::vector<std::filesystem::path>& written,
                             const std::vector<std::filesystem::path>& all) {
    return {platform::AlertIcon::Caution, "パッチあてを中断しました。",
            foldersWritten(written, all) +
                "\nどのファイルも元のままか、書き換え終えたもののどちらかです。iTunes の環境設定は書き込んでいません。",
            "OK"};
}

namespace {
// Names the folder and the file expected in it.
std::string notFoundExplanation(const std::filesystem::path& folder) {
    return std::string(kNotFoundExplanation) + "\n「" + folder.string() + "」に " + model::kLocalizableFile +
           " がありません。";
}
}  // namespace

platform::Alert patchNotFound(const std::filesystem::path& folder) {
    return {platform::AlertIcon::Stop, kFailedMessage, notFoundExplanation(folder), "OK"};
}

// model::kStyles.at throws std::out_of_range if styleIndex gives an index past the table.
std::string styleLabel(std::string_view styleKey) {
    std::string_view label = model::kStyles.at(model::styleIndex(styleKey)).label;
    // The longer suffix is tried first and only one is removed, so "X の設定：" becomes "X", not "X
    // の設定".
    for (const std::string_view tail : {"の設定：", "："}) {
        if (label.ends_with(tail)) {
            label.remove_suffix(tail.size());
            break;
        }
    }
    return std::string(label);
}

// Three cases: the change-all entry gets an empty tip, a style that feeds the application names
// where it is shown and its pattern's style name, and any other style says it is only saved with
// the settings.
std::string styleToolTip(std::string_view styleKey) {
    const model::TextStyle& style = model::kStyles.at(model::styleIndex(styleKey));
    if (style.isChangeAll()) return {};
    if (style.feedsITunes())
        return std::string("iTunes の") + style.shownIn + "に使われます（スタイル「" +
               patcher::styleName(style.pattern) + "」）。";
    return "この設定を使う iTunes のスタイルはありません。設定とともに保存されるだけです。";
}

// Each face gets one line ending in a newline, its styles' labels joined by the enumeration comma;
// the warning follows the last line, so an empty list gives just the warning. Confirm comes before
// cancel.
platform::Question facesWithoutLanguage(const std::vector<patcher::FaceWithoutLanguage>& faces,
                                        const std::string& language) {
    std::string list;
    for (const patcher::FaceWithoutLanguage& face : faces) {
        std::string styles;
        for (const std::string& key : face.styleKeys) styles += (styles.empty() ? "" : "、") + styleLabel(key);
        list += "・フォント「" + face.fullName + "」：" + styles + "\n";
    }
    return {platform::AlertIcon::Caution,
            "選んだフォントの一部には、「" + language + "」の文字がありません。このまま適用しますか？",
            list + "iTunes では、これらの表示の文字が「□」などになり、読めなくなるおそれがあります。", "このまま適用",
            "キャンセル"};
}

// Caution with a hint to close the application first; nothing from a failure goes into it.
platform::Alert unknownError() {
    return {platform::AlertIcon::Caution, "不明なエラーです。",
            "iTunes が実行中の場合は終了させてから作業してください。", "OK"};
}

// The fixed note, a newline, then the failure with its step label; patchedButNotSaved uses this as
// its explanation.
std::string settingsNotSaved(const platform::Failure& why) {
    return std::string(kNotSavedExplanation) + "\n" + failureExplanation(why);
}

// Always opens with the sentence that nothing has changed yet.
std::string previewExplanation(const patcher::PatchPreview& preview) {
    std::string text = "まだ何も変更していません。";
    // The first step that would fail stops the whole apply before anything is written.
    const std::pair<const platform::Outcome<>*, const char*> steps[] = {
        {&preview.stylesStep, "この設定では文字スタイルを書き換えられないため"},
        {&preview.genresStep, "ジャンル名を書き換えられないため"},
    };
    // Styles are checked before genres, and the break shows only the first failing step's failure,
    // since that step alone stops the apply.
    for (const auto& [step, why] : steps) {
        if (*step) continue;
        text +=
            "\n" + std::string(why) + "、適用しても何も書き換えられません。\n" + failureExplanation(step->failure());
        break;
    }
    return text;
}

// Keeps only pairs that have preference rows, so line i need not be pair i. `after` is the chosen
// button's text, and choices.driving is indexed by pair.
std::vector<PreferenceLine> preferenceLines(const patcher::PatchPreview& preview, const model::Choices& choices) {
    std::vector<PreferenceLine> lines;
    for (std::size_t pair = 0; pair < model::kRadioPairs.size(); ++pair) {
        const std::vector<std::size_t> rows = rowsOf(pair);
        if (rows.empty()) continue;
        lines.push_back({model::kRadioPairs[pair].caption, pairNow(pair, rows, preview),
                         model::kRadioPairs[pair].textOf(choices.driving[pair])});
    }
    return lines;
}

// One line per preview style, in the preview's order; a missing current entry and an unwritable
// result get different placeholders.
std::vector<StyleLine> styleLines(const patcher::PatchPreview& preview) {
    std::vector<StyleLine> lines;
    for (const patcher::StylePreview& s : preview.styles)
        lines.push_back({styleLabel(s.styleKey), entriesText(s.now, "（見つかりません）"),
                         entriesText(s.after, "（書き換えられません）")});
    return lines;
}

// Two state lines come first; the size check of 2 finds that no genre name changed.
std::vector<std::string> genreLines(const patcher::PatchPreview& preview) {
    // In the words of the genre step's buttons: iTunes' own names, or the genre list's.
    const auto state = [](bool patched) {
        // A patched state is shown by the text of the button's counterpart, an unpatched one by
        // the button itself.
        return (patched ? patcher::kLocalizeGenresButton.other() : patcher::kLocalizeGenresButton).text();
    };
    std::vector<std::string> lines{std::string("現在：") + state(preview.genresPatchedNow),
                                   std::string("適用後：") + state(preview.genresPatchedAfter)};
    for (const patcher::GenrePreview& g : preview.genres)
        if (g.now != g.after) lines.push_back("ジャンル名" + shown(g.now) + kArrow + shown(g.after));
    if (lines.size() == 2) lines.emplace_back("名前が変わるジャンルはありません。");
    return lines;
}

// Same explanation as patchNotFound under the preview's own heading.
platform::Alert previewNotFoundAlert(const std::filesystem::path& folder) {
    return {platform::AlertIcon::Stop, "適用のプレビューを表示できません。", notFoundExplanation(folder), "OK"};
}

// The key count is read from kPreferenceRows, so the question follows the table's size.
platform::Question restoreQuestion(const std::string& language) {
    const std::string keys = platform::decimal(static_cast<std::int64_t>(patcher::kPreferenceRows.size()));
    return {platform::AlertIcon::Caution, languageFolder(language) + "を出荷時の状態に戻しますか？",
            "この言語環境の TextStyles.plist と Localizable.strings をバックアップから戻し、iTunes の環境設定 " + keys +
                " 項目を最初の適用の前の状態に戻します。バックアップがあるときは管理者パスワードの入力が必要です。",
            "戻す", "キャンセル"};
}

// A permission failure returns at once, since that outcome says nothing was changed; the part
// lines are not shown.
platform::Alert restoreAlert(const patcher::RestoreReport& report, const std::string& language) {
    const std::string folder = languageFolder(language);
    if (!report.permission)
        return {platform::AlertIcon::Stop, folder + "を出荷時の状態に戻せませんでした。",
                failureExplanation(report.permission.failure()) + "\n何も変更していません。", "OK"};
    platform::Alert alert;
    // Checked before complete(), because nothingPutBack also needs a complete report.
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
    // One line per part: styles, genres, then preferences, each named by its file or area.
    alert.explanation = std::string("文字スタイル（TextStyles.plist）：") +
                        partText(report.textStyles, "バックアップから戻しました。") + "\n" +
                        "ジャンル名（Localizable.strings）：" +
                        partText(report.genres, "バックアップから戻しました。") + "\n" + "iTunes の環境設定：" +
                        partText(report.preferences, preferencesDone(report).c_str());
    return alert;
}

// Only the fixed explanation, with no folder path.
platform::Alert restoreNotFoundAlert(const std::string& language) {
    return {platform::AlertIcon::Stop, languageFolder(language) + "を出荷時の状態に戻せませんでした。",
            kNotFoundExplanation, "OK"};
}

// Three buttons in order: apply and close, close without applying, cancel.
platform::ThreeWayQuestion closeWithChanges() {
    return {platform::AlertIcon::Caution,
            "変更した設定がまだ適用されていません。",
            "閉じる前に適用しますか？適用せずに閉じると、変更は失われます。",
            "適用して閉じる",
            "適用せずに閉じる",
            "キャンセル"};
}

// Puts a sentence naming the chosen folder before the usual prompt.
platform::FolderChooserTexts bundleChooserAgain(const std::filesystem::path& chosen) {
    platform::FolderChooserTexts texts = bundleChooser();
    texts.prompt = "選択したフォルダ" + quoted(chosen) + "には iTunes.app がありません。\n" + texts.prompt;
    return texts;
}

// Only the aside name's last component is shown, since it goes in the same folder as the file.
platform::Alert unreadableSettings(const std::filesystem::path& file, const std::filesystem::path& aside) {
    return {platform::AlertIcon::Caution, "設定ファイルを読み込めませんでした。",
            quoted(file) +
                "は設定ファイルとして読み込めないため、デフォルトの設定を表示しています。ファイルはそのままです。"
                "次に設定を保存するとき（「適用」が成功したときなど）に、同じフォルダの" +
                quoted(aside.filename()) + "に名前を変えて残し、新しい設定ファイルを作ります。",
            "OK"};
}

// Stop icon: this alert is for a start that cannot go on.
platform::Alert noHome() {
    return {platform::AlertIcon::Stop, "ホームフォルダが見つからないため、Velarion 11 を起動できません。",
            "環境変数 HOME にもアカウントの情報にも、使えるホームフォルダがありません（ファイルシステムのルート「/」"
            "には書き込みません）。HOME にホームフォルダを設定してから起動してください。",
            "OK"};
}

}  // namespace dialogtexts
