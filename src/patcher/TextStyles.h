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
#include <cstddef>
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

// An iTunes style the step rewrites: its name as a pattern, and the text style (a row of
// model::kStyles) whose menus feed it.
struct StyleRow {
    const char* pattern;
    const char* styleKey;
    std::size_t style;
};

// The styles in the order the step applies them.
inline constexpr auto kPatchOrder =
    model::styleOrder({"SmallFont", "LargeFont", "lcdFont", "lcdFontL", "lcdFontB", "visualFont", "coverFullFont",
                       "coverWinFont", "albumFont", "artistFont", "albumFontL", "artistFontL"});
static_assert(model::namesEachOnce(kPatchOrder, [](const model::TextStyle& s) { return s.feedsITunes(); }),
              "the patch's order names every style that feeds iTunes once, and no other");

template <std::size_t N>
constexpr std::array<StyleRow, N> styleRows(const std::array<std::size_t, N>& order) {
    std::array<StyleRow, N> rows{};
    for (std::size_t i = 0; i < N; ++i)
        rows[i] = {model::kStyles[order[i]].pattern, model::kStyles[order[i]].key, order[i]};
    return rows;
}

// The same, as the step's rows.
inline constexpr auto kStyleRows = styleRows(kPatchOrder);

// `text` with the "font", "size", "xp-font" and "xp-size" entries of the first style named by
// `stylePattern` set to innerFontName[fontIndex] and `size`. The name is escaped for XML ("&",
// "<", ">"), so any typeface leaves a well-formed file; the size is written as it stands.
// Throws PatchError when no style matches or fontIndex is outside innerFontName (-1 included),
// and RegexError when stylePattern is no valid pattern.
std::string replaceFont(std::string_view text, std::string_view stylePattern, int fontIndex, std::string_view size,
                        const std::vector<std::string>& innerFontName);

// The style's name as iTunes shows it: its pattern without the escapes.
std::string styleName(std::string_view pattern);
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
// made once, with its permission bits and owner as read) and as it will be.
struct StylesPlan {
    std::string original;
    mode_t mode = 0644;
    std::string after;
    platform::FileOwner owner{};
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
