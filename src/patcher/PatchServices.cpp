#include "patcher/PatchServices.h"

#include "model/Bundle.h"

#include <unistd.h>

namespace patcher {

PatchServices patchServices(platform::Platform& platform, std::function<void()> whileWaiting) {
    return PatchServices{platform.preferences,
                         platform.launcher,
                         platform.plistConverter,
                         platform.folders.grantHelper(),
                         platform.folders.resources() / model::kGenreListFile,
                         platform.folders.temporary(),
                         ::getuid(),
                         platform.launcher.alreadyElevated(),
                         std::move(whileWaiting)};
}

PreviewServices planServices(const PatchServices& services) {
    return PreviewServices{services.preferences, services.converter, services.genreList, services.scratchFolder};
}

PreviewServices previewServices(platform::Platform& platform) {
    // Copies are converted outside the bundle: the preview writes nothing of iTunes'.
    return PreviewServices{platform.preferences, platform.plistConverter,
                           platform.folders.resources() / model::kGenreListFile, platform.folders.temporary()};
}

}  // namespace patcher
