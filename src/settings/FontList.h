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

#include "platform/Platform.h"

#include <QString>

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

// Typeface names match ignoring letter case wherever a stored name meets a menu row.
inline bool sameFontName(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

// The first of `rowCount` rows whose text matches `name`, or -1. `rowText(i)` gives row i.
template <class RowText>
int firstRowNamed(int rowCount, RowText rowText, const QString& name) {
    for (int i = 0; i < rowCount; ++i) {
        if (sameFontName(rowText(i), name)) return i;
    }
    return -1;
}

}  // namespace fontlist
