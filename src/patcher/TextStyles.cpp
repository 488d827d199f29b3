#include "patcher/TextStyles.h"

#include "model/ReadCaps.h"
#include "patcher/PatchFiles.h"
#include "patcher/Regex.h"
#include "patcher/XmlText.h"
#include "platform/AtomicFile.h"
#include "plist/plistCodec.h"
#include "plist/plistDict.h"

#include <cstddef>

namespace patcher {

namespace {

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

Regex nameRegex(std::string_view stylePattern) {
    std::string pattern("<string>");
    pattern.append(stylePattern).append("</string>");
    return Regex(pattern, kPlain);
}

bool validFontIndex(int fontIndex, const std::vector<std::string>& innerFontName) {
    return fontIndex >= 0 && static_cast<std::size_t>(fontIndex) < innerFontName.size();
}

enum class DictTag { None, Open, Close };

// Whether a dictionary opens or closes at `at` (a "<"); "<dict/>" is neither.
DictTag dictTagAt(std::string_view text, std::size_t at) {
    const std::string_view rest = text.substr(at);
    if (rest.starts_with("<dict>")) return DictTag::Open;
    if (rest.starts_with("</dict>")) return DictTag::Close;
    return DictTag::None;
}

// A style's own dictionary: its text from "<dict>" to the "</dict>" that closes it, and the
// dictionaries nested in it (in text order, none inside another), whose entries are not the
// style's.
struct StyleDict {
    std::size_t begin = 0;
    std::size_t end = 0;
    std::vector<MatchSpan> nested;
};

// The dictionary that holds the first style named by `stylePattern`; nothing when no style is
// named so, or its name stands in no dictionary.
std::optional<StyleDict> findStyle(std::string_view text, std::string_view stylePattern) {
    const std::optional<MatchSpan> name = nameRegex(stylePattern).find(text);
    if (!name) return std::nullopt;
    StyleDict dict;
    int depth = 0;
    std::size_t at = name->begin;
    for (;;) {  // back to the "<dict>" the name stands in
        at = at == 0 ? std::string_view::npos : text.rfind('<', at - 1);
        if (at == std::string_view::npos) return std::nullopt;
        const DictTag tag = dictTagAt(text, at);
        if (tag == DictTag::Close) ++depth;
        if (tag == DictTag::Open && depth-- == 0) break;
    }
    dict.begin = at;
    depth = 0;
    std::size_t nestedBegin = 0;
    for (at = name->end;; ++at) {  // on to the "</dict>" that closes it
        at = text.find('<', at);
        if (at == std::string_view::npos) return std::nullopt;
        const DictTag tag = dictTagAt(text, at);
        if (tag == DictTag::Open && depth++ == 0) nestedBegin = at;
        if (tag != DictTag::Close) continue;
        if (depth == 0) break;
        if (--depth == 0) dict.nested.push_back({nestedBegin, at + std::string_view("</dict>").size()});
    }
    dict.end = at + std::string_view("</dict>").size();
    return dict;
}

// The style's own entry of a pass: its first match that is not inside a nested dictionary. One
// pass: a match inside a nested dictionary goes on after that dictionary, and the nested
// dictionaries are walked once, in order, as the matches move on.
std::optional<MatchSpan> ownEntry(std::string_view text, const StyleDict& dict, std::size_t pass) {
    const std::string_view inside = text.substr(0, dict.end);
    std::size_t next = 0;  // the first nested dictionary not wholly before `from`
    for (std::size_t from = dict.begin;;) {
        const std::optional<MatchSpan> found = entryRegexes()[pass].find(inside, from);
        if (!found) return found;
        while (next < dict.nested.size() && dict.nested[next].end <= found->begin) ++next;
        if (next == dict.nested.size() || found->begin < dict.nested[next].begin) return found;
        from = dict.nested[next].end;
    }
}

// The text with the style's own entries rewritten; nothing when no style matches. fontIndex is
// valid.
std::optional<std::string> rewriteStyle(std::string_view text, std::string_view stylePattern, int fontIndex,
                                        std::string_view size, const std::vector<std::string>& innerFontName) {
    const std::string name = escapeXml(innerFontName[static_cast<std::size_t>(fontIndex)]);
    std::string out(text);
    for (std::size_t i = 0; i < kEntryPasses.size(); ++i) {
        // Found again after each pass: a rewritten entry moves what follows it.
        const std::optional<StyleDict> dict = findStyle(out, stylePattern);
        if (!dict) return std::nullopt;
        const std::optional<MatchSpan> entry = ownEntry(out, *dict, i);
        if (!entry) continue;
        const EntryPass& pass = kEntryPasses[i];
        std::string value = entryHead(pass);
        value.append(pass.takesName ? std::string_view(name) : size);
        value.append("</").append(pass.element).append(">");
        out.replace(entry->begin, entry->end - entry->begin, value);
    }
    return out;
}

// The value of the style's own entry of a pass: what stands between the head and the closing
// tag.
std::string entryValue(std::string_view text, const StyleDict& dict, std::size_t pass) {
    const std::optional<MatchSpan> found = ownEntry(text, dict, pass);
    if (!found) return {};
    const EntryPass& p = kEntryPasses[pass];
    const std::size_t head = entryHead(p).size();
    const std::size_t tail = std::string_view("</").size() + std::string_view(p.element).size() + 1;
    return std::string(text.substr(found->begin + head, found->end - found->begin - head - tail));
}

// The strict reader, not the document's: that one reads on past damage by design, while iTunes
// reads nothing of a file that is no property list, however well its styles were rewritten.
bool isPropertyList(std::string_view text) {
    plistDict holder;
    holder.isArray = true;
    return plistcodec::readXml(text, holder);
}

}  // namespace

std::string styleName(std::string_view pattern) {
    std::string name;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] == '\\' && i + 1 < pattern.size()) ++i;
        name += pattern[i];
    }
    return name;
}

