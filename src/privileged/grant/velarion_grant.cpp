// velarion-grant: run as root through pkexec (and refusing to run otherwise), it hands iTunes
// language folders and their two resource files to the user, so that the patch can then rewrite
// them with the user's own rights. It takes the folders as its arguments and the user from pkexec
// (PKEXEC_UID), never from an argument; it acts only on descriptors opened by walking the path
// from "/" without following any link, hands over only what root's own bundle holds, and changes
// the owner only: the modes stay, so nobody else gains write access to what iTunes loads. Its
// argument, output and exit statuses: privileged/GrantProtocol.h.
#include "model/Bundle.h"
#include "platform/AuthorizedMarker.h"
#include "platform/SafeFolder.h"
#include "privileged/GrantProtocol.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {

using grant::GrantExit;

// Unbuffered, so each line is out before the next step is taken. When nobody reads, the work is
// still done, or refused, as it would be.
void say(std::string_view text) { platform::writeAll(STDOUT_FILENO, text); }

int refuse(std::string_view item, int error, GrantExit status) {
    say(grant::resultLine(item, error != 0 ? error : EIO));
    return static_cast<int>(status);
}

// A closed standard stream would make the next descriptor opened here stand in for it.
void keepStandardStreamsOpen() {
    for (int fd = 0; fd < 3; ++fd) {
        if (::fcntl(fd, F_GETFD) < 0 && ::open("/dev/null", O_RDWR) != fd)
            std::_Exit(static_cast<int>(GrantExit::BadArgument));
    }
}

struct Item {
    std::string_view name;
    platform::UniqueFd fd;
    struct stat st {};
};

// The bundle's folders above the language folder, from the ".app" folder down, as opened.
using Above = std::array<struct stat, 3>;

// The folder, walked to from "/" through the bundle's folders (whose states `above` keeps, so
// that what is checked of them is what was walked through), and its two files, each checked
// before any is handed over: a refusal changes nothing.
int openItems(const std::filesystem::path& folder, std::array<Item, 3>& items, Above& above) {
    const std::filesystem::path bundle = folder.parent_path().parent_path().parent_path();
    platform::Outcome<platform::UniqueFd> at = platform::openFolder(bundle);
    for (std::size_t level = 0; at && level < above.size(); ++level) {
        if (::fstat(at->get(), &above[level]) != 0) return refuse(grant::kFolderItem, errno, GrantExit::FolderRefused);
        std::filesystem::path next = folder;
        for (std::size_t up = level + 1; up < above.size(); ++up) next = next.parent_path();
        at = platform::openFolderIn(at->get(), next.filename().native(), next);
    }
    if (!at) return refuse(grant::kFolderItem, at.failure().error, GrantExit::FolderRefused);
    platform::Outcome<struct stat> checked = platform::checkFolder(at->get(), folder);
    if (!checked) return refuse(grant::kFolderItem, checked.failure().error, GrantExit::FolderRefused);
    items = {{{grant::kFolderItem, std::move(*at), *checked},
              {model::kTextStylesFile, {}, {}},
              {model::kLocalizableFile, {}, {}}}};
    for (Item& item : items) {
        if (item.fd) continue;
        const std::filesystem::path path = folder / item.name;
        platform::Outcome<platform::UniqueFd> file = platform::openFileIn(items[0].fd.get(), item.name, path);
        if (!file) return refuse(item.name, file.failure().error, GrantExit::FileRefused);
        checked = platform::checkSingleFile(file->get(), path);
        if (!checked) return refuse(item.name, checked.failure().error, GrantExit::FileRefused);
        item.fd = std::move(*file);
        item.st = *checked;
    }
    return static_cast<int>(GrantExit::Done);
}

bool rootsAlone(const struct stat& st) { return st.st_uid == 0 && (st.st_mode & (S_IWGRP | S_IWOTH)) == 0; }

// What root hands over must have come from root: the ".app" folder and every folder below it
// down to the language folder are root's and nobody else may write them, so nobody but root can
// have put the items there.
int checkRootsBundle(const Above& above, const Item& languageFolder) {
    // The result lines name them from the language folder up.
    for (std::size_t level = 0; level < above.size(); ++level) {
        if (!rootsAlone(above[level]))
            return refuse(grant::kAboveFolderItems[above.size() - 1 - level], EPERM, GrantExit::NotRootsBundle);
    }
    if (!rootsAlone(languageFolder.st)) return refuse(grant::kFolderItem, EPERM, GrantExit::NotRootsBundle);
    return static_cast<int>(GrantExit::Done);
}

int handOver(const std::array<Item, 3>& items, uid_t user) {
    bool all = true;
    for (const Item& item : items) {
        const int error = ::fchown(item.fd.get(), user, static_cast<gid_t>(-1)) == 0 ? 0 : errno;
        say(grant::resultLine(item.name, error));
        all = all && error == 0;
    }
    return static_cast<int>(all ? GrantExit::Done : GrantExit::HandoverFailed);
}

// One language folder's items and the bundle's folders above it, as opened and checked.
struct Folder {
    std::array<Item, 3> items;
    Above above{};
};

// Opens and checks the folder; nothing is handed over yet.
int checkFolder(const std::filesystem::path& path, Folder& folder, uid_t user) {
    if (const int opened = openItems(path, folder.items, folder.above); opened != 0) return opened;
    bool theirs = true;
    for (const Item& item : folder.items) theirs = theirs && item.st.st_uid == user;
    // Already the user's: nothing to hand over, and nothing to ask of the bundle.
    if (theirs) return static_cast<int>(GrantExit::Done);
    return checkRootsBundle(folder.above, folder.items[0]);
}

}  // namespace

int main(int argc, char** argv) {
    keepStandardStreamsOpen();
    ::signal(SIGPIPE, SIG_IGN);
    say(std::string(platform::kAuthorizedMarker) + "\n");

    const int count = argc - 1;
    if (count < 1 || count > grant::kMostFolders) return refuse(grant::kArgumentItem, EINVAL, GrantExit::BadArgument);
    // Each folder's lines are told apart only when there are several.
    const auto announce = [count](int index) {
        if (count > 1) say(grant::folderLine(static_cast<std::size_t>(index)));
    };
    for (int i = 0; i < count; ++i) {
        if (grant::isLanguageFolderPath(argv[i + 1])) continue;
        announce(i);
        return refuse(grant::kArgumentItem, EINVAL, GrantExit::BadArgument);
    }
    // Started by anyone but pkexec, the helper would take its user from an environment of the
    // caller's making.
    const char* pkexecUid = std::getenv("PKEXEC_UID");
    if (::getuid() != 0 || pkexecUid == nullptr) return refuse(grant::kUserItem, EPERM, GrantExit::BadUser);
    const std::optional<uid_t> user = grant::handoverUser(pkexecUid, ::getuid());
    if (!user) return refuse(grant::kUserItem, EINVAL, GrantExit::BadUser);

    // Every folder checked before any is handed over: a refusal changes nothing anywhere.
    std::vector<Folder> folders(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        announce(i);
        if (const int checked = checkFolder(argv[i + 1], folders[std::size_t(i)], *user); checked != 0) return checked;
    }
    bool all = true;
    for (int i = 0; i < count; ++i) {
        announce(i);
        all = handOver(folders[std::size_t(i)].items, *user) == 0 && all;
    }
    return static_cast<int>(all ? GrantExit::Done : GrantExit::HandoverFailed);
}
