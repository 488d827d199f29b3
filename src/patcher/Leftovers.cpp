#include "patcher/Leftovers.h"

#include "model/Bundle.h"
#include "model/SettingsModel.h"
#include "platform/AtomicFile.h"
#include "platform/SafeFolder.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string_view>

namespace fs = std::filesystem;

namespace patcher {

namespace {

// The files the program replaces in each kind of folder.
constexpr std::string_view kBundleFiles[] = {model::kTextStylesFile, model::kTextStylesBackup, model::kLocalizableFile,
                                             model::kLocalizableBackup};
constexpr std::string_view kPreferenceFiles[] = {model::kSettingsFileName, model::kPreferenceDomainFile,
                                                 model::kPreferenceBackup};

template <std::size_t N>
bool isOurs(std::string_view name, const std::string_view (&names)[N]) {
    for (const std::string_view of : names)
        if (platform::isLeftover(name, of)) return true;
    return false;
}

template <std::size_t N>
void sweep(const fs::path& folder, const std::string_view (&names)[N], std::vector<fs::path>& removed) {
    if (!folder.is_absolute()) return;
    const platform::Outcome<platform::UniqueFd> open = platform::openFolder(folder);
    if (!open) return;
    // The listing gets a descriptor of its own; removals go through the one that stays open.
    const int copy = ::fcntl(open->get(), F_DUPFD_CLOEXEC, 0);
    if (copy < 0) return;
    DIR* listing = ::fdopendir(copy);
    if (!listing) {
        ::close(copy);
        return;
    }
    const uid_t self = ::geteuid();
    while (const dirent* entry = ::readdir(listing)) {
        const std::string_view name = entry->d_name;
        if (!isOurs(name, names)) continue;
        // Only a plain file of our own: never a link, a folder or another account's file.
        struct stat st {};
        if (::fstatat(open->get(), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
        if (!S_ISREG(st.st_mode) || st.st_uid != self) continue;
        if (::unlinkat(open->get(), entry->d_name, 0) == 0) removed.push_back(folder / name);
    }
    ::closedir(listing);
}

}  // namespace

std::vector<fs::path> removeLeftovers(const fs::path& bundle, const fs::path& preferences) {
    std::vector<fs::path> removed;
    for (const model::Language& language : model::kLanguages)
        sweep(model::languageFolder(bundle, language.folder), kBundleFiles, removed);
    if (!preferences.empty()) sweep(preferences, kPreferenceFiles, removed);
    return removed;
}

}  // namespace patcher
