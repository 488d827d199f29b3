#include "patcher/PermissionStep.h"

#include "platform/PermissionScript.h"
#include "privileged/AuthorizationShell.h"

#include <optional>

namespace fs = std::filesystem;

namespace patcher {
namespace {

constexpr int kPollWaitMs = 50;

// Runs the script as administrator and waits for its output to end.
platform::Outcome<> runPermissionScript(const fs::path& script, const PatchServices& services) {
    AuthorizationShell shell(services.launcher);
    shell.Waiting = services.whileWaiting;
    if (!shell.AuthorizeAndExecute("/bin/sh", {script.string()}))
        return platform::failure(shell.ErrorNumber() == 0 ? platform::FailureKind::Cancelled
                                                          : platform::FailureKind::NotAuthorized);
    for (;;) {
        shell.Poll();
        if (!shell.Live()) return {};
        shell.WaitForData(kPollWaitMs);
        if (services.whileWaiting) services.whileWaiting();
    }
}

}  // namespace

platform::Outcome<> openPermissions(const fs::path& localizableStrings, const PatchServices& services) {
    const std::optional<fs::path> script =
        services.scripts.create(services.home, platform::permissionScriptText(localizableStrings, services.user));
    if (!script) return platform::failure(platform::FailureKind::WriteFailed, services.home / ".velarion.sh");
    // /bin/sh is given the script, so a script left without its x bit still runs.
    services.scripts.makeExecutable(*script);
    const platform::Outcome<> ran = runPermissionScript(*script, services);
    services.scripts.remove(*script);
    return ran;
}

}  // namespace patcher
