// What the failure dialogs tell the user: every kind of failure explained with its item, the
// system's reason and the part of the work it stopped.
#include "core/ApplyTexts.h"
#include "core/FailureTexts.h"
#include "core/PreviewTexts.h"
#include "core/RestoreTexts.h"

#include "patcher/PreferenceCommands.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <vector>

namespace {

using platform::FailureKind;

struct Case {
    platform::Failure failure;
    std::vector<std::string> says;
};

TEST(FailureExplanation, NamesWhatHappenedWhereAndWhy) {
    const std::string styles = "/b/iTunes.app/Contents/Resources/Japanese.lproj/TextStyles.plist";
    const std::string strings = "/b/iTunes.app/Contents/Resources/Japanese.lproj/Localizable.strings";
    const std::vector<Case> cases{
        {platform::systemFailure(FailureKind::WriteFailed, styles, ENOSPC),
         {"文字スタイル：", styles, "書き込めません", "（ディスクの空き容量が足りません）"}},
        {platform::systemFailure(FailureKind::ReadFailed, styles, EACCES),
         {"読み込めません", "（アクセスが許可されていません）"}},
        // A rare one keeps the system's words, after its number.
        {platform::systemFailure(FailureKind::WriteFailed, styles, ENOLINK),
         {"（システムのエラー " + std::to_string(ENOLINK) + "："}},
        {platform::failure(FailureKind::NotAPropertyList, strings), {"ジャンル名：", strings, "プロパティリスト"}},
        {platform::failure(FailureKind::TooLarge, styles), {styles, "大きすぎる"}},
        // The cap named is the one of that file.
        {[&] {
             platform::Failure f = platform::failure(FailureKind::TooLarge, styles);
             f.cap = 16 << 20;
             return f;
         }(),
         {styles, "大きすぎる", "（16 MB まで）"}},
        {[] {
             platform::Failure f = platform::failure(FailureKind::TooLarge, "/r/genre.txt");
             f.cap = 64 * 1024;
             return f;
         }(),
         {"/r/genre.txt", "（64 KB まで）"}},
        {platform::failure(FailureKind::NotFound, "/r/genre.txt"), {"ジャンル名：", "/r/genre.txt", "見つかりません"}},
        {platform::failure(FailureKind::ReadFailed, "/h/.config/com.apple.iTunes.plist", "Permission denied"),
         {"iTunes の環境設定：", "読み込めません", "Permission denied"}},
        {platform::failure(FailureKind::StyleNotFound, "LCDText"), {"文字スタイル：", "LCDText", "ありません"}},
        {platform::failure(FailureKind::NoSelection, "Album List 1"), {"Album List 1", "選ばれていません"}},
        {platform::failure(FailureKind::Cancelled), {"管理者権限：", "キャンセル", "何も変更していません"}},
        {platform::failure(FailureKind::NotAuthorized), {"管理者権限：", "拒否", "何も変更していません"}},
        {platform::failure(FailureKind::NoAgent), {"認証エージェント", "起動", "何も変更していません"}},
        {platform::failure(FailureKind::TimedOut), {"5 分", "取り消し", "何も変更していません"}},
        {platform::failure(FailureKind::HelperFailed, "/b/x.lproj", "Operation not permitted"),
         {"管理者権限：", "/b/x.lproj", "Operation not permitted"}},
        {platform::failure(FailureKind::Internal, {}, "std::bad_alloc"), {"予期しない", "std::bad_alloc"}},
    };
    for (const Case& c : cases) {
        const std::string text = dialogtexts::failureExplanation(c.failure);
        for (const std::string& part : c.says) EXPECT_NE(text.find(part), std::string::npos) << text << " / " << part;
    }
}

TEST(FailureExplanation, TheApplyDialogKeepsItsMessageAndIcon) {
    const platform::Alert alert = dialogtexts::patchFailed(platform::failure(FailureKind::Cancelled));
    EXPECT_EQ(alert.icon, platform::AlertIcon::Stop);
    EXPECT_EQ(alert.message, "iTunes 言語リソースのパッチあてに失敗しました。");
    EXPECT_EQ(alert.button, "OK");
    EXPECT_NE(alert.explanation.find("パッチをあてるには管理者パスワードの入力が必要です。"), std::string::npos);
}

}  // namespace

// A step that would fail stops the whole apply before anything is written: the preview says so,
// for the first such step only, and names the style by itself after the step's label.
TEST(PreviewTexts, AStepThatWouldFailMeansNothingIsWritten) {
    patcher::PatchPreview stylesFail;
    stylesFail.stylesStep = platform::failure(FailureKind::NoSelection, "LCDText");
    stylesFail.genresStep = platform::failure(FailureKind::NotFound, "/r/genre.txt");
    patcher::PatchPreview genresFail;
    genresFail.genresStep = platform::failure(FailureKind::NotFound, "/r/genre.txt");
    for (const patcher::PatchPreview* preview : {&stylesFail, &genresFail}) {
        const std::string text = dialogtexts::previewExplanation(*preview);
        EXPECT_NE(text.find("適用しても何も書き換えられません"), std::string::npos) << text;
        EXPECT_EQ(text.find("途中"), std::string::npos) << text;
    }
    const std::string styles = dialogtexts::previewExplanation(stylesFail);
    EXPECT_NE(styles.find("文字スタイル：スタイル「LCDText」"), std::string::npos) << styles;
    EXPECT_EQ(styles.find("genre.txt"), std::string::npos) << styles;
    EXPECT_NE(dialogtexts::previewExplanation(genresFail).find("ジャンル名："), std::string::npos);
}

