#include "patcher/Leftovers.h"

#include "model/Bundle.h"
#include "model/SettingsModel.h"
#include "platform/AtomicFile.h"

#include <unistd.h>

#include <initializer_list>
#include <string_view>

namespace fs = std::filesystem;

namespace patcher {

namespace {

// The files the program replaces in each kind of folder.
constexpr std::string_view kBundleFiles[] = {model::kTextStylesFile, model::kTextStylesBackup, model::kLocalizableFile,
                                             model::kLocalizableBackup};
constexpr std::string_view kPreferenceFiles[] = {model::kSettingsFileName, model::kPreferenceDomainFile,
                                                 model::kPreferenceBackup};
constexpr std::string_view kScratchFiles[] = {model::kLocalizableFile};

template <std::size_t N>
void sweep(const fs::path& folder, const std::string_view (&names)[N], std::vector<fs::path>& removed) {
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        for (const std::string_view of : names) {
            // Only a plain file is taken: never a link, a folder or what else stands there.
            if (!platform::isLeftover(name, of) || !it->is_regular_file(ec) || it->is_symlink(ec)) continue;
            if (::unlink(it->path().c_str()) == 0) removed.push_back(it->path());
            break;
        }
    }
}

}  // namespace

std::vector<fs::path> removeLeftovers(const fs::path& bundle, const fs::path& preferences, const fs::path& temporary) {
    std::vector<fs::path> removed;
    for (const model::Language& language : model::kLanguages)
        sweep(model::languageFolder(bundle, language.folder), kBundleFiles, removed);
    if (!preferences.empty()) sweep(preferences, kPreferenceFiles, removed);
    if (!temporary.empty()) sweep(temporary, kScratchFiles, removed);
    return removed;
}

}  // namespace patcher
