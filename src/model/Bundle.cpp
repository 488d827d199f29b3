/*
 * Builds paths inside an iTunes bundle and checks whether a language folder is present.
 */
#include "model/Bundle.h"

#include <string>
#include <system_error>

namespace model {

std::filesystem::path bundleResources(const std::filesystem::path& bundle) { return bundle / "Contents" / "Resources"; }

std::filesystem::path languageFolder(const std::filesystem::path& bundle, std::string_view folderName) {
    std::string name(folderName);
    name += kLanguageFolderSuffix;
    return bundleResources(bundle) / name;
}

bool holdsLanguage(const std::filesystem::path& bundle, std::string_view folderName) {
    std::error_code ec;
    // With the error_code overload, a path that cannot be checked yields false instead of
    // throwing.
    return std::filesystem::exists(languageFolder(bundle, folderName) / kLocalizableFile, ec);
}

}  // namespace model
