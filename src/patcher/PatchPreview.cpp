#include "patcher/PatchPreview.h"

#include "patcher/GenrePatch.h"
#include "patcher/PatchFiles.h"
#include "patcher/PreferenceCommands.h"
#include "platform/AtomicFile.h"

#include <exception>

namespace fs = std::filesystem;

namespace patcher {
namespace {

void previewPreferences(const model::Choices& choices, const PreviewServices& services, PatchPreview& out) {
    const std::vector<PreferenceWrite> writes = preferenceWrites(choices);
    std::vector<std::string> keys;
    for (const PreferenceWrite& w : writes) keys.push_back(w.key);
    const auto now = services.preferences.read(keys);
    for (std::size_t i = 0; i < writes.size(); ++i) {
        PreferencePreview& p =
            out.preferences.emplace_back(PreferencePreview{writes[i].key, std::nullopt, writes[i].value});
        if (now) p.now = (*now)[i];
    }
}

void previewStyles(const fs::path& folder, const model::Choices& choices, const std::vector<std::string>& innerFontName,
                   PatchPreview& out) {
    std::string text;
    const bool readable = platform::readRegularFile(folder / model::kTextStylesFile, text);
    std::optional<std::string> after;
    if (readable) {
        try {
            after = textStylesAfter(text, choices, innerFontName);
        } catch (const std::exception&) {
        }
    }
    out.stylesApply = after.has_value();
    for (const StyleRow& row : kStyleRows) {
        StylePreview& s = out.styles.emplace_back();
        s.style = styleName(row);
        if (readable) s.now = styleEntries(text, row.pattern);
        if (after) s.after = styleEntries(*after, row.pattern);
    }
}

// The names of every entry in a strings file's bytes; nothing when they cannot be converted.
std::optional<std::vector<std::optional<std::string>>> namesIn(std::string_view bytes,
                                                               const std::vector<GenreEntry>& entries,
                                                               const PreviewServices& services) {
    const std::optional<std::string> xml = xmlForm(bytes, services.scratchFolder, services.converter);
    if (!xml) return std::nullopt;
    return genreNames(*xml, entries);
}

void previewGenres(const fs::path& strings, const model::Choices& choices, const PreviewServices& services,
                   PatchPreview& out) {
    const fs::path backup = strings.parent_path() / model::kLocalizableBackup;
    out.genresPatchedNow = somethingAt(backup);
    const bool localize = choices.selected("chgGnrDefaultButton");
    const std::optional<GenrePlan> plan =
        planGenreStep(strings, localize, services.genreList, services.converter, services.scratchFolder);
    out.genresApply = plan.has_value();
    out.genresPatchedAfter = plan ? !localize : out.genresPatchedNow;

    std::string list, current;
    if (!platform::readRegularFile(services.genreList, list) || !platform::readRegularFile(strings, current)) return;
    const std::vector<GenreEntry> entries = parseGenreList(list);
    const auto now = namesIn(current, entries, services);
    if (!now) return;
    std::optional<std::vector<std::optional<std::string>>> after;
    if (!plan || plan->action == GenrePlan::Action::Keep) {
        after = plan ? now : std::nullopt;
    } else if (plan->action == GenrePlan::Action::PutBackBackup) {
        std::string shipped;
        if (platform::readRegularFile(backup, shipped)) after = namesIn(shipped, entries, services);
    } else {
        after = namesIn(plan->patched, entries, services);
    }
    for (std::size_t i = 0; i < entries.size(); ++i) {
        GenrePreview& g = out.genres.emplace_back(GenrePreview{entries[i].key, (*now)[i], std::nullopt});
        if (after) g.after = (*after)[i];
    }
}

}  // namespace

PatchPreview PreviewPatch(const fs::path& localizableStrings, const model::Choices& choices,
                          const std::vector<std::string>& innerFontName, const PreviewServices& services) {
    PatchPreview out;
    previewPreferences(choices, services, out);
    previewStyles(localizableStrings.parent_path(), choices, innerFontName, out);
    try {
        previewGenres(localizableStrings, choices, services, out);
    } catch (const std::exception&) {
        out.genresApply = false;
    }
    return out;
}

}  // namespace patcher
