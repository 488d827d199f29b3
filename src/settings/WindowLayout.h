// Where the settings window's controls sit and what they say: every control with its place, text
// and tab index. What the controls mean (keys, defaults, rows) is the settings model's.
#pragma once

#include "model/SettingsModel.h"

#include <array>
#include <cstddef>
#include <string_view>

namespace layout {

// Window coordinates of the content area (below the menu bar), in logical pixels.
struct Geometry {
    int left;
    int top;
    int width;
    int height;
};

inline constexpr int kWindowWidth = 972;
inline constexpr int kWindowHeight = 657;
inline constexpr int kTextPixels = 12;
inline constexpr int kBottomButtonPixels = 13;  // ApplyButton and CancelButton
inline constexpr const char* kFontFamily = "MS UI Gothic";
inline constexpr const char* kWindowTitle = "Velarion 11";

enum class Kind { Label, GroupBox, Separator, PopupMenu, PushButton };

// A control whose parent is the window itself.
struct TopControl {
    const char* name;
    Kind kind;
    const char* text;
    Geometry at;
    int tabIndex;
    bool bold;
    bool visible;
    int pixelSize;
};

inline constexpr std::array<TopControl, 18> kTopControls{{
    {"StaticText9", Kind::Label, "共通設定", {11, 9, 100, 20}, 0, true, true, kTextPixels},
    {"GroupBox6", Kind::GroupBox, "iTunes Store へのリンク", {20, 30, 303, 63}, 1, true, true, kTextPixels},
    {"GroupBox5", Kind::GroupBox, "ブラウズ時のジャンル表示", {335, 30, 303, 63}, 2, true, true, kTextPixels},
    {"GroupBox7", Kind::GroupBox, "iPhone の自動バックアップ", {20, 99, 303, 63}, 3, true, true, kTextPixels},
    {"GroupBox3",
     Kind::GroupBox,
     "iTunes Store へのリンクをクリックした時の動作",
     {335, 99, 303, 63},
     4,
     true,
     true,
     kTextPixels},
    {"GroupBox8",
     Kind::GroupBox,
     "読み込み中または変換中に曲を再生する",
     {20, 169, 303, 63},
     5,
     true,
     true,
     kTextPixels},
    {"GroupBox9",
     Kind::GroupBox,
     "トラック番号付きのファイルを作成する",
     {335, 169, 303, 63},
     6,
     true,
     true,
     kTextPixels},
    {"macItunesBtnGrp",
     Kind::GroupBox,
     "ウィンドウ操作ボタンの並び方 (Mac版のみ)",
     {649, 30, 303, 63},
     7,
     true,
     true,
     kTextPixels},
    {"pingBtnGrp", Kind::GroupBox, "Ping ボタン", {650, 99, 303, 63}, 16, true, true, kTextPixels},
    {"Separator1", Kind::Separator, "", {11, 244, 950, 1}, 15, false, true, kTextPixels},
    {"StaticText10", Kind::Label, "言語環境ごとの設定", {12, 256, 137, 20}, 7, true, true, kTextPixels},
    {"StaticText3", Kind::Label, "パッチを当てる言語環境：", {176, 256, 148, 20}, 8, false, true, kTextPixels},
    {"LanguageMenu", Kind::PopupMenu, "", {336, 256, 184, 22}, 9, false, true, kTextPixels},
    {"GroupBox4", Kind::GroupBox, "ジャンル名の自動ローカライズ機能", {21, 281, 358, 63}, 10, true, true, kTextPixels},
    {"fontGroupBox", Kind::GroupBox, "表示フォントの変更", {21, 350, 932, 255}, 12, true, true, kTextPixels},
    {"ApplyButton", Kind::PushButton, "適用", {845, 617, 108, 20}, 13, false, true, kBottomButtonPixels},
    {"CancelButton", Kind::PushButton, "閉じる", {725, 617, 108, 20}, 14, false, true, kBottomButtonPixels},
    // Lies below the window's bottom edge and stays hidden; it is still loaded and saved.
    {"GroupBox2",
     Kind::GroupBox,
     "非 Unicode タグの記録方法(Mac版 iTunes 7.7以前で有効)",
     {176, 768, 358, 71},
     1,
     true,
     false,
     kTextPixels},
}};

struct RadioButtonSpec {
    const char* name;
    const char* text;
    Geometry at;  // window coordinates
};

// Every radio button, looked up by name; which pair each belongs to is the settings model's.
inline constexpr std::array<RadioButtonSpec, 20> kRadioButtons{{
    {"Latin1Tag", "Latin-1 エンコードを行う（iTunes デフォルト）", {186, 790, 339, 20}},
    {"ShiftJisTag", "他のプレイヤーとの互換性を保つ（文字化け解消）", {186, 811, 339, 20}},
    {"itsDefaultButton", "iTunes Store 内を検索（デフォルト）", {345, 118, 284, 20}},
    {"itsbutton", "ライブラリ内を検索", {345, 137, 284, 20}},
    {"chgGnrDefaultButton", "ローカライズを行う（iTunes デフォルト）", {31, 299, 293, 20}},
    {"chgGnrbutton", "ローカライズを行わない", {31, 318, 339, 20}},
    {"itsLinkOn", "表示する（デフォルト）", {30, 49, 284, 20}},
    {"itsLinkOff", "表示しない", {30, 68, 284, 20}},
    {"genreOn", "表示する（デフォルト）", {345, 49, 284, 20}},
    {"genreOff", "表示しない", {345, 68, 284, 20}},
    {"backupOn", "自動バックアップする（デフォルト）", {30, 118, 284, 20}},
    {"backupOff", "バックアップしない（手動バックアップ）", {30, 137, 284, 20}},
    {"playAtRipOff", "再生しない（デフォルト）", {30, 187, 284, 20}},
    {"playAtRipOn", "再生する", {30, 206, 284, 20}},
    {"addTrackNoOn", "ファイルにトラック番号を付加（デフォルト）", {345, 187, 284, 20}},
    {"addTrackNoOff", "トラック番号を付加しない", {345, 206, 284, 20}},
    {"newButtonTypeOn", "縦並び（iTunes 10 デフォルト）", {659, 49, 284, 20}},
    {"newButtonTypeOff", "横並び", {659, 68, 284, 20}},
    {"pingBtnOn", "表示する（iTunes 10 デフォルト）", {660, 118, 284, 20}},
    {"pingBtnOff", "表示しない", {660, 137, 284, 20}},
}};

constexpr const RadioButtonSpec& radioButton(std::string_view name) {
    std::size_t i = 0;
    while (i + 1 < kRadioButtons.size() && name != kRadioButtons[i].name) ++i;
    return kRadioButtons[i];
}

// The first button of every pair is the one its label marks as iTunes' default, and only it.
static_assert([] {
    for (const model::RadioPair& p : model::kRadioPairs) {
        if (std::string_view(radioButton(p.first).text).find("デフォルト") == std::string_view::npos) return false;
        if (std::string_view(radioButton(p.second).text).find("デフォルト") != std::string_view::npos) return false;
    }
    return true;
}());

// Every button of every pair has its place and text.
static_assert([] {
    for (const model::RadioPair& p : model::kRadioPairs) {
        if (std::string_view(radioButton(p.first).name) != p.first) return false;
        if (std::string_view(radioButton(p.second).name) != p.second) return false;
    }
    return true;
}());

// Where a text style's label and menus sit inside fontGroupBox (window coordinates), in the
// order of the settings model's styles.
struct StyleControls {
    const char* key;
    const char* labelName;
    const char* labelText;
    Geometry label;
    Geometry size;  // empty for "allFont"
    Geometry name;
    int labelTab;
    int sizeTab;
    int nameTab;
};

namespace detail {
constexpr int kMenuHeight = 18;
constexpr int kSizeWidth = 65;
constexpr int kNameWidth = 217;
constexpr int kNameOffset = 76;
// A label 19 points above a size menu, with the name menu 76 points right of the size menu.
constexpr StyleControls style(const char* key, const char* labelName, const char* labelText, int left, int labelTop,
                              int labelWidth, int menuTop, int labelTab, int sizeTab, int nameTab) {
    return StyleControls{key,
                         labelName,
                         labelText,
                         {left, labelTop, labelWidth, kMenuHeight},
                         {left, menuTop, kSizeWidth, kMenuHeight},
                         {left + kNameOffset, menuTop, kNameWidth, kMenuHeight},
                         labelTab,
                         sizeTab,
                         nameTab};
}
}  // namespace detail

inline constexpr std::array<StyleControls, 15> kStyleControls{{
    detail::style("SmallFont", "StaticText1", "リスト表示「小」の設定：", 31, 394, 162, 413, 2, 3, 4),
    detail::style("LargeFont", "StaticText2", "リスト表示「大」の設定：", 31, 435, 170, 454, 5, 6, 7),
    detail::style("SmallBoldFont", "StaticText17", "リスト表示「小（太字）」の設定：", 31, 477, 210, 496, 44, 43, 42),
    detail::style("LargeBoldFont", "StaticText21", "リスト表示「大（太字）」の設定：", 31, 518, 229, 537, 41, 40, 39),
    detail::style("lcdFont", "StaticText4", "LCD（ミニウィンドウ）表示の設定：", 643, 475, 217, 494, 8, 9, 10),
    detail::style("lcdFontL", "StaticText11", "LCD（通常ウィンドウ）表示の設定：", 643, 516, 217, 535, 11, 12, 13),
    detail::style("lcdFontB", "StaticText13", "LCD（太字）表示の設定：", 643, 557, 217, 576, 14, 15, 16),
    detail::style("visualFont", "StaticText5", "ビジュアライザの曲情報表示：", 31, 559, 170, 578, 23, 24, 25),
    detail::style("albumFont", "StaticText6", "アルバム名表示「小」の設定：", 337, 394, 210, 413, 17, 18, 19),
    detail::style("albumFontL", "StaticText14", "アルバム名表示「大」の設定：", 337, 435, 210, 454, 20, 21, 22),
    detail::style("coverWinFont", "StaticText7", "Cover Flow（ウィンドウ内表示）の設定：", 643, 394, 273, 413, 26, 27,
                  28),
    detail::style("coverFullFont", "StaticText8", "Cover Flow（フルスクリーン）の設定：", 643, 435, 273, 454, 29, 30,
                  31),
    // The change-all menu: a label and a name menu on one line, no size menu.
    {"allFont", "StaticText12", "すべて変更：", {31, 370, 74, 18}, {0, 0, 0, 0}, {107, 370, 217, 18}, 0, -1, 1},
    detail::style("artistFont", "StaticText16", "アーティスト名表示「小」の設定：", 337, 475, 210, 494, 38, 37, 36),
    detail::style("artistFontL", "StaticText15", "アーティスト名表示「大」の設定：", 337, 516, 210, 535, 35, 34, 33),
}};

static_assert([] {
    for (std::size_t i = 0; i < kStyleControls.size(); ++i) {
        if (std::string_view(kStyleControls[i].key) != model::kStyles[i].key) return false;
    }
    return true;
}());

// The restore-defaults button inside fontGroupBox.
inline constexpr const char* kRestoreButtonName = "PushButton1";
inline constexpr const char* kRestoreButtonText = "デフォルトに戻す";
inline constexpr Geometry kRestoreButtonAt{807, 373, 129, 18};
inline constexpr int kRestoreButtonTab = 32;

inline constexpr const char* kFontGroup = "fontGroupBox";

}  // namespace layout
