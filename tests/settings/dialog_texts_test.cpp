// What the failure dialogs tell the user: every kind of failure explained with its item, the
// system's reason and the part of the work it stopped.
#include "settings/DialogTexts.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

namespace {

using platform::FailureKind;

// Each case pairs one failure with the fragments its explanation must contain; only containment is
// checked, so the order and the wording around the fragments may change.
struct Case {
    platform::Failure failure;
    // Substrings searched for in the explanation: the step's label where one is given, the item,
    // the system's reason, and a key phrase of the failure kind.
    std::vector<std::string> says;
};

TEST(FailureExplanation, NamesWhatHappenedWhereAndWhy) {
    // The styles and strings paths sit in the same Japanese.lproj folder, so the step label
    // ("文字スタイル：" or "ジャンル名：") is what tells the two failures apart.
    const std::string styles = "/b/iTunes.app/Contents/Resources/Japanese.lproj/TextStyles.plist";
    const std::string strings = "/b/iTunes.app/Contents/Resources/Japanese.lproj/Localizable.strings";
    // Failures are built two ways. systemFailure takes an errno and the text must carry the
    // system's message for it, so ENOSPC must yield "No space left on device". failure takes the
    // reason as given text, or none. The four failures with no item (Cancelled, NotAuthorized,
    // NoAgent, TimedOut) must each say that nothing was changed.
    const std::vector<Case> cases{
        {platform::systemFailure(FailureKind::WriteFailed, styles, ENOSPC),
         {"文字スタイル：", styles, "書き込めません", "No space left on device"}},
        {platform::failure(FailureKind::NotAPropertyList, strings), {"ジャンル名：", strings, "プロパティリスト"}},
        {platform::failure(FailureKind::TooLarge, styles), {styles, "大きすぎる"}},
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
        // The explanation is built from the failure alone; no window or other state is involved.
        const std::string text = dialogtexts::failureExplanation(c.failure);
        // Uses EXPECT rather than ASSERT, so every missing fragment of every case is reported in
        // one run, each with the full text beside the fragment.
        for (const std::string& part : c.says) EXPECT_NE(text.find(part), std::string::npos) << text << " / " << part;
    }
}

TEST(FailureExplanation, TheApplyDialogKeepsItsMessageAndIcon) {
    // Cancelled stands for any failure. The headline, icon and button are compared exactly, but
    // the explanation is only searched, because it carries the failure's own text.
    const platform::Alert alert = dialogtexts::patchFailed(platform::failure(FailureKind::Cancelled));
    EXPECT_EQ(alert.icon, platform::AlertIcon::Stop);
    EXPECT_EQ(alert.message, "iTunes 言語リソースのパッチあてに失敗しました。");
    EXPECT_EQ(alert.button, "OK");
    // The Cancelled failure is explained in the administrator-password wording.
    EXPECT_NE(alert.explanation.find("パッチをあてるには管理者パスワードの入力が必要です。"), std::string::npos);
}

}  // namespace

// A step that would fail stops the whole apply before anything is written: the preview says so,
// for the first such step only, and names the style by itself after the step's label.
TEST(PreviewAlert, AStepThatWouldFailMeansNothingIsWritten) {
    // Both steps fail here, so the alert must speak of the first failing step, the styles step,
    // and leave the genre step out.
    patcher::PatchPreview stylesFail;
    // The item is the style's name alone, so the alert must add the 「」 around it itself.
    stylesFail.stylesStep = platform::failure(FailureKind::NoSelection, "LCDText");
    stylesFail.genresStep = platform::failure(FailureKind::NotFound, "/r/genre.txt");
    // Only the genre step fails, so the alert is checked again for a first failing step that is
    // not the first step.
    patcher::PatchPreview genresFail;
    genresFail.genresStep = platform::failure(FailureKind::NotFound, "/r/genre.txt");
    // Both previews must give the same kind of alert: a caution, not a stop.
    for (const patcher::PatchPreview* preview : {&stylesFail, &genresFail}) {
        const platform::Alert alert = dialogtexts::previewAlert(*preview);
        EXPECT_EQ(alert.icon, platform::AlertIcon::Caution);
        // The alert must say that applying writes nothing at all.
        EXPECT_NE(alert.explanation.find("適用しても何も書き換えられません"), std::string::npos) << alert.explanation;
        // "途中" must be absent: the alert may not suggest that the apply stops partway.
        EXPECT_EQ(alert.explanation.find("途中"), std::string::npos) << alert.explanation;
    }
    const std::string styles = dialogtexts::previewAlert(stylesFail).explanation;
    // The step's label comes first, then the style named on its own in 「」, with no file path.
    EXPECT_NE(styles.find("文字スタイル：スタイル「LCDText」"), std::string::npos) << styles;
    // The genre step's path must not appear, because only the first failing step is reported.
    EXPECT_EQ(styles.find("genre.txt"), std::string::npos) << styles;
    // With only the genre step failing, that step's label appears.
    EXPECT_NE(dialogtexts::previewAlert(genresFail).explanation.find("ジャンル名："), std::string::npos);
}
