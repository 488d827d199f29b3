#include "patcher/ApplyPatch.h"

#include "patcher/GenrePatch.h"
#include "patcher/PreferenceCommands.h"
#include "patcher/TextStyles.h"
#include "platform/PermissionScript.h"
#include "privileged/AuthorizationShell.h"

#include <exception>

namespace fs = std::filesystem;

namespace patcher {
namespace {

constexpr int kPollWaitMs = 50;

// Runs the script as administrator and waits for its output to end.
bool runPermissionScript(const fs::path& script, const PatchServices& services) {
    AuthorizationShell shell(services.launcher);
    shell.Waiting = services.whileWaiting;
    if (!shell.AuthorizeAndExecute("/bin/sh", {script.string()})) return false;
    for (;;) {
        shell.Poll();
        if (!shell.Live()) return true;
        shell.WaitForData(kPollWaitMs);
        if (services.whileWaiting) services.whileWaiting();
    }
}

bool openPermissions(const fs::path& localizableStrings, const PatchServices& services) {
    const std::optional<fs::path> script =
        services.scripts.create(services.home, platform::permissionScriptText(localizableStrings, services.user));
    if (!script) return false;
    // /bin/sh is given the script, so a script left without its x bit still runs.
    services.scripts.makeExecutable(*script);
    const bool ran = runPermissionScript(*script, services);
    services.scripts.remove(*script);
    return ran;
}

bool patch(const fs::path& localizableStrings, const model::Choices& choices,
           const std::vector<std::string>& innerFontName, const PatchServices& services) {
    // All nine are written whatever happens later; one that could not be stored still fails
    // the patch rather than be reported as done.
    bool preferencesWritten = true;
    for (const PreferenceWrite& w : preferenceWrites(choices))
        preferencesWritten &= services.preferences.write(w.key, w.value);

    if (!openPermissions(localizableStrings, services)) return false;
    if (!rewriteTextStyles(localizableStrings.parent_path(), choices, innerFontName)) return false;
    const bool localize = choices.selected("chgGnrDefaultButton");
    if (!patchGenres(localizableStrings, localize, services.genreList, services.converter)) return false;
    return preferencesWritten;
}

}  // namespace

bool ApplyPatch(const fs::path& localizableStrings, const model::Choices& choices,
                const std::vector<std::string>& innerFontName, const PatchServices& services) {
    try {
        // The script names the folder for a shell that may start anywhere.
        return patch(fs::absolute(localizableStrings), choices, innerFontName, services);
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace patcher
