/*
 * Turns a font report's text, or a list of faces, into typefaces in one sorted order, and matches
 * stored names against menu rows ignoring letter case. Report text is first joined so each
 * typeface and its full name share one line, then cut into lines, sorted by bytes and split back
 * at "<>". Faces without a report are built into the same lines, so both paths meet at sortLines
 * and splitAll. FontRows folds each name once when built, and the default-face functions pick rows
 * through its lookups.
 */
#include "FontList.h"
#include "platform/qtcore/QtText.h"

#include "plist/CaseFold.h"

#include <algorithm>

namespace fontlist {
namespace {

// Ten spaces follow the line feed; the match is case-folded, so "full name: " joins as well.
constexpr std::string_view kJoint = ":\n          Full Name: ";
constexpr std::string_view kSeparator = "<>";

// substr stops at the text's end, so a pattern that would run past it is compared with the shorter
// rest.
bool matchesFolded(std::string_view text, std::size_t at, std::string_view pattern) {
    return casefold::equalsFold(text.substr(at, pattern.size()), pattern);
}

// The six characters std::isspace accepts in the C locale, tested without depending on the current
// locale.
bool isSpace(unsigned char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

std::string_view trim(std::string_view s) {
    while (!s.empty() && isSpace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && isSpace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return s;
}

// Lines without "<>" are dropped, such as the empty line after a final line feed.
std::vector<platform::FontFace> splitAll(const std::vector<std::string>& sortedLines) {
    std::vector<platform::FontFace> faces;
    faces.reserve(sortedLines.size());
    for (const std::string& line : sortedLines) {
        if (auto face = splitTypefaceLine(line)) faces.push_back(std::move(*face));
    }
    return faces;
}

}  // namespace

// The cheap ':' test comes before the folded compare. Example: "Arial-Bold:\n          Full Name:
// Arial Bold" becomes "Arial-Bold<>Arial Bold"; a colon not followed by the pattern is copied as
// it is.
std::string joinFullNameLines(std::string_view report) {
    std::string out;
    out.reserve(report.size());
    std::size_t i = 0;
    while (i < report.size()) {
        if (report[i] == ':' && matchesFolded(report, i, kJoint)) {
            out += kSeparator;
            i += kJoint.size();
        } else {
            out += report[i];
            ++i;
        }
    }
    return out;
}

// Text ending in a line feed gives a trailing empty line: "a\nb\n" becomes {"a", "b", ""}, and
// empty text becomes one empty line.
std::vector<std::string> splitLines(std::string_view text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) {
            lines.emplace_back(text.substr(start));
            return lines;
        }
        lines.emplace_back(text.substr(start, end - start));
        start = end + 1;
    }
}

void sortLines(std::vector<std::string>& lines) {
    // std::string compares through char_traits<char>, which orders bytes as unsigned char.
    std::sort(lines.begin(), lines.end());
}

// Example: "  Arial-Bold<>Arial Bold" gives full name "Arial Bold" and PostScript name
// "Arial-Bold". The braces give the full name first.
std::optional<platform::FontFace> splitTypefaceLine(std::string_view line) {
    const std::size_t first = line.find(kSeparator);
    if (first == std::string_view::npos) return std::nullopt;
    std::string_view rest = line.substr(first + kSeparator.size());
    const std::size_t next = rest.find(kSeparator);
    if (next != std::string_view::npos) rest = rest.substr(0, next);
    return platform::FontFace{std::string(rest), std::string(trim(line.substr(0, first)))};
}

// Joining comes before splitting so that each face sorts as one line keyed by its PostScript name.
std::vector<platform::FontFace> typefacesFromReport(std::string_view report) {
    std::vector<std::string> lines = splitLines(joinFullNameLines(report));
    sortLines(lines);
    return splitAll(lines);
}

std::vector<platform::FontFace> typefacesInMenuOrder(const std::vector<platform::FontFace>& faces) {
    std::vector<std::string> lines;
    lines.reserve(faces.size());
    for (const platform::FontFace& f : faces) {
        std::string line;
        line.reserve(f.postScriptName.size() + kSeparator.size() + f.fullName.size());
        line += f.postScriptName;
        line += kSeparator;
        line += f.fullName;
        lines.push_back(std::move(line));
    }
    sortLines(lines);
    return splitAll(lines);
}

namespace {

// The ASCII path lowers only A to Z: "Arial Bold" becomes "arial bold". Any byte at or above 0x80
// sends the whole name through Qt's case folding.
QString folded(std::string_view name) {
    // Nearly every name is ASCII, whose folding is its lower case: Qt's letter-by-letter folding
    // was most of the time the opening spent on thousands of rows.
    if (std::all_of(name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
        // The string is sized without filling; the loop writes every character.
        QString out(static_cast<qsizetype>(name.size()), Qt::Uninitialized);
        QChar* to = out.data();
        for (char c : name) *to++ = QLatin1Char(c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c);
        return out;
    }
    return platform::qtText(name).toCaseFolded();
}

}  // namespace

// folded_[i] is always the folded names_[i]; first, last and lastOfEach depend on this pairing.
FontRows::FontRows(std::vector<std::string> fullNames) : names_(std::move(fullNames)) {
    folded_.reserve(names_.size());
    for (const std::string& name : names_) folded_.push_back(folded(name));
}

// Any row outside the list, not only -1, gives an empty name.
std::string FontRows::nameAt(int row) const {
    return row >= 0 && row < count() ? names_[static_cast<std::size_t>(row)] : std::string();
}

// A linear scan from the front, so the lowest of duplicate rows wins.
int FontRows::first(std::string_view name) const {
    const QString wanted = folded(name);
    for (std::size_t i = 0; i < folded_.size(); ++i)
        if (folded_[i] == wanted) return static_cast<int>(i);
    return -1;
}

// The same scan from the back, so the highest of duplicate rows wins.
int FontRows::last(std::string_view name) const {
    const QString wanted = folded(name);
    for (std::size_t i = folded_.size(); i-- > 0;)
        if (folded_[i] == wanted) return static_cast<int>(i);
    return -1;
}

// Each row is compared with every wanted name, and a later match overwrites an earlier one, so a
// name matching rows 2 and 5 ends at 5. The work grows as rows times names.
std::vector<int> FontRows::lastOfEach(const std::vector<std::string>& names,
                                      const std::function<void()>& eachRow) const {
    std::vector<QString> wanted;
    wanted.reserve(names.size());
    for (const std::string& name : names) wanted.push_back(folded(name));
    std::vector<int> rows(names.size(), -1);
    for (std::size_t i = 0; i < folded_.size(); ++i) {
        for (std::size_t n = 0; n < wanted.size(); ++n)
            if (folded_[i] == wanted[n]) rows[n] = static_cast<int>(i);
        if (eachRow) eachRow();
    }
    return rows;
}

std::array<std::string, model::kDefaultFaces.size()> defaultFaceNames(const FontRows& rows,
                                                                      platform::FontReport& report,
                                                                      const std::string& language) {
    std::array<std::string, model::kDefaultFaces.size()> names;
    for (std::size_t d = 0; d < model::kDefaultFaces.size(); ++d) {
        const model::DefaultFaceSpec& face = model::kDefaultFaces[d];
        names[d] = face.name;
        if (rows.first(face.name) >= 0) continue;
        // Linux has none of the Mac's faces: the one the system draws in their place stands for
        // them, so a first run and restore-defaults select something. Drawn in the patched
        // language, so that Japanese iTunes is not given a face without Japanese letters.
        if (const std::optional<platform::FontFace> stand = report.substitute(face.name, face.bold, language);
            stand && rows.first(stand->fullName) >= 0)
            names[d] = stand->fullName;
    }
    return names;
}

// The default faces are worked out once for all styles. A missing face gives nameRow -1, and
// nameAt(-1) gives an empty nameText.
model::Choices withDefaultStyles(model::Choices c, const FontRows& rows, platform::FontReport& report,
                                 const std::string& language) {
    const std::array<std::string, model::kDefaultFaces.size()> faces = defaultFaceNames(rows, report, language);
    for (std::size_t s = 0; s < model::kStyles.size(); ++s) {
        const model::TextStyle& style = model::kStyles[s];
        if (style.isChangeAll()) continue;
        model::StyleChoice& choice = c.styles[s];
        choice.nameRow = rows.first(faces[static_cast<std::size_t>(style.defaultFace)]);
        choice.nameText = rows.nameAt(choice.nameRow);
        choice.sizeRow = style.defaultSizeRow;
        choice.sizeText = style.sizeRows()[static_cast<std::size_t>(style.defaultSizeRow)];
    }
    return c;
}

}  // namespace fontlist
