// What the settings are, apart from how the window shows them: the radio pairs with their keys,
// driving buttons and defaults, the text styles with their keys, menus, default names and rows,
// the language rows with their folder names, and the names of the settings file and its keys.
// The window, its opening, restore-defaults, the save and the patch all read these tables.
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
    const char* first;   // tab index 0, plain text
    const char* second;  // tab index 1, bold text
    const char* key;
    bool secondDrives;  // the stored true selects the second button
    bool defaultValue;

    constexpr const char* driving() const { return secondDrives ? second : first; }
    constexpr const char* partner() const { return secondDrives ? first : second; }
    // iTunes as shipped selects the first button of every pair (its label says "デフォルト"):
    // whether that is the driving one.
    constexpr bool shippedValue() const { return !secondDrives; }
};

// In the order the opening reads the keys and the save writes them.
inline constexpr std::array<RadioPair, 10> kRadioPairs{{
    {"GroupBox2", "Latin1Tag", "ShiftJisTag", "EnableShiftJISTag", true, true},
    {"GroupBox3", "itsDefaultButton", "itsbutton", "invertStoreLinks", true, true},
    {"GroupBox4", "chgGnrDefaultButton", "chgGnrbutton", "DisableGenreLocalize", true, true},
    {"GroupBox6", "itsLinkOn", "itsLinkOff", "showStoreArrowLinks", false, true},
    {"GroupBox5", "genreOn", "genreOff", "showGenreWhenBrowsing", false, true},
    {"GroupBox7", "backupOn", "backupOff", "AutomaticDeviceBackupsDisabled", true, false},
    {"GroupBox8", "playAtRipOff", "playAtRipOn", "playSongsWhileImporting", true, false},
    {"GroupBox9", "addTrackNoOn", "addTrackNoOff", "createFilenamesWithTracknumber", false, true},
    {"macItunesBtnGrp", "newButtonTypeOn", "newButtonTypeOff", "full-window", false, true},
    {"pingBtnGrp", "pingBtnOn", "pingBtnOff", "hide-ping-dropdown", true, true},
}};

// The language menu's rows, in menu order, with the base name of the iTunes folder for each
// ("<folder>.lproj") and the language's code as fontconfig knows it (RFC 3066), which picks
// typefaces that have the language's letters. The parentheses are ASCII ones.
struct Language {
    const char* menuText;
    const char* folder;
    const char* code;
};

inline constexpr std::array<Language, 17> kLanguages{{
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
}};

// The code of the language on a menu row; empty for -1 or a row the menu does not have.
constexpr const char* languageCode(int row) {
    return row >= 0 && static_cast<std::size_t>(row) < kLanguages.size()
               ? kLanguages[static_cast<std::size_t>(row)].code
               : "";
}

// A stored size is a row of these lists, not a point size.
inline constexpr std::array<const char*, 11> kSizeRows{"7", "8", "9", "10", "11", "12", "13", "14", "16", "18", "24"};
inline constexpr std::array<const char*, 12> kCoverFullSizeRows{"9",  "10", "11", "12", "13", "14",
                                                                "18", "24", "27", "36", "48", "72"};

// The Mac's default typefaces. Where one is not installed the platform names a stand-in, bold
// where the default is bold.
enum class DefaultFace { Regular, Bold, Cover };
struct DefaultFaceSpec {
    const char* name;
    bool bold;
};
inline constexpr std::array<DefaultFaceSpec, 3> kDefaultFaces{{
    {"Lucida Grande", false},
    {"Lucida Grande Bold", true},
    {"Helvetica Neue Bold", true},
}};
inline constexpr const DefaultFaceSpec& defaultFace(DefaultFace face) {
    return kDefaultFaces[static_cast<std::size_t>(face)];
}

// A text style: its dictionary under "fontSettings", its menus and its defaults. "allFont" is
// the change-all menu: a name menu and no size menu, feeding no iTunes style of its own.
struct TextStyle {
    const char* key;
    const char* nameMenu;
    const char* sizeMenu;  // nullptr for "allFont"
    DefaultFace defaultFace;
    int defaultSizeRow;  // -1 for "allFont"
    bool coverFullSizes;

    constexpr bool isChangeAll() const { return sizeMenu == nullptr; }
    constexpr std::span<const char* const> sizeRows() const {
        if (coverFullSizes) return kCoverFullSizeRows;
        return kSizeRows;
    }
};

// In the order the save writes them; without "allFont", the order in which the opening reads
// them and change-all sets them.
inline constexpr std::array<TextStyle, 15> kStyles{{
    {"SmallFont", "SmallFontName", "SmallFontSize", DefaultFace::Regular, 4, false},
    {"LargeFont", "LargeFontName", "LargeFontSize", DefaultFace::Regular, 6, false},
    {"SmallBoldFont", "SmallBoldFontName", "SmallBoldFontSize", DefaultFace::Bold, 4, false},
    {"LargeBoldFont", "LargeBoldFontName", "LargeBoldFontSize", DefaultFace::Bold, 6, false},
    {"lcdFont", "lcdFontName", "lcdFontSize", DefaultFace::Regular, 4, false},
    {"lcdFontL", "lcdFontLName", "lcdFontLSize", DefaultFace::Regular, 6, false},
    {"lcdFontB", "lcdFontBName", "lcdFontBSize", DefaultFace::Bold, 4, false},
    {"visualFont", "visualFontName", "visualFontSize", DefaultFace::Bold, 5, false},
    {"albumFont", "albumFontName", "albumFontSize", DefaultFace::Bold, 4, false},
    {"albumFontL", "albumFontLName", "albumFontLSize", DefaultFace::Bold, 6, false},
    {"coverWinFont", "coverWinFontName", "coverWinFontSize", DefaultFace::Cover, 6, false},
    {"coverFullFont", "coverFullFontName", "coverFullFontSize", DefaultFace::Cover, 9, true},
    {"allFont", "allFontName", nullptr, DefaultFace::Regular, -1, false},
    {"artistFont", "artistFontName", "artistFontSize", DefaultFace::Regular, 4, false},
    {"artistFontL", "artistFontLName", "artistFontLSize", DefaultFace::Regular, 6, false},
}};

inline constexpr std::size_t kChangeAllStyle = 12;
static_assert(kStyles[kChangeAllStyle].isChangeAll());

// Position of a style key in kStyles, or kStyles.size().
constexpr std::size_t styleIndex(std::string_view key) {
    std::size_t i = 0;
    while (i < kStyles.size() && key != kStyles[i].key) ++i;
    return i;
}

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

    // Whether the radio button of that name is the selected one of its pair; false for a name
    // that is no radio button.
    bool selected(std::string_view button) const {
        for (std::size_t i = 0; i < kRadioPairs.size(); ++i) {
            if (button == kRadioPairs[i].driving()) return driving[i];
            if (button == kRadioPairs[i].partner()) return !driving[i];
        }
        return false;
    }
    const StyleChoice& style(std::string_view key) const { return styles.at(styleIndex(key)); }

    bool operator==(const Choices&) const = default;
};

}  // namespace model