namespace {

// A preview of the nine preferences as they stand now, in the table's order (nothing: unreadable).
patcher::PatchPreview withPreferencesNow(const std::vector<std::optional<platform::PreferenceReading>>& now) {
    patcher::PatchPreview p;
    for (std::size_t i = 0; i < patcher::kPreferenceRows.size(); ++i)
        p.preferences.push_back({patcher::kPreferenceRows[i].key, now[i], patcher::kPreferenceRows[i].whenSelected});
    return p;
}

platform::PreferenceReading set(platform::PreferenceValue v) { return {true, v}; }

}  // namespace

// Each pair by its group's caption and its buttons' texts: the two store-link keys under their one
// pair, the button their values stand for, or the values themselves when they match neither.
TEST(PreviewTexts, PreferencesByTheWindowsCaptionsAndButtons) {
    model::Choices choices;
    for (std::size_t i = 0; i < model::kRadioPairs.size(); ++i) choices.driving[i] = model::kRadioPairs[i].defaultValue;
    const platform::PreferenceReading unset{};
    struct Case {
        const char* what;
        std::vector<std::optional<platform::PreferenceReading>> now;
        std::string linksNow;
        std::string backupNow;
    };
    const std::vector<Case> cases{
        {"nothing set", std::vector<std::optional<platform::PreferenceReading>>(9, unset),
         "未設定（iTunes の出荷時の動作）", "未設定（iTunes の出荷時の動作）"},
        {"both link keys off, backups disabled",
         {set(false), set(false), unset, unset, set(true), unset, unset, unset, unset},
         "表示しない",
         "バックアップしない（手動バックアップ）"},
        {"the link keys disagree",
         {set(true), set(false), unset, unset, set(false), unset, unset, unset, unset},
         "どちらのボタンにも当たらない値（show-store-arrow-links = YES、show-store-link-arrows = NO）",
         "自動バックアップする（デフォルト）"},
        {"one link key only",
         {set(true), unset, unset, unset, set(7), unset, unset, unset, unset},
         "どちらのボタンにも当たらない値（show-store-arrow-links = YES、show-store-link-arrows = 未設定）",
         "どちらのボタンにも当たらない値（AutomaticDeviceBackupsDisabled = 7）"},
        {"unreadable", std::vector<std::optional<platform::PreferenceReading>>(9), "（読み取れません）",
         "（読み取れません）"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<dialogtexts::PreferenceLine> lines =
            dialogtexts::preferenceLines(withPreferencesNow(c.now), choices);
        // Eight settings: the hidden pair and the genre pair write no preference.
        ASSERT_EQ(lines.size(), 8u);
        const auto line = [&](const std::string& caption) {
            auto it = std::find_if(lines.begin(), lines.end(),
                                   [&](const dialogtexts::PreferenceLine& l) { return l.caption == caption; });
            EXPECT_NE(it, lines.end()) << caption;
            return it == lines.end() ? dialogtexts::PreferenceLine{} : *it;
        };
        EXPECT_EQ(line("iTunes Store へのリンク").now, c.linksNow);
        EXPECT_EQ(line("iTunes Store へのリンク").after, "表示する（デフォルト）");
        EXPECT_EQ(line("iPhone の自動バックアップ").now, c.backupNow);
        EXPECT_EQ(line("iPhone の自動バックアップ").after, "自動バックアップする（デフォルト）");
    }
}

// Styles by the window's labels; genre names in the window's own words and as the user reads them.
TEST(PreviewTexts, StylesAndGenresInTheWindowsWords) {
    patcher::PatchPreview p;
    p.styles.push_back(
        {"LCDText", "lcdFont", patcher::StyleEntries{"Old&amp;Face", "11"}, patcher::StyleEntries{"IPAGothic", "12"}});
    p.styles.push_back({"Album List 2", "artistFont", std::nullopt, std::nullopt});
    p.genresPatchedNow = false;
    p.genresPatchedAfter = true;
    p.genres = {{"Genre.Gospel", "ゴスペル", "Christian &amp; Gospel"}, {"Genre.Rock", "Rock", "Rock"}};
    const std::vector<dialogtexts::StyleLine> styles = dialogtexts::styleLines(p);
    ASSERT_EQ(styles.size(), 2u);
    EXPECT_EQ(styles[0].label, "LCD（ミニウィンドウ）表示");
    EXPECT_EQ(styles[0].now, "Old&Face 11pt");
    EXPECT_EQ(styles[0].after, "IPAGothic 12pt");
    EXPECT_EQ(styles[1].label, "アーティスト名表示「小」");
    EXPECT_EQ(styles[1].now, "（見つかりません）");
    EXPECT_EQ(
        dialogtexts::genreLines(p),
        (std::vector<std::string>{"現在：ローカライズを行う（iTunes デフォルト）", "適用後：ローカライズを行わない",
                                  "ジャンル名「ゴスペル」 → 「Christian & Gospel」"}));
}

// The restore's question names the folder by the menu's row and counts the keys it puts back.
TEST(RestoreTexts, TheQuestionNamesTheFolderAndCountsThePreferences) {
    const platform::Question q = dialogtexts::restoreQuestion("日本語");
    EXPECT_EQ(q.message, "iTunes の言語環境「日本語」を出荷時の状態に戻しますか？");
    EXPECT_EQ(q.explanation,
              "この言語環境の TextStyles.plist と Localizable.strings をバックアップから戻し、iTunes の環境設定 9 "
              "項目を最初の適用の前の状態に戻します。バックアップがあるときは管理者パスワードの入力が必要です。");
    EXPECT_EQ(patcher::preferenceKeys().size(), 9u);
}
