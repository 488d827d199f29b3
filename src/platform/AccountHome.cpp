#include "platform/AccountHome.h"

#include <cerrno>
#include <cstdlib>
#include <string>
#include <vector>

#include <pwd.h>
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

}  // namespace

fs::path passwordDatabaseHome() {
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    while (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == ERANGE &&
           buffer.size() < (1u << 20))
        buffer.resize(buffer.size() * 2);
    if (found == nullptr || found->pw_dir == nullptr) return {};
    const fs::path home = found->pw_dir;
    return usableHome(home) ? home : fs::path();
}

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
    const fs::path home = accountHome();
    if (home.empty()) return false;
    if (environmentFolder("HOME") != home) ::setenv("HOME", home.c_str(), 1);
    return true;
}

}  // namespace platform
