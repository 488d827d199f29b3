/*
 * Turns a platform::Failure into the sentences the dialogs show. stepOf picks a label for the part
 * of the work from the failure's kind or its item's file name, whatHappened writes one sentence
 * per kind, and failureExplanation joins the two. System error codes become Japanese phrases
 * through a fixed table, and size caps are written in binary units. notFoundExplanation checks the
 * disk to tell a missing language folder from a missing file inside it.
 */
#include "core/FailureTexts.h"

#include "model/Bundle.h"
#include "model/ReadCaps.h"
#include "platform/Decimal.h"

#include <cerrno>
#include <system_error>

namespace dialogtexts {
namespace {

using platform::FailureKind;

// Which part of the work a failed item belongs to, by its name.
struct ItemStep {
    const char* fileName;
    const char* step;
};

// Matched against file names only; the first equal entry gives the label.
constexpr ItemStep kItemSteps[] = {
    {model::kTextStylesFile, "文字スタイル"}, {model::kTextStylesBackup, "文字スタイル"},
    {model::kLocalizableFile, "ジャンル名"},  {model::kLocalizableBackup, "ジャンル名"},
    {model::kGenreListFile, "ジャンル名"},    {"com.apple.iTunes.plist", "iTunes の環境設定"},
    {"Velarion.plist", "設定ファイル"},
};

// Style and authorization kinds are labelled by kind before the file name is looked at; null means
// no label.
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

// The system's reasons a user can meet, in Japanese: the system's own words follow the locale,
// and a Japanese one is not assumed to be installed.
struct SystemReason {
    int error;
    const char* text;
};

// Searched in order by code; some codes share a phrase.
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

// Zero means no system code, so the failure's own reason is used. An unlisted code such as 1234
// with reason "xyz" gives the prefix, "1234", a colon and "xyz".
std::string reasonText(const platform::Failure& f) {
    if (f.error == 0) return f.reason;
    for (const SystemReason& r : kSystemReasons)
        if (r.error == f.error) return r.text;
    // Rare ones keep the system's words, with the number that identifies them anywhere.
    return "システムのエラー " + platform::decimal(f.error) + (f.reason.empty() ? "" : "：" + f.reason);
}

// An empty reason adds no brackets.
std::string withReason(std::string text, const platform::Failure& f) {
    const std::string reason = reasonText(f);
    if (!reason.empty()) text += "（" + reason + "）";
    return text;
}

// A file's cap as the messages write sizes: "64 MB", "64 KB" (binary units, as file managers
// count them), or bytes.
std::string capText(std::uint64_t cap) {
    // The largest unit that divides the cap exactly is used: 64 × kMiB gives "64 MB", 1536 × kKiB
    // is not whole MiB and gives "1536 KB", and a cap below kKiB is written in bytes.
    if (cap >= model::kMiB && cap % model::kMiB == 0)
        return platform::decimal(static_cast<std::int64_t>(cap / model::kMiB)) + " MB";
    if (cap >= model::kKiB && cap % model::kKiB == 0)
        return platform::decimal(static_cast<std::int64_t>(cap / model::kKiB)) + " KB";
    return platform::decimal(static_cast<std::int64_t>(cap)) + " バイト";
}

}  // namespace

std::string whatHappened(const platform::Failure& f) {
    switch (f.kind) {
    case FailureKind::NotFound: return quoted(f.item) + "が見つかりません。";
    case FailureKind::NotARegularItem:
        return quoted(f.item) + "が通常のファイル（またはフォルダ）ではありません。リンクなどは扱いません。";
    case FailureKind::TooLarge:
        // The limit comes from the failure's cap, so each file's own cap is shown.
        return quoted(f.item) + "は大きすぎるため読み込みません（" + capText(f.cap) + " まで）。";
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
    // Reached when the kind matches none of the cases.
    return withReason("不明なエラーです。", f);
}

// Corner brackets around the path as it is, with no escaping.
std::string quoted(const std::filesystem::path& item) { return "「" + item.string() + "」"; }

// Label, full-width colon, sentence; with no label, only the sentence.
std::string failureExplanation(const platform::Failure& failure) {
    const char* step = stepOf(failure);
    return step ? std::string(step) + "：" + whatHappened(failure) : whatHappened(failure);
}

std::string notFoundExplanation(const std::filesystem::path& folder) {
    // A bundle without that language lacks the whole folder: say so, not that a file in it is missing.
    std::error_code ec;
    // The error_code overload does not throw. A failed check, such as denied access, counts as no
    // folder and gets the missing-folder wording.
    if (!std::filesystem::is_directory(folder, ec))
        return std::string(kNotFoundExplanation) + "\nこの iTunes には言語環境のフォルダ「" + folder.string() +
               "」がありません。";
    return std::string(kNotFoundExplanation) + "\n「" + folder.string() + "」に " + model::kLocalizableFile +
           " がありません。";
}

}  // namespace dialogtexts
