#include "core/BundleSearch.h"

#include "model/Bundle.h"
#include "model/ReadCaps.h"
#include "platform/AtomicFile.h"

#include <system_error>

namespace bundlesearch {

bool isFolder(const std::filesystem::path& item) {
    std::error_code error;
    return !item.empty() && std::filesystem::is_directory(item, error);
}

bool itemExists(const std::filesystem::path& item) {
    std::error_code error;
    return std::filesystem::exists(item, error);
}

// The file holds the path's bytes and nothing else, so any name a folder may have comes back as
// it was.
std::filesystem::path keptFolder(platform::SpecialFolders& folders) {
    const platform::Outcome<std::string> kept = platform::readFile(folders.preferences() / model::kBundleFolderFile,
                                                                   model::readCap(model::ReadFile::KeptFolder));
    if (!kept || kept.value().empty()) return {};
    return std::filesystem::path(kept.value());
}

void keepFolder(platform::SpecialFolders& folders, const std::filesystem::path& folder) {
    (void)platform::replaceFile(folders.preferences() / model::kBundleFolderFile, folder.native());
}

std::optional<std::filesystem::path> knownBundle(platform::SpecialFolders& folders) {
    // An Applications folder that cannot be determined leaves only the kept folder.
    const std::filesystem::path applications = folders.applications();
    // Without type and creator codes, a bundle is a folder.
    if (!applications.empty() && isFolder(applications / model::kBundleName)) return applications / model::kBundleName;
    // A chosen folder only needs to hold something of that name.
    const std::filesystem::path kept = keptFolder(folders);
    if (!kept.empty() && itemExists(kept / model::kBundleName)) return kept / model::kBundleName;
    return std::nullopt;
}

}  // namespace bundlesearch
