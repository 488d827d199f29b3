/*
 * Gathers the services of the patch and of the preview from the running platform, and derives the
 * plan's reading services from a patch's.
 */
#include "patcher/PatchServices.h"

#include "model/Bundle.h"

#include <unistd.h>

namespace patcher {

// The user is the process's real user ID and asRoot is what the launcher reports;
// handOverOnlyWhenNeeded keeps its default of false.
PatchServices patchServices(platform::Platform& platform, std::function<void()> whileWaiting) {
    return PatchServices{platform.preferences,
                         platform.launcher,
                         platform.plistConverter,
                         platform.folders.grantHelper(),
                         platform.folders.resources() / model::kGenreListFile,
                         ::getuid(),
                         platform.launcher.alreadyElevated(),
                         std::move(whileWaiting)};
}

PreviewServices planServices(const PatchServices& services) {
    // The plan is worked out on one thread, whatever the caller waits on.
    return PreviewServices{services.preferences, services.converter, services.genreList, {}};
}

PreviewServices previewServices(platform::Platform& platform, std::function<void()> whileWaiting) {
    return PreviewServices{platform.preferences, platform.plistConverter,
                           platform.folders.resources() / model::kGenreListFile, std::move(whileWaiting)};
}

}  // namespace patcher
