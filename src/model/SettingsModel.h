// What the settings are, apart from where the window puts them: the radio pairs with their keys,
// driving buttons, defaults and texts, the text styles with their keys, labels, menus, defaults
// and the iTunes style each one feeds, the language rows with their folder names, and the names
// of the settings file and its keys. One row per setting, per style and per language; the
// window, its opening, restore-defaults, the save, the patch and the sample bundle all read these
// rows, and the fixed orders the program walks them in are lists checked against them here.
// Plain C++: the patcher includes it, and it knows no widget.
#pragma once

#include <array>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>

namespace model {

// One setting: two radio buttons in one group box, exactly one selected. The driving button is
// the one whose state the settings file stores under `key`.
struct RadioPair {
    const char* group;
    const char* caption;    // what the group box says
    const char* first;      // tab index 0, plain text
    const char* firstText;  // marks iTunes' default ("デフォルト")
    const char* second;     // tab index 1, bold text
    const char* secondText;
    const char* key;
    bool secondDrives;  // the stored true selects the second button
    bool defaultValue;

    constexpr const char* driving() const { return secondDrives ? second : first; }
    constexpr const char* partner() const { return secondDrives ? first : second; }
    // What the driving button (`drives`) or its partner says.
    constexpr const char* textOf(bool drives) const { return drives == secondDrives ? secondText : firstText; }
    // iTunes as shipped selects the first button of every pair (its label says "デフォルト"):
    // whether that is the driving one.
    constexpr bool shippedValue() const { return !secondDrives; }
};

// In the order the opening reads the keys and the save writes them.
inline constexpr auto kRadioPairs = std::to_array<RadioPair>({
    {"GroupBox2", "非 Unicode タグの記録方法(Mac版 iTunes 7.7以前で有効)", "Latin1Tag",
     "Latin-1 エンコードを行う（iTunes デフォルト）", "ShiftJisTag", "他のプレイヤーとの互換性を保つ（文字化け解消）",
     "EnableShiftJISTag", true, true},
    {"GroupBox3", "iTunes Store へのリンクをクリックした時の動作", "itsDefaultButton",
     "iTunes Store 内を検索（デフォルト）", "itsbutton", "ライブラリ内を検索", "invertStoreLinks", true, true},
    {"GroupBox4", "ジャンル名の自動ローカライズ機能", "chgGnrDefaultButton", "ローカライズを行う（iTunes デフォルト）",
     "chgGnrbutton", "ローカライズを行わない", "DisableGenreLocalize", true, true},
    {"GroupBox6", "iTunes Store へのリンク", "itsLinkOn", "表示する（デフォルト）", "itsLinkOff", "表示しない",
     "showStoreArrowLinks", false, true},
    {"GroupBox5", "ブラウズ時のジャンル表示", "genreOn", "表示する（デフォルト）", "genreOff", "表示しない",
     "showGenreWhenBrowsing", false, true},
    {"GroupBox7", "iPhone の自動バックアップ", "backupOn", "自動バックアップする（デフォルト）", "backupOff",
     "バックアップしない（手動バックアップ）", "AutomaticDeviceBackupsDisabled", true, false},
    {"GroupBox8", "読み込み中または変換中に曲を再生する", "playAtRipOff", "再生しない（デフォルト）", "playAtRipOn",
     "再生する", "playSongsWhileImporting", true, false},
    {"GroupBox9", "トラック番号付きのファイルを作成する", "addTrackNoOn", "ファイルにトラック番号を付加（デフォルト）",
     "addTrackNoOff", "トラック番号を付加しない", "createFilenamesWithTracknumber", false, true},
    {"macItunesBtnGrp", "ウィンドウ操作ボタンの並び方 (Mac版のみ)", "newButtonTypeOn", "縦並び（iTunes 10 デフォルト）",
     "newButtonTypeOff", "横並び", "full-window", false, true},
    {"pingBtnGrp", "Ping ボタン", "pingBtnOn", "表示する（iTunes 10 デフォルト）", "pingBtnOff", "表示しない",
     "hide-ping-dropdown", true, true},
});

// The first button of every pair is the one its text marks as iTunes' default, and only it.
static_assert(
    [] {
        for (const RadioPair& p : kRadioPairs) {
            if (std::string_view(p.firstText).find("デフォルト") == std::string_view::npos) return false;
            if (std::string_view(p.secondText).find("デフォルト") != std::string_view::npos) return false;
        }
        return true;
    }(),
    "only the first button of a pair says \"デフォルト\"");

// One radio button, as the pair it belongs to and which of the two it is. Made from a button's
// name only while compiling: a name that is no button of any pair does not compile.
struct RadioButton {
    std::size_t pair;
    bool drives;  // the pair's driving button, or else its partner

