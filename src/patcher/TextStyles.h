// Rewriting the font and size of iTunes text styles in "TextStyles.plist". The file is edited
// as text with regular expressions, never parsed, so everything not rewritten stays byte for
// byte as iTunes wrote it.
#pragma once

#include "model/Bundle.h"
#include "model/SettingsModel.h"
#include "platform/AtomicFile.h"
#include "platform/Outcome.h"

#include <sys/types.h>

#include <array>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace patcher {

// A style that is not in the text, or a font index that names no typeface.
class PatchError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// An iTunes style (its name as a pattern), the settings style whose menus feed it, and where
// iTunes shows it, in words for the window's tool tips.
struct StyleRow {
    const char* pattern;
    const char* styleKey;
    const char* shownIn;
};

// In the order the step applies them. The pairing does not follow the window: the large album
// display is Cover Flow in full screen, and the second album lists take the artist menus.
inline constexpr std::array<StyleRow, 12> kStyleRows{{
    {R"(List Contents \(Small\))", "SmallFont", "リスト表示（文字サイズ「小」）"},
    {R"(List Contents \(Large\))", "LargeFont", "リスト表示（文字サイズ「大」）"},
    {"LCDText", "lcdFont", "ステータス表示（ミニウィンドウ）"},
    {"LCDTextLarge", "lcdFontL", "ステータス表示（通常のウィンドウ）"},
    {"LCDTextBold", "lcdFontB", "ステータス表示の太字"},
    {"Track title display", "visualFont", "ビジュアライザの曲情報"},
    {R"(Album Display \(Large\))", "coverFullFont", "Cover Flow（フルスクリーン）"},
    {R"(Album Display \(Small\))", "coverWinFont", "Cover Flow（ウィンドウ内）"},
    {"Album List 1", "albumFont", "アルバム名（文字サイズ「小」）"},
    {"Album List 2", "artistFont", "アーティスト名（文字サイズ「小」）"},
    {R"(Album List 1 \(Large\))", "albumFontL", "アルバム名（文字サイズ「大」）"},
    {R"(Album List 2 \(Large\))", "artistFontL", "アーティスト名（文字サイズ「大」）"},
}};

// `text` with the "font", "size", "xp-font" and "xp-size" entries of the first style named by
// `stylePattern` set to innerFontName[fontIndex] and `size`. The name is escaped for XML ("&",
// "<", ">"), so any typeface leaves a well-formed file; the size is written as it stands.
// Throws PatchError when no style matches or fontIndex is outside innerFontName (-1 included),
// and RegexError when stylePattern is no valid pattern.
std::string replaceFont(std::string_view text, std::string_view stylePattern, int fontIndex, std::string_view size,
                        const std::vector<std::string>& innerFontName);

// The style's name as iTunes shows it: its pattern without the escapes.
std::string styleName(const StyleRow& row);

// The "font" and "size" values of the first style named by `stylePattern`, as the text holds
// them; nothing for a style that is not there, and an empty value for an entry that is not.
struct StyleEntries {
    std::string font;
    std::string size;
};
std::optional<StyleEntries> styleEntries(std::string_view text, std::string_view stylePattern);

// The whole text after the twelve rows are rewritten, as the step writes it; the failure names
// the style that is not in the text (StyleNotFound) or has no typeface chosen (NoSelection).
platform::Outcome<std::string> textStylesAfter(std::string_view text, const model::Choices& choices,
                                               const std::vector<std::string>& innerFontName);

// What the text-style step writes, worked out without writing: the file as it is (for the backup
// made once, with its permission bits) and as it will be.
struct StylesPlan {
    std::string original;
    mode_t mode = 0644;
    std::string after;
};
platform::Outcome<StylesPlan> planTextStyles(const platform::Folder& languageFolder, const model::Choices& choices,
                                             const std::vector<std::string>& innerFontName);
// The backup made once, then the file replaced atomically; on failure the file is as it was.
platform::Outcome<> writeTextStyles(const platform::Folder& languageFolder, const StylesPlan& plan);

// The text-style step on "TextStyles.plist" in `languageFolder`: all twelve rows rewritten in
// memory, the one-time backup, then the file replaced atomically. On failure the file is as it
// was.
platform::Outcome<> rewriteTextStyles(const std::filesystem::path& languageFolder, const model::Choices& choices,
                                      const std::vector<std::string>& innerFontName);

}  // namespace patcher