std::string styleName(const StyleRow& row) { return styleName(row.pattern); }

std::optional<StyleEntries> styleEntries(std::string_view text, std::string_view stylePattern) {
    const std::optional<StyleDict> dict = findStyle(text, stylePattern);
    if (!dict) return std::nullopt;
    // The first two passes are "font" and "size": the entries iTunes draws with.
    return StyleEntries{entryValue(text, *dict, 0), entryValue(text, *dict, 1)};
}

platform::Outcome<std::string> textStylesAfter(std::string_view text, const model::Choices& choices,
                                               const std::vector<std::string>& innerFontName) {
    using platform::FailureKind;
    std::string out(text);
    for (const StyleRow& row : kStyleRows) {
        const model::StyleChoice& choice = choices.styles[row.style];
        // Never an empty name or size in iTunes' file: the step stops before anything is written.
        if (!validFontIndex(choice.nameRow, innerFontName) || choice.sizeText.empty())
            return platform::failure(FailureKind::NoSelection, styleName(row));
        try {
            std::optional<std::string> next =
                rewriteStyle(out, row.pattern, choice.nameRow, choice.sizeText, innerFontName);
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
    std::optional<std::string> out = rewriteStyle(text, stylePattern, fontIndex, size, innerFontName);
    if (!out) throw PatchError("style not found");
    return std::move(*out);
}

platform::Outcome<StylesPlan> planTextStyles(const platform::Folder& languageFolder, const model::Choices& choices,
                                             const std::vector<std::string>& innerFontName) {
    // The owner and mode are those of what was read, never looked up by name again.
    platform::Outcome<platform::ReadFile> original =
        platform::readOwnedFileIn(languageFolder, model::kTextStylesFile, model::readCap(model::ReadFile::TextStyles));
    if (!original) return original.failure();
    if (!isPropertyList(original->bytes))
        return platform::failure(platform::FailureKind::NotAPropertyList, languageFolder.path / model::kTextStylesFile);
    platform::Outcome<std::string> after = textStylesAfter(original->bytes, choices, innerFontName);
    if (!after) return after.failure();
    return StylesPlan{std::move(original->bytes), original->mode, std::move(*after), original->owner};
}

platform::Outcome<> writeTextStyles(const platform::Folder& languageFolder, const StylesPlan& plan) {
    if (auto backedUp = backupOnce(languageFolder, model::kTextStylesBackup, plan.original, plan.mode, plan.owner);
        !backedUp)
        return backedUp;
    return platform::replaceFileIn(languageFolder, model::kTextStylesFile, plan.after,
                                   {.mode = plan.mode, .owner = plan.owner});
}

platform::Outcome<> rewriteTextStyles(const std::filesystem::path& languageFolder, const model::Choices& choices,
                                      const std::vector<std::string>& innerFontName) {
    const platform::Outcome<OpenedFolder> opened = openLanguageFolder(languageFolder);
    if (!opened) return opened.failure();
    const platform::Outcome<StylesPlan> plan = planTextStyles(opened->folder(), choices, innerFontName);
    if (!plan) return plan;
    return writeTextStyles(opened->folder(), *plan);
}

}  // namespace patcher
