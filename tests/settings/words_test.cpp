// Our own texts use the words the window already shows, one per idea: 言語環境 for what the
// language menu chooses, 表示フォント for the styles, ウィンドウ and パッチあて as the window writes
// them, full-width brackets, and no file or key name a user does not know where the window has a
// name for it. The window's own texts (its controls, its language rows and the fixed texts of its
// dialogs) keep their words and are taken out before the check; so are the items a text names
// (a path in 「」), which are the user's and not our words.
#include "DialogCatalogue.h"

#include "core/PreviewTexts.h"
#include "core/StyleTexts.h"
#include "model/ControlTexts.h"
#include "model/SettingsModel.h"
#include "patcher/PreferenceCommands.h"
#include "settings/WindowTexts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Texts the window had before any of ours: they stay as they are, whatever their words.
std::vector<std::string> windowsOwnTexts() {
    std::vector<std::string> texts{
        "iTunes のパッチあてが終了しました。",
        "iTunes 言語リソースのパッチあてに失敗しました。",
        "パッチをあてるには管理者パスワードの入力が必要です。",
        "iTunes あるいは 言語リソースが見つかりません。",
        "不明なエラーです。",
        "iTunes が実行中の場合は終了させてから作業してください。",
    };
    for (const model::Language& l : model::kLanguages) texts.emplace_back(l.menuText);
    for (const model::RadioPair& p : model::kRadioPairs) {
        texts.emplace_back(p.caption);
        texts.emplace_back(p.firstText);
        texts.emplace_back(p.secondText);
    }
    for (const model::TextStyle& s : model::kStyles) texts.emplace_back(s.label);
    for (const model::ControlText& c : model::kControlTexts) texts.emplace_back(c.text);
    // Longest first, so a text is taken out whole before any shorter one inside it.
    std::sort(texts.begin(), texts.end(),
              [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
    return texts;
}

// `text` without the window's own texts and without the items it names.
std::string ourWords(std::string text) {
    for (const std::string& own : windowsOwnTexts()) {
        for (std::size_t at = text.find(own); at != std::string::npos; at = text.find(own, at))
            text.replace(at, own.size(), "◇");
    }
    // A path in 「」 is an item named, not our words.
    for (std::size_t open = text.find("「/"); open != std::string::npos; open = text.find("「/", open + 1)) {
        const std::size_t close = text.find("」", open);
        if (close == std::string::npos) break;
        text.replace(open, close - open, "「◇");
    }
    return text;
}

struct Rule {
    const char* word;
    const char* instead;
};

// Words replaced, each by the one the window uses.
constexpr Rule kReplaced[] = {
    {"言語フォルダ", "言語環境"},
    {"言語リソース", "言語環境"},
    {"文字スタイル", "表示フォント"},
    {"ウインドウ", "ウィンドウ"},
    {"ウィンドー", "ウィンドウ"},
    {"パッチ当て", "パッチあて"},
    {"パッチを当て", "パッチあて"},
    {"LCDText", "the style's label"},
    {"Album List", "the style's label"},
    {"List Contents", "the style's label"},
    {"Track title display", "the style's label"},
    {"hide-ping-dropdown", "the pair's caption"},
    {"show-store-", "the pair's caption"},
    {" = ", "the pair's caption"},
    {"(", "（"},
    {")", "）"},
};

// A file may be named only where what it is has been said: inside full-width brackets.
constexpr const char* kFiles[] = {"TextStyles.plist", "Localizable.strings", "com.apple.iTunes.plist"};

std::vector<std::string> check(const std::string& text) {
    std::vector<std::string> faults;
    const std::string ours = ourWords(text);
    for (const Rule& r : kReplaced)
        if (ours.find(r.word) != std::string::npos)
            faults.push_back(std::string("\"") + r.word + "\" where the window says " + r.instead);
    for (const char* file : kFiles) {
        for (std::size_t at = ours.find(file); at != std::string::npos; at = ours.find(file, at + 1)) {
            const std::string before = ours.substr(0, at);
            const std::size_t open = before.rfind("（");
            const std::size_t close = before.rfind("）");
            if (open == std::string::npos || (close != std::string::npos && close > open))
                faults.push_back(std::string(file) + " named without saying what it is");
        }
    }
    return faults;
}

// Every text of ours, with what it is.
std::vector<std::pair<std::string, std::string>> ourTexts() {
    std::vector<std::pair<std::string, std::string>> all;
    for (const testutil::CataloguedDialog& d : testutil::everyDialog())
        for (const std::string& text : testutil::textsOf(d.dialog)) all.emplace_back(d.name, text);

    // The preview: every kind of row.
    patcher::PatchPreview p;
    p.folder = "/home/u/Applications/iTunes.app/Contents/Resources/Japanese.lproj";
    p.stylesStep = platform::failure(platform::FailureKind::StyleNotFound, "LCDText");
    p.genresStep = platform::failure(platform::FailureKind::NotAPropertyList, p.folder / "Localizable.strings");
    for (const patcher::PreferenceRow& row : patcher::kPreferenceRows)
        p.preferences.push_back({row.key, platform::PreferenceReading{true, 7}, row.whenSelected});
    p.styles.push_back({"LCDText", "lcdFont", patcher::StyleEntries{"Gone", ""}, std::nullopt});
    p.styles.push_back({"Album List 1", "albumFont", std::nullopt, patcher::StyleEntries{"", "11"}});
    p.genres = {{"Genre.Rock", std::nullopt, "Rock"}};
    model::Choices choices;
    all.emplace_back("preview title", dialogtexts::kPreviewTitle);
    for (const char* heading : {dialogtexts::kPreviewPreferencesHeading, dialogtexts::kPreviewStylesHeading,
                                dialogtexts::kPreviewGenresHeading, dialogtexts::kUnchanged})
        all.emplace_back("preview heading", heading);
    all.emplace_back("preview explanation", dialogtexts::previewExplanation(p));
    for (const std::string& line : dialogtexts::previewPlace(p, "日本語")) all.emplace_back("preview place", line);
    for (const dialogtexts::PreferenceLine& line : dialogtexts::preferenceLines(p, choices))
        all.emplace_back("preview preference", line.now);
    const std::vector<std::string> none;
    for (const dialogtexts::StyleLine& line : dialogtexts::styleLines(p, {none, none})) {
        all.emplace_back("preview style", line.now);
        all.emplace_back("preview style", line.after);
    }
    for (const std::string& line : dialogtexts::genreLines(p)) all.emplace_back("preview genres", line);

    // The window's own additions: tool tips, what a screen reader hears, why a row is off.
    for (const model::TextStyle& s : model::kStyles) {
        all.emplace_back(std::string("tool tip of ") + s.key, dialogtexts::styleToolTip(s.key));
        all.emplace_back(std::string("size menu of ") + s.key, dialogtexts::sizeMenuName(s.label));
        all.emplace_back(std::string("name menu of ") + s.key, dialogtexts::nameMenuName(s.label));
    }
    all.emplace_back("language row off", dialogtexts::languageNotInBundle("Spanish.lproj"));
    return all;
}

TEST(Words, OurTextsSpeakTheWindowsWords) {
    const std::vector<std::pair<std::string, std::string>> all = ourTexts();
    ASSERT_GT(all.size(), 100u);
    for (const auto& [what, text] : all)
        for (const std::string& fault : check(text)) ADD_FAILURE() << what << ": " << fault << "\n  " << text;
}

// The check itself: it finds each replaced word in a text of ours, lets the window's own texts and
// the items named keep theirs, and lets a file be named where it is said what it is.
TEST(Words, TheCheckFindsWhatItLooksFor) {
    EXPECT_FALSE(check("書き込んだ言語フォルダ：").empty());
    EXPECT_FALSE(check("文字スタイル（TextStyles.plist）").empty());
    EXPECT_FALSE(check("スタイル「LCDText」が TextStyles.plist にありません。").size() < 2);
    EXPECT_FALSE(check("どちらのボタンにも当たらない値（hide-ping-dropdown = 7）").empty());
    EXPECT_FALSE(check("値(7)").empty());
    EXPECT_TRUE(check("iTunes 言語リソースのパッチあてに失敗しました。").empty());
    EXPECT_TRUE(check("iTunes の言語環境「ノルウェー語(ブークモール)」").empty());
    EXPECT_TRUE(
        check("「/home/u/iTunes.app/Contents/Resources/Japanese.lproj/TextStyles.plist」に書き込めません").empty());
    EXPECT_TRUE(check("iTunes の表示フォントのファイル（TextStyles.plist）にありません。").empty());
}

}  // namespace
