/*
 * Builds a PatchPreview from a PatchPlan: the plan reads and patches the files in memory, and the
 * helpers below set each preference, style and genre row's current value beside its value after
 * the apply. Styles are taken from the text a successful plan already holds, and genre names from
 * the strings file converted to XML, both for the current file and for whatever the genre step
 * would leave. A value that cannot be read or converted is left empty.
 */
#include "patcher/PatchPreview.h"

#include "model/ReadCaps.h"
#include "patcher/GenrePatch.h"
#include "patcher/PatchFiles.h"
#include "patcher/PatchPlan.h"
#include "patcher/PreferenceCommands.h"
#include "patcher/WhileWaiting.h"
#include "platform/AtomicFile.h"

#include <exception>

namespace fs = std::filesystem;

namespace patcher {
namespace {

void previewPreferences(const PatchPlan& plan, PatchPreview& out) {
    for (std::size_t i = 0; i < plan.preferences.size(); ++i) {
        const PreferenceWrite& w = plan.preferences[i];
        PreferencePreview& p = out.preferences.emplace_back(PreferencePreview{w.key, std::nullopt, w.value});
        // Without a reading of the domain, each row's now stays empty; with one, the reading at
        // the same position as the write is taken.
        if (plan.preferencesNow) p.now = (*plan.preferencesNow)[i];
    }
}

// The file `name` of the open folder; the folder's failure when it could not be opened.
platform::Outcome<std::string> readIn(const platform::Outcome<OpenedFolder>& folder, std::string_view name) {
    if (!folder) return folder.failure();
    // The read limit is the text-style file's for that name and Localizable.strings' for any other
    // name, its backup included.
    const auto cap = name == model::kTextStylesFile ? model::ReadFile::TextStyles : model::ReadFile::Localizable;
    return platform::readFileIn(folder->folder(), name, model::readCap(cap));
}

void previewStyles(const platform::Outcome<OpenedFolder>& folder, const PatchPlan& plan, PatchPreview& out) {
    out.stylesStep = plan.styles;
    // The file as it is, also when the step would fail on it.
    const platform::Outcome<std::string> text =
        plan.styles ? platform::Outcome<std::string>(plan.styles->original) : readIn(folder, model::kTextStylesFile);
    for (const StyleRow& row : kStyleRows) {
        StylePreview& s = out.styles.emplace_back();
        s.style = styleName(row);
        s.styleKey = row.styleKey;
        if (text) s.now = styleEntries(*text, row.pattern);
        if (plan.styles) s.after = styleEntries(plan.styles->after, row.pattern);
    }
}

using GenreNames = std::vector<std::optional<std::string>>;

// The names of every entry in a strings file's bytes; nothing when they cannot be converted.
std::optional<GenreNames> namesIn(std::string_view bytes, const fs::path& item, const std::vector<GenreEntry>& entries,
                                  const PreviewServices& services) {
    const platform::Outcome<std::string> xml = xmlForm(bytes, item, services.converter);
    if (!xml) return std::nullopt;
    return genreNames(*xml, entries);
}

// The names after the step: as they are when it keeps the file, the backup's when it puts that
// back, the patched file's when it replaces it.
std::optional<GenreNames> namesAfter(const platform::Outcome<GenrePlan>& plan, const std::optional<GenreNames>& now,
                                     const platform::Outcome<OpenedFolder>& folder,
                                     const std::vector<GenreEntry>& entries, const PreviewServices& services) {
    if (!plan || !folder) return std::nullopt;
    const fs::path strings = folder->path / model::kLocalizableFile;
    switch (plan->action) {
    case GenrePlan::Action::Keep: return now;
    case GenrePlan::Action::PutBackBackup: {
        const platform::Outcome<std::string> shipped = readIn(folder, model::kLocalizableBackup);
        return shipped ? namesIn(*shipped, folder->path / model::kLocalizableBackup, entries, services) : std::nullopt;
    }
    case GenrePlan::Action::Replace: return namesIn(plan->patched, strings, entries, services);
    }
    // Reached only by an action value outside the three handled above.
    return std::nullopt;
}

void previewGenres(const platform::Outcome<OpenedFolder>& folder, const PatchPlan& plan,
                   const PreviewServices& services, PatchPreview& out) {
    // The genre backup being there in any form is what marks the folder as patched now.
    out.genresPatchedNow = folder && somethingAt(folder->folder(), model::kLocalizableBackup);
    out.genresStep = plan.genres;
    // A step that would succeed leaves the folder patched exactly when the names are not localized
    // (localize true gives false); a failing step leaves it as it is now.
    out.genresPatchedAfter = plan.genres ? !plan.localize : out.genresPatchedNow;

    const platform::Outcome<std::string> list =
        platform::readFile(services.genreList, model::readCap(model::ReadFile::GenreList));
    const platform::Outcome<std::string> current = readIn(folder, model::kLocalizableFile);
    // Without the genre list or the current strings file, or when that file cannot be converted
    // below, the genre rows stay empty while the flags above are still set.
    if (!list || !current) return;
    const std::vector<GenreEntry> entries = parseGenreList(*list);
    const std::optional<GenreNames> now = namesIn(*current, folder->path / model::kLocalizableFile, entries, services);
    if (!now) return;
    const std::optional<GenreNames> after = namesAfter(plan.genres, now, folder, entries, services);
    // One row per entry of the list, in its order; a row's after name stays empty when the names
    // after the step cannot be worked out.
    for (std::size_t i = 0; i < entries.size(); ++i) {
        GenrePreview& g = out.genres.emplace_back(GenrePreview{entries[i].key, (*now)[i], std::nullopt});
        if (after) g.after = (*after)[i];
    }
}

}  // namespace

PatchPreview PreviewPatch(const fs::path& localizableStrings, const model::Choices& choices,
                          const std::vector<std::string>& innerFontName, const PreviewServices& services) {
    return whileWaitingFor(
        [&] {
            // The language folder is the parent of the given Localizable.strings, and the same
            // open descriptor serves the plan and every read of the preview.
            const platform::Outcome<OpenedFolder> folder = openLanguageFolder(localizableStrings.parent_path());
            const PatchPlan plan = planPatch(folder, choices, innerFontName, services);
            PatchPreview out;
            previewPreferences(plan, out);
            previewStyles(folder, plan, out);
            previewGenres(folder, plan, services, out);
            return out;
        },
        services.whileWaiting);
}

}  // namespace patcher
