// velarion-grant: run as root (through pkexec, or by the program when it already runs as root),
// it hands one iTunes language folder and its two resource files to the user, so that the patch
// can then rewrite them with the user's own rights. It takes the folder as its only argument and
// the user from pkexec (PKEXEC_UID), never from an argument; it acts only on descriptors opened
// by walking the path from "/" without following any link, and changes the owner only: the modes
// stay, so nobody else gains write access to what iTunes loads. Its argument, output and exit
// statuses: privileged/GrantProtocol.h.
#include "model/Bundle.h"
#include "platform/Platform.h"
#include "platform/SafeFolder.h"
#include "privileged/GrantProtocol.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <string>
#include <string_view>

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
};

}  // namespace

int main(int argc, char** argv) {
    keepStandardStreamsOpen();
    ::signal(SIGPIPE, SIG_IGN);
    say(std::string(platform::kAuthorizedMarker) + "\n");

    if (argc != 2 || !grant::isLanguageFolderPath(argv[1]))
        return refuse(grant::kArgumentItem, EINVAL, GrantExit::BadArgument);
    const std::optional<uid_t> user = grant::handoverUser(std::getenv("PKEXEC_UID"), ::getuid());
    if (!user) return refuse(grant::kUserItem, EINVAL, GrantExit::BadUser);

    const std::filesystem::path folder = argv[1];
    platform::Outcome<platform::UniqueFd> opened = platform::openFolder(folder);
    if (!opened) return refuse(grant::kFolderItem, opened.failure().error, GrantExit::FolderRefused);
    if (auto checked = platform::checkFolder(opened->get(), folder); !checked)
        return refuse(grant::kFolderItem, checked.failure().error, GrantExit::FolderRefused);

    // Every item checked before any is handed over: a refusal changes nothing.
    std::array<Item, 3> items{
        {{grant::kFolderItem, std::move(*opened)}, {model::kTextStylesFile, {}}, {model::kLocalizableFile, {}}}};
    for (Item& item : items) {
        if (item.fd) continue;
        const std::filesystem::path path = folder / item.name;
        platform::Outcome<platform::UniqueFd> file = platform::openFileIn(items[0].fd.get(), item.name, path);
        if (!file) return refuse(item.name, file.failure().error, GrantExit::FileRefused);
        if (auto checked = platform::checkSingleFile(file->get(), path); !checked)
            return refuse(item.name, checked.failure().error, GrantExit::FileRefused);
        item.fd = std::move(*file);
    }

    bool all = true;
    for (const Item& item : items) {
        const int error = ::fchown(item.fd.get(), *user, static_cast<gid_t>(-1)) == 0 ? 0 : errno;
        say(grant::resultLine(item.name, error));
        all = all && error == 0;
    }
    return static_cast<int>(all ? GrantExit::Done : GrantExit::HandoverFailed);
}