    constexpr RadioButton(std::size_t pairIndex, bool isDriving) : pair(pairIndex), drives(isDriving) {}
    consteval RadioButton(const char* name) : pair(0), drives(false) {
        for (const RadioPair& p : kRadioPairs) {
            if (name == std::string_view(p.driving()) || name == std::string_view(p.partner())) {
                drives = name == std::string_view(p.driving());
                return;
            }
            ++pair;
        }
        throw "no radio pair has a button of that name";
    }

    constexpr RadioButton other() const { return {pair, !drives}; }
    constexpr const RadioPair& ofPair() const { return kRadioPairs[pair]; }
    constexpr const char* name() const { return drives ? ofPair().driving() : ofPair().partner(); }
    constexpr const char* text() const { return ofPair().textOf(drives); }
    constexpr bool operator==(const RadioButton&) const = default;
};

// The language menu's rows, in menu order, with the base name of the iTunes folder for each
// ("<folder>.lproj") and the language's code as fontconfig knows it (RFC 3066), which picks
// typefaces that have the language's letters. The parentheses are ASCII ones.
struct Language {
    const char* menuText;
    const char* folder;
    const char* code;
};

inline constexpr auto kLanguages = std::to_array<Language>({
    {"日本語", "Japanese", "ja"},
    {"英語", "English", "en"},
    {"フランス語", "French", "fr"},
    {"ドイツ語", "German", "de"},
    {"スペイン語", "Spanish", "es"},
    {"イタリア語", "Italian", "it"},
    {"オランダ語", "Dutch", "nl"},
    {"デンマーク語", "da", "da"},
    {"フィンランド語", "fi", "fi"},
    {"韓国語", "ko", "ko"},
    {"ノルウェー語(ブークモール)", "no", "nb"},
    {"ポーランド語", "pl", "pl"},
    {"ポルトガル語(ポルトガル)", "pt_PT", "pt"},
    {"ロシア語", "ru", "ru"},
    {"スウェーデン語", "sv", "sv"},
    {"中国語(簡体字)", "zh_CN", "zh-cn"},
    {"中国語(繁体字)", "zh_TW", "zh-tw"},
});

// The code of the language on a menu row; empty for -1 or a row the menu does not have.
constexpr const char* languageCode(int row) {
    return row >= 0 && static_cast<std::size_t>(row) < kLanguages.size()
               ? kLanguages[static_cast<std::size_t>(row)].code
               : "";
}

// A stored size is a row of these lists, not a point size.
inline constexpr auto kSizeRows =
    std::to_array<const char*>({"7", "8", "9", "10", "11", "12", "13", "14", "16", "18", "24"});
inline constexpr auto kCoverFullSizeRows =
    std::to_array<const char*>({"9", "10", "11", "12", "13", "14", "18", "24", "27", "36", "48", "72"});

// The Mac's default typefaces. Where one is not installed the platform names a stand-in, bold
// where the default is bold.
enum class DefaultFace { Regular, Bold, Cover };
struct DefaultFaceSpec {
    const char* name;
    bool bold;
};
inline constexpr auto kDefaultFaces = std::to_array<DefaultFaceSpec>({
    {"Lucida Grande", false},
    {"Lucida Grande Bold", true},
    {"Helvetica Neue Bold", true},
});
inline constexpr const DefaultFaceSpec& defaultFace(DefaultFace face) {
    return kDefaultFaces[static_cast<std::size_t>(face)];
}

// Which list of sizes a style's size menu offers.
enum class Sizes { Common, CoverFull, None };

// A text style: its dictionary under "fontSettings", the label above its menus and what the
// label says, its menus, its defaults, and the iTunes style it feeds (a search pattern in which
// "\(" and "\)" stand for parentheses) with where iTunes shows that style, in words for the
// label's tool tip. "allFont" is the change-all menu: a name menu and no size menu, feeding no
// iTunes style of its own.
struct TextStyle {
    const char* key;
    const char* labelName;
    const char* label;
    const char* nameMenu;
    const char* sizeMenu;  // nullptr for "allFont"
    DefaultFace defaultFace;
    Sizes sizes;
    int defaultSizeRow;   // -1 for "allFont"
    const char* pattern;  // nullptr: kept in the settings only
    const char* shownIn;  // nullptr with the pattern

