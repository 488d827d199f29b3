/*
 * Runs the apply, the apply to several folders, the preview and the restore, each in the same
 * order of steps. First `locate` finds the language folder's "Localizable.strings" or produces a
 * refusal dialog. Then the user is asked (faces missing letters, or the restore question), the
 * patcher runs with services built by servicesOf, and the settings are saved when Context allows.
 * The multi-folder variants locate every folder and ask every question before anything is written,
 * so a refusal or a "no" leaves all folders untouched. guarded and escapedAlert turn a
 * std::exception from any step inside them into a failure dialog.
 */
#include "core/Commands.h"

#include "core/ApplyTexts.h"
#include "core/PreviewTexts.h"
#include "core/RestoreTexts.h"
#include "model/Bundle.h"
#include "patcher/ApplyPatch.h"
#include "patcher/LanguageCoverage.h"
#include "patcher/LanguageFolders.h"
#include "patcher/PatchPreview.h"
#include "patcher/RestoreAsShipped.h"

#include <exception>
#include <system_error>

namespace fs = std::filesystem;

namespace commands {

namespace {

// The language folder's "Localizable.strings", or the dialog that says why there is none:
// `notFound` (given the language folder) when it is not there, the unknown error without a
// bundle or a settings document.
std::optional<fs::path> locate(const Context& context, const Request& request,
                               const std::function<platform::Alert(const fs::path&)>& notFound,
                               platform::Alert& refusal) {
    // Both a bundle and an open settings document are required before any path is built; a missing
    // one gives the unknown-error dialog, not a not-found one.
    if (!request.bundle || !context.settings.isOpen()) {
        refusal = dialogtexts::unknownError();
        return std::nullopt;
    }
    const fs::path strings = localizableStrings(*request.bundle, request.choices);
    std::error_code ec;
    // The error_code overload makes a path that cannot be examined count as absent instead of
    // throwing.
    if (!fs::exists(strings, ec)) {
        // The callback receives the language folder, not the file.
        refusal = notFound(strings.parent_path());
        return std::nullopt;
    }
    return strings;
}

// Faces without the letters of the folder's language make iTunes draw boxes: the user says
// whether to go on (the safe answer is the default).
bool goesOnDespiteMissingLetters(Context& context, const model::Choices& choices,
                                 const std::vector<std::string>& innerFontName) {
    const std::vector<patcher::FaceWithoutLanguage> lacking =
        patcher::facesWithoutLanguage(choices, innerFontName, context.platform.fonts);
    // Asks only when some face lacks letters; a false from ask means the user cancelled, and the
    // caller then returns no dialog.
    return lacking.empty() || context.platform.messages.ask(dialogtexts::facesWithoutLanguage(
                                  lacking, choices.languageText,
                                  patcher::faceWithLanguage(choices, innerFontName, context.platform.fonts)));
}
bool goesOnDespiteMissingLetters(Context& context, const Request& request) {
    return goesOnDespiteMissingLetters(context, request.choices, request.innerFontName);
}

// The dialog of what escaped a step.
platform::Alert escapedAlert(const std::exception& e) {
    // The exception's what() becomes the detail of an Internal failure, shown through the ordinary
    // patch-failed dialog.
    return dialogtexts::patchFailed(platform::failure(platform::FailureKind::Internal, {}, e.what()));
}

// Whatever escapes a step still ends in a dialog, never in a crashed program.
template <class Run>
auto guarded(Run run) -> decltype(run()) {
    // Only std::exception is caught; run's return type must accept an Alert, so it is either an
    // optional<Alert> or an Alert.
    try {
        return run();
    } catch (const std::exception& e) {
        return escapedAlert(e);
    }
}

patcher::PatchServices servicesOf(const Context& context) {
    patcher::PatchServices services = patcher::patchServices(context.platform, context.whileWaiting);
    // The terminal's flag is copied over the patcher's default services, so the window and the
    // terminal differ only here.
    services.handOverOnlyWhenNeeded = context.handOverOnlyWhenNeeded;
    return services;
}

// A restore's dialog, with the settings saved as `afterwards` when it put everything back.
platform::Alert restoreOutcome(Context& context, const patcher::RestoreReport& report, const std::string& language,
                               const model::Choices& afterwards, RestoreResult& result) {
    platform::Alert alert = dialogtexts::restoreAlert(report, language);
    // An incomplete restore leaves complete and saved false and saves nothing, whatever
    // saveSettings says.
    if (!report.complete()) return alert;
    result.complete = true;
    if (!context.saveSettings) return alert;
    // A failed save keeps the restore's dialog but lowers its icon to Caution and appends the
    // reason; saved is set only on success.
    if (const platform::Outcome<> saved = context.settings.save(afterwards); !saved) {
        alert.icon = platform::AlertIcon::Caution;
        alert.explanation += "\n" + dialogtexts::settingsNotSaved(saved.failure());
    } else {
        result.saved = true;
    }
    return alert;
}

}  // namespace

fs::path localizableStrings(const fs::path& bundle, const model::Choices& choices) {
    // The folder name comes from the language row through getLprojName, so the path is built
    // whether or not the folder exists.
    return model::languageFolder(bundle, patcher::getLprojName(choices.languageText)) / model::kLocalizableFile;
}

ApplyResult apply(Context& context, const Request& request) {
    ApplyResult result;
    // A std::nullopt from the lambda means the user declined the question: no dialog, and applied
    // stays false.
    result.alert = guarded([&]() -> std::optional<platform::Alert> {
        platform::Alert refusal;
        const std::optional<fs::path> strings = locate(context, request, dialogtexts::patchNotFound, refusal);
        if (!strings) return refusal;
        if (!goesOnDespiteMissingLetters(context, request)) return std::nullopt;
        const platform::Outcome<> patched =
            patcher::ApplyPatch(*strings, request.choices, request.innerFontName, servicesOf(context));
        if (!patched) return dialogtexts::patchFailed(patched.failure());
        // With saveSettings false, a successful patch still sets applied without saving anything.
        if (context.saveSettings) {
            const platform::Outcome<> saved = context.settings.save(request.choices);
            if (!saved) return dialogtexts::patchedButNotSaved(saved.failure());
        }
        result.applied = true;
        return dialogtexts::patched();
    });
    return result;
}

FoldersApplyResult applyToFolders(Context& context, const FoldersRequest& request,
                                  const std::function<bool()>& stopRequested) {
    FoldersApplyResult result;
    result.alert = guarded([&]() -> std::optional<platform::Alert> {
        std::vector<patcher::FolderPatch> folders;
        // Every folder is located before any question; the first one missing ends the whole
        // request with its dialog. The temporary Request binds references to `bundle` and
        // `choices`, which outlive the call.
        for (const model::Choices& choices : request.perFolder) {
            const std::optional<fs::path> bundle = request.bundle;
            platform::Alert refusal;
            const std::optional<fs::path> strings =
                locate(context, {bundle, choices, request.innerFontName}, dialogtexts::patchNotFound, refusal);
            if (!strings) return refusal;
            folders.push_back({*strings, choices});
        }
        // Questions go folder by folder, and the first "no" returns before ApplyPatchToFolders
        // writes anything.
        for (const model::Choices& choices : request.perFolder)
            if (!goesOnDespiteMissingLetters(context, choices, request.innerFontName)) return std::nullopt;
        const patcher::FoldersPatched patched =
            patcher::ApplyPatchToFolders(folders, request.innerFontName, servicesOf(context), stopRequested);
        // unsynced is reported even when the run stopped or failed part way.
        result.unsynced = patched.unsynced;
        std::vector<fs::path> all;
        // `all` keeps request order, and foldersWritten matches it against `written` by folder
        // name.
        for (const patcher::FolderPatch& folder : folders) all.push_back(folder.localizableStrings.parent_path());
        if (patched.stopped) return dialogtexts::patchStopped(patched.written, all);
        if (!patched.outcome) return dialogtexts::patchFailed(patched.outcome.failure(), patched.written, all);
        if (context.saveSettings) {
            // at() throws std::out_of_range for an index past perFolder, and guarded turns that
            // into a failure dialog after the patch itself succeeded.
            const platform::Outcome<> saved = context.settings.save(request.perFolder.at(request.saved));
            if (!saved) return dialogtexts::patchedButNotSaved(saved.failure());
        }
        result.applied = true;
        return dialogtexts::patched();
    });
    return result;
}

PreviewResult preview(Context& context, const Request& request) {
    PreviewResult result;
    result.alert = guarded([&]() -> std::optional<platform::Alert> {
        platform::Alert refusal;
        const std::optional<fs::path> strings = locate(context, request, dialogtexts::previewNotFoundAlert, refusal);
        if (!strings) return refusal;
        // The preview sets no dialog on success; `alert` is filled only by a refusal or an escaped
        // exception.
        result.preview = patcher::PreviewPatch(*strings, request.choices, request.innerFontName,
                                               patcher::previewServices(context.platform, context.whileWaiting));
        return std::nullopt;
    });
    return result;
}

RestoreResult restore(Context& context, const Request& request, const model::Choices& afterwards) {
    RestoreResult result;
    const std::string& language = request.choices.languageText;
    platform::Alert refusal;
    const std::optional<fs::path> strings = locate(
        context, request, [&](const fs::path&) { return dialogtexts::restoreNotFoundAlert(language); }, refusal);
    if (!strings) {
        result.alert = refusal;
        return result;
    }
    // A "no" returns with no dialog, and complete stays false.
    if (!context.platform.messages.ask(dialogtexts::restoreQuestion(language))) return result;
    result.alert = guarded([&] {
        return restoreOutcome(context, patcher::RestoreAsShipped(*strings, servicesOf(context)), language, afterwards,
                              result);
    });
    return result;
}

FoldersRestoreResult restoreFolders(Context& context, const FoldersRestoreRequest& request,
                                    const std::function<bool()>& stopRequested) {
    FoldersRestoreResult result;
    std::vector<fs::path> strings;
    // The reference is copied into an optional so that a Request can be built from it.
    const std::optional<fs::path> bundle = request.bundle;
    for (const model::Choices& choices : request.perFolder) {
        const std::string& language = choices.languageText;
        platform::Alert refusal;
        const std::optional<fs::path> found = locate(
            context, {bundle, choices, request.innerFontName},
            [&](const fs::path&) { return dialogtexts::restoreNotFoundAlert(language); }, refusal);
        if (!found) {
            result.alerts = {refusal};
            return result;
        }
        strings.push_back(*found);
    }
    for (const model::Choices& choices : request.perFolder)
        if (!context.platform.messages.ask(dialogtexts::restoreQuestion(choices.languageText))) return result;
    try {
        const patcher::FoldersRestored restored =
            patcher::RestoreFoldersAsShipped(strings, servicesOf(context), stopRequested);
        result.stopped = restored.stopped;
        // A password request that failed failed for every folder alike: one dialog says so.
        if (!restored.reports.empty() && !restored.reports.front().permission) {
            // Only this one dialog is returned, with complete still false, even when several
            // folders were requested.
            result.alerts.push_back(
                dialogtexts::restoreAlert(restored.reports.front(), request.perFolder.front().languageText));
            return result;
        }
        result.complete = true;
        // reports may be fewer than perFolder after a stop; each index pairs a report with
        // perFolder[i] and afterwards[i], and at() throws if afterwards is shorter, which the
        // catch below handles.
        for (std::size_t i = 0; i < restored.reports.size(); ++i) {
            RestoreResult one;
            result.alerts.push_back(restoreOutcome(context, restored.reports[i], request.perFolder[i].languageText,
                                                   request.afterwards.at(i), one));
            result.complete = result.complete && one.complete;
        }
        // done counts the reports, so after a stop it tells how many leading folders were reached.
        result.done = restored.reports.size();
    } catch (const std::exception& e) {
        // Whatever escaped still ends in a dialog.
        result.complete = false;
        // Dialogs collected before the exception are kept, and the escaped one is added after
        // them.
        result.alerts.push_back(escapedAlert(e));
    }
    return result;
}

}  // namespace commands
