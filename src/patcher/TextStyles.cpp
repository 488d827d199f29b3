#include "patcher/TextStyles.h"

#include "patcher/PatchFiles.h"
#include "patcher/Regex.h"
#include "platform/AtomicFile.h"

#include <cstddef>

namespace patcher {

namespace {

static_assert([] {
    for (const StyleRow& row : kStyleRows) {
        const std::size_t i = model::styleIndex(row.styleKey);
        if (i >= model::kStyles.size() || i == model::kChangeAllStyle) return false;
    }
    return true;
}());

// One entry of a style: the key line, then its value two tabs deep on the next line.
struct EntryPass {
    const char* key;
    const char* element;
    bool takesName;  // the typeface name, or else the size
};

inline constexpr std::array<EntryPass, 4> kEntryPasses{{
    {"font", "string", true},
    {"size", "integer", false},
    {"xp-font", "string", true},
    {"xp-size", "integer", false},
}};

std::string entryHead(const EntryPass& pass) {
    return std::string("<key>") + pass.key + "</key>\n\t\t<" + pass.element + ">";
}

// Compiled once for the life of the program; only read afterwards.
const std::array<Regex, kEntryPasses.size()>& entryRegexes() {
    static const std::array<Regex, kEntryPasses.size()> regexes = [] {
        auto make = [](const EntryPass& p) { return Regex(entryHead(p) + ".*?</" + p.element + ">", kPlain); };
        return std::array<Regex, kEntryPasses.size()>{make(kEntryPasses[0]), make(kEntryPasses[1]),
                                                      make(kEntryPasses[2]), make(kEntryPasses[3])};
    }();
    return regexes;
}

std::string escapeXml(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (const char c : s) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        default: out += c;
        }
    }
    return out;
}

Regex blockRegex(std::string_view stylePattern) {
    std::string pattern("<string>");
    pattern.append(stylePattern).append("</string>.*?</dict>");
    return Regex(pattern, kDotAll);
}

bool validFontIndex(int fontIndex, const std::vector<std::string>& innerFontName) {
    return fontIndex >= 0 && static_cast<std::size_t>(fontIndex) < innerFontName.size();
}

// The text with the style's block rewritten; nothing when no style matches. fontIndex is valid.
std::optional<std::string> rewriteBlock(std::string_view text, const Regex& block, int fontIndex, std::string_view size,
                                        const std::vector<std::string>& innerFontName) {
    const std::string name = escapeXml(innerFontName[static_cast<std::size_t>(fontIndex)]);
    const std::optional<MatchSpan> found = block.find(text);
    if (!found) return std::nullopt;

    std::string rewritten(text.substr(found->begin, found->end - found->begin));
    const auto& regexes = entryRegexes();
    for (std::size_t i = 0; i < kEntryPasses.size(); ++i) {
        const EntryPass& pass = kEntryPasses[i];
        std::string value = entryHead(pass);
        value.append(pass.takesName ? std::string_view(name) : size);
        value.append("</").append(pass.element).append(">");
        replaceFirst(rewritten, regexes[i], value);
    }
    std::string out(text);
    out.replace(found->begin, found->end - found->begin, rewritten);
    return out;
}

// The value of an entry found by its pass's pattern: what stands between the head and the
// closing tag.
std::string entryValue(std::string_view block, std::size_t pass) {
    const std::optional<MatchSpan> found = entryRegexes()[pass].find(block);
    if (!found) return {};
    const EntryPass& p = kEntryPasses[pass];
    const std::size_t head = entryHead(p).size();
    const std::size_t tail = std::string_view("</").size() + std::string_view(p.element).size() + 1;
    return std::string(block.substr(found->begin + head, found->end - found->begin - head - tail));
}

}  // namespace

std::string styleName(const StyleRow& row) {
    std::string name;
    for (const char* c = row.pattern; *c; ++c) {
        if (*c == '\\' && c[1]) ++c;
        name += *c;
    }
    return name;
}

std::optional<StyleEntries> styleEntries(std::string_view text, std::string_view stylePattern) {
    const std::optional<MatchSpan> found = blockRegex(stylePattern).find(text);
    if (!found) return std::nullopt;
    const std::string_view block = text.substr(found->begin, found->end - found->begin);
    // The first two passes are "font" and "size": the entries iTunes draws with.
    return StyleEntries{entryValue(block, 0), entryValue(block, 1)};
}

platform::Outcome<std::string> textStylesAfter(std::string_view text, const model::Choices& choices,
                                               const std::vector<std::string>& innerFontName) {
    using platform::FailureKind;
    std::string out(text);
    for (const StyleRow& row : kStyleRows) {
        const model::StyleChoice& choice = choices.style(row.styleKey);
        if (!validFontIndex(choice.nameRow, innerFontName))
            return platform::failure(FailureKind::NoSelection, styleName(row));
        try {
            std::optional<std::string> next =
                rewriteBlock(out, blockRegex(row.pattern), choice.nameRow, choice.sizeText, innerFontName);
            if (!next) return platform::failure(FailureKind::StyleNotFound, styleName(row));
            out = std::move(*next);
        } catch (const RegexError& e) {
            return platform::failure(FailureKind::Internal, styleName(row), e.what());
        }
    }
    return out;
}

std::string replaceFont(std::string_view text, std::string_view stylePattern, int fontIndex, std::string_view size,
                        const std::vector<std::string>& innerFontName) {
    if (!validFontIndex(fontIndex, innerFontName)) throw PatchError("no typeface at that index");
    std::optional<std::string> out = rewriteBlock(text, blockRegex(stylePattern), fontIndex, size, innerFontName);
    if (!out) throw PatchError("style not found");
    return std::move(*out);
}

platform::Outcome<> rewriteTextStyles(const std::filesystem::path& languageFolder, const model::Choices& choices,
                                      const std::vector<std::string>& innerFontName) {
    const std::filesystem::path file = languageFolder / model::kTextStylesFile;
    const platform::Outcome<mode_t> mode = fileMode(file);
    if (!mode) return mode;
    const platform::Outcome<std::string> original = platform::readFile(file);
    if (!original) return original;
    const platform::Outcome<std::string> text = textStylesAfter(*original, choices, innerFontName);
    if (!text) return text;
    if (auto backedUp = backupOnce(languageFolder / model::kTextStylesBackup, *original, *mode); !backedUp)
        return backedUp;
    return platform::replaceFile(file, *text);
}

}  // namespace patcher
