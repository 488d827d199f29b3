// The installed-typeface list of the settings window: two parallel lists, the full names the
// menus show and the PostScript names written into iTunes, in one fixed order.
//
// Where the system font report exists it is run as `kReportCommand` and its text goes through
// `typefacesFromReport`. Faces from any other source (fontconfig here) go through
// `typefacesInMenuOrder`, which joins, sorts and splits them the same way, so both give the
// same order for the same faces.
//
// Order: whole joined lines ("PostScriptName<>Full Name") in ascending byte order. Letter case is
// not folded: capitals sort before small letters, as their codes do, and "DejaVuSans-Bold<>..."
// comes before "DejaVuSans<>..." because "-" sorts before "<". Non-ASCII text sorts by its UTF-8
// bytes, which is code point order.
#pragma once

#include "model/SettingsModel.h"
#include "platform/Platform.h"

#include <QString>

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace fontlist {

// The system font report, character for character: typeface lines (the PostScript name followed
// by ":") each directly followed by its "Full Name: " line.
inline constexpr std::string_view kReportCommand =
    "system_profiler SPFontsDataType | grep '\\(:$\\)\\|\\(Full Name:\\)' | grep -v "
    "'Typefaces:' | grep -v '^    \\w'";

// Replaces every ":" + line feed + ten spaces + "Full Name: " (letters in any case) by "<>".
std::string joinFullNameLines(std::string_view report);

// The text cut at every line feed; a line keeps everything else, a carriage return included.
std::vector<std::string> splitLines(std::string_view text);

// Ascending byte order of whole lines, indentation included.
void sortLines(std::vector<std::string>& lines);

// A typeface line cut at "<>": the full name is the text after the first "<>" up to the next one
// (kept as it is, spaces included), the PostScript name the text before it, trimmed. Nothing for
// a line without "<>".
std::optional<platform::FontFace> splitTypefaceLine(std::string_view line);

// The typefaces of a font report's text, in menu order; lines without "<>" are skipped.
std::vector<platform::FontFace> typefacesFromReport(std::string_view report);

// The same order for faces that come without a report: each face becomes the line
// PostScriptName + "<>" + full name, and the lines are sorted and split as a report's are.
std::vector<platform::FontFace> typefacesInMenuOrder(const std::vector<platform::FontFace>& faces);

// The rows of the name menus (full names, in menu order), with their names folded once, since a
// stored name meets a menu row ignoring letter case (Unicode letters too: "Ärger" is "ärger").
class FontRows {
public:
    FontRows() = default;
    explicit FontRows(std::vector<std::string> fullNames);

    const std::vector<std::string>& names() const { return names_; }
    int count() const { return static_cast<int>(names_.size()); }
    bool empty() const { return names_.empty(); }
    // The name on a row; empty for -1.
    std::string nameAt(int row) const;
    // The first, or the last, row whose name matches `name`; -1 when none does.
    int first(std::string_view name) const;
    int last(std::string_view name) const;
    // last() of each name, in one pass over the rows; `eachRow` is called once per row.
    std::vector<int> lastOfEach(const std::vector<std::string>& names, const std::function<void()>& eachRow) const;

private:
    std::vector<std::string> names_;
    std::vector<QString> folded_;
};

// The full name each of the Mac's default typefaces (model::kDefaultFaces) stands for here: its
// own where a row has it; otherwise the face the report substitutes for it in text of `language`
// (a model::Language code), when a row has that; otherwise its own (which then selects nothing).
std::array<std::string, model::kDefaultFaces.size()> defaultFaceNames(const FontRows& rows,
                                                                      platform::FontReport& report,
                                                                      const std::string& language);

// `c` with every style (change-all aside) at its default face and size: the first row of the
// default face's name, even where a later duplicate was chosen; -1 (not installed, and no
// stand-in) leaves a menu without a selection. Stand-ins are those of `language`.
model::Choices withDefaultStyles(model::Choices c, const FontRows& rows, platform::FontReport& report,
                                 const std::string& language);

}  // namespace fontlist
