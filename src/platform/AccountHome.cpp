#include "platform/AccountHome.h"

#include <cerrno>
#include <cstdlib>
#include <string>
#include <vector>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace platform {
namespace {

// An absolute folder that is not the root of the file system ("/", "//", "/." all are).
bool usableHome(const fs::path& folder) {
    return folder.is_absolute() && !folder.lexically_normal().relative_path().empty();
}

fs::path environmentFolder(const char* name) {
    const char* value = std::getenv(name);
    return value ? fs::path(value) : fs::path();
}

bool rootsAloneFolder(const struct stat& st, bool above) {
    if (!S_ISDIR(st.st_mode) || st.st_uid != 0) return false;
    return (st.st_mode & (S_IWGRP | S_IWOTH)) == 0 || (above && (st.st_mode & S_ISVTX) != 0);
}

// The folders of XDG's base directories that name a place for the program's or a library's files.
constexpr const char* kXdgHomes[] = {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"};

// The home of the account of `uid` from the password database, when it names a usable folder.
fs::path databaseHome(uid_t uid) {
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    while (::getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) == ERANGE && buffer.size() < (1u << 20))
        buffer.resize(buffer.size() * 2);
    if (found == nullptr || found->pw_dir == nullptr) return {};
    const fs::path home = found->pw_dir;
    return usableHome(home) ? home : fs::path();
}

void distrustUsersFolders() {
    if (!rootsOwnFolder(environmentFolder("HOME"))) {
        const fs::path root = databaseHome(0);
        if (root.empty())
            ::unsetenv("HOME");
        else
            ::setenv("HOME", root.c_str(), 1);
    }
    for (const char* name : kXdgHomes) {
        if (std::getenv(name) && !rootsOwnFolder(environmentFolder(name))) ::unsetenv(name);
    }
}

}  // namespace

bool rootsOwnFolder(const fs::path& folder) {
    if (!usableHome(folder)) return false;
    fs::path reached = "/";
    struct stat st {};
    if (::lstat("/", &st) != 0 || !rootsAloneFolder(st, true)) return false;
    // Through a link, ".." leads elsewhere than the text says: no path with one is taken.
    for (const fs::path& part : folder.relative_path())
        if (part == "..") return false;
    fs::path normal = folder.lexically_normal();
    if (normal.filename().empty()) normal = normal.parent_path();  // "/a/b/" is "/a/b"
    for (const fs::path& part : normal.relative_path()) {
        reached /= part;
        const bool last = reached == normal;
        if (::lstat(reached.c_str(), &st) != 0 || !rootsAloneFolder(st, !last)) return false;
    }
    return true;
}

fs::path passwordDatabaseHome() { return databaseHome(::getuid()); }

fs::path accountHome() {
    const fs::path home = environmentFolder("HOME");
    return usableHome(home) ? home : passwordDatabaseHome();
}

fs::path configHome() {
    const fs::path config = environmentFolder("XDG_CONFIG_HOME");
    if (config.is_absolute()) return config;
    const fs::path home = accountHome();
    return home.empty() ? home : home / ".config";
}

bool settleHome() {
    if (::geteuid() == 0) distrustUsersFolders();
    const fs::path home = accountHome();
    if (home.empty()) return false;
    if (environmentFolder("HOME") != home) ::setenv("HOME", home.c_str(), 1);
    return true;
}

}  // namespace platform