    constexpr bool isChangeAll() const { return sizeMenu == nullptr; }
    constexpr bool feedsITunes() const { return pattern != nullptr; }
    constexpr std::span<const char* const> sizeRows() const {
        if (sizes == Sizes::CoverFull) return kCoverFullSizeRows;
        if (sizes == Sizes::None) return {};
        return kSizeRows;
    }
};

// The order of the rows is the order of the widgets' making; the orders the program reads,
// writes and sets them in are the lists below.
inline constexpr auto kStyles = std::to_array<TextStyle>({
    {"SmallFont", "StaticText1", "リスト表示「小」の設定：", "SmallFontName", "SmallFontSize", DefaultFace::Regular,
     Sizes::Common, 4, R"(List Contents \(Small\))", "リスト表示（文字サイズ「小」）"},
    {"LargeFont", "StaticText2", "リスト表示「大」の設定：", "LargeFontName", "LargeFontSize", DefaultFace::Regular,
     Sizes::Common, 6, R"(List Contents \(Large\))", "リスト表示（文字サイズ「大」）"},
    {"SmallBoldFont", "StaticText17", "リスト表示「小（太字）」の設定：", "SmallBoldFontName", "SmallBoldFontSize",
     DefaultFace::Bold, Sizes::Common, 4, nullptr, nullptr},
    {"LargeBoldFont", "StaticText21", "リスト表示「大（太字）」の設定：", "LargeBoldFontName", "LargeBoldFontSize",
     DefaultFace::Bold, Sizes::Common, 6, nullptr, nullptr},
    {"lcdFont", "StaticText4", "LCD（ミニウィンドウ）表示の設定：", "lcdFontName", "lcdFontSize", DefaultFace::Regular,
     Sizes::Common, 4, "LCDText", "ステータス表示（ミニウィンドウ）"},
    {"lcdFontL", "StaticText11", "LCD（通常ウィンドウ）表示の設定：", "lcdFontLName", "lcdFontLSize",
     DefaultFace::Regular, Sizes::Common, 6, "LCDTextLarge", "ステータス表示（通常のウィンドウ）"},
    {"lcdFontB", "StaticText13", "LCD（太字）表示の設定：", "lcdFontBName", "lcdFontBSize", DefaultFace::Bold,
     Sizes::Common, 4, "LCDTextBold", "ステータス表示の太字"},
    {"visualFont", "StaticText5", "ビジュアライザの曲情報表示：", "visualFontName", "visualFontSize", DefaultFace::Bold,
     Sizes::Common, 5, "Track title display", "ビジュアライザの曲情報"},
    {"albumFont", "StaticText6", "アルバム名表示「小」の設定：", "albumFontName", "albumFontSize", DefaultFace::Bold,
     Sizes::Common, 4, "Album List 1", "アルバム名（文字サイズ「小」）"},
    {"albumFontL", "StaticText14", "アルバム名表示「大」の設定：", "albumFontLName", "albumFontLSize",
     DefaultFace::Bold, Sizes::Common, 6, R"(Album List 1 \(Large\))", "アルバム名（文字サイズ「大」）"},
    // The pairing does not follow the labels: the large album display is Cover Flow in full
    // screen, and the second album lists take the artist menus.
    {"coverWinFont", "StaticText7", "Cover Flow（ウィンドウ内表示）の設定：", "coverWinFontName", "coverWinFontSize",
     DefaultFace::Cover, Sizes::Common, 6, R"(Album Display \(Small\))", "Cover Flow（ウィンドウ内）"},
    {"coverFullFont", "StaticText8", "Cover Flow（フルスクリーン）の設定：", "coverFullFontName", "coverFullFontSize",
     DefaultFace::Cover, Sizes::CoverFull, 9, R"(Album Display \(Large\))", "Cover Flow（フルスクリーン）"},
    {"allFont", "StaticText12", "すべて変更：", "allFontName", nullptr, DefaultFace::Regular, Sizes::None, -1, nullptr,
     nullptr},
    {"artistFont", "StaticText16", "アーティスト名表示「小」の設定：", "artistFontName", "artistFontSize",
     DefaultFace::Regular, Sizes::Common, 4, "Album List 2", "アーティスト名（文字サイズ「小」）"},
    {"artistFontL", "StaticText15", "アーティスト名表示「大」の設定：", "artistFontLName", "artistFontLSize",
     DefaultFace::Regular, Sizes::Common, 6, R"(Album List 2 \(Large\))", "アーティスト名（文字サイズ「大」）"},
});

// Position of a style key in kStyles, or kStyles.size().
constexpr std::size_t styleIndex(std::string_view key) {
    std::size_t i = 0;
    while (i < kStyles.size() && key != kStyles[i].key) ++i;
    return i;
}

// The rows of these keys, in this order; a key that names no row does not compile.
template <std::size_t N>
consteval std::array<std::size_t, N> styleOrder(const char* const (&keys)[N]) {
    std::array<std::size_t, N> order{};
    for (std::size_t i = 0; i < N; ++i) {
        order[i] = styleIndex(keys[i]);
        if (order[i] == kStyles.size()) throw "no text style has that key";
    }
    return order;
}

// Whether `order` names every row that `wanted` holds for, each once, and no other.
template <std::size_t N, class Wanted>
constexpr bool namesEachOnce(const std::array<std::size_t, N>& order, Wanted wanted) {
    for (std::size_t s = 0; s < kStyles.size(); ++s) {
        std::size_t times = 0;
        for (const std::size_t o : order) times += o == s ? 1 : 0;
        if (times != (wanted(kStyles[s]) ? 1u : 0u)) return false;
    }
    return true;
}

// The name menus in the order they are filled and the save writes the styles.
inline constexpr auto kMenuOrder = styleOrder(
    {"SmallFont", "LargeFont", "SmallBoldFont", "LargeBoldFont", "lcdFont", "lcdFontL", "lcdFontB", "visualFont",
     "albumFont", "albumFontL", "coverWinFont", "coverFullFont", "allFont", "artistFont", "artistFontL"});
static_assert(namesEachOnce(kMenuOrder, [](const TextStyle&) { return true; }),
              "the menu order names every text style once");

// The styles as the window's labels stand, read by columns, each from top to bottom.
inline constexpr auto kReadingOrder = styleOrder({"allFont", "SmallFont", "LargeFont", "SmallBoldFont", "LargeBoldFont",
                                                  "visualFont", "albumFont", "albumFontL", "artistFont", "artistFontL",
                                                  "coverWinFont", "coverFullFont", "lcdFont", "lcdFontL", "lcdFontB"});
static_assert(namesEachOnce(kReadingOrder, [](const TextStyle&) { return true; }),
              "the reading order names every text style once");

// The style menus in the order change-all sets them and the opening reads them, after "allFont".
inline constexpr auto kChangeAllOrder =
    styleOrder({"SmallFont", "LargeFont", "SmallBoldFont", "LargeBoldFont", "lcdFont", "lcdFontL", "lcdFontB",
                "visualFont", "albumFont", "albumFontL", "coverWinFont", "coverFullFont", "artistFont", "artistFontL"});
static_assert(namesEachOnce(kChangeAllOrder, [](const TextStyle& s) { return !s.isChangeAll(); }),
              "the change-all order names every style but change-all once");

inline constexpr std::size_t kChangeAllStyle = styleIndex("allFont");
static_assert(namesEachOnce(std::array<std::size_t, 1>{kChangeAllStyle},
                            [](const TextStyle& s) { return s.isChangeAll(); }),
              "one style, \"allFont\", is the change-all menu");

static_assert(
    [] {
        for (const TextStyle& s : kStyles) {
            // A size menu has its list and a default row in it; only change-all has none.
            if (s.isChangeAll() != (s.sizes == Sizes::None)) return false;
            if (!s.isChangeAll() &&
                (s.defaultSizeRow < 0 || static_cast<std::size_t>(s.defaultSizeRow) >= s.sizeRows().size()))
                return false;
            // A style that feeds iTunes says where iTunes shows it; change-all feeds none.
            if (s.feedsITunes() != (s.shownIn != nullptr) || (s.isChangeAll() && s.feedsITunes())) return false;
        }
        return true;
    }(),
    "a size menu has its rows and a default among them; a style that feeds iTunes says where it shows");

inline constexpr const char* kSettingsFileName = "Velarion.plist";
inline constexpr const char* kFontSettingsKey = "fontSettings";
inline constexpr const char* kLanguageKey = "langageIndex";  // spelled so in every file
inline constexpr const char* kNameKey = "name";
inline constexpr const char* kSizeKey = "size";

// The state of the window's controls at one moment, as the save and the patch take it.
struct StyleChoice {
    int nameRow = -1;  // -1: no row selected
    std::string nameText;
    int sizeRow = -1;  // -1 for "allFont", or no row selected
    std::string sizeText;

    bool operator==(const StyleChoice&) const = default;
};

struct Choices {
    std::array<bool, kRadioPairs.size()> driving{};  // each pair's driving button, selected or not
    int languageRow = -1;
    std::string languageText;
    std::array<StyleChoice, kStyles.size()> styles;  // in kStyles order

    // Whether that radio button is the selected one of its pair.
    bool selected(RadioButton button) const { return driving[button.pair] == button.drives; }
    const StyleChoice& style(std::string_view key) const { return styles.at(styleIndex(key)); }

    bool operator==(const Choices&) const = default;
};

}  // namespace model
