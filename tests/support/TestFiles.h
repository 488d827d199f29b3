// Files and folders for tests: a temporary folder that cleans up after itself, and whole-file
// reads and writes.
#pragma once

#include <sys/stat.h>
#include <unistd.h>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace testutil {

// A fresh folder under the system's temporary folder, removed with everything in it.
class TempDir {
public:
    TempDir() {
        static std::atomic<int> serial{0};
        path_ = std::filesystem::temp_directory_path() /
                ("velarion-p-" + std::to_string(::getpid()) + "-" + std::to_string(++serial));
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(std::string_view name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

inline std::string readFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

inline void writeFile(const std::filesystem::path& p, std::string_view bytes) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Every name under the folders, links not followed, with "uid:gid mode mtime" (to the
// nanosecond) and, for a regular file, its bytes: what "left as it was" means.
inline std::map<std::string, std::string> treeState(const std::vector<std::filesystem::path>& folders) {
    std::map<std::string, std::string> names;
    for (const std::filesystem::path& folder : folders) {
        for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
            struct stat st {};
            ::lstat(entry.path().c_str(), &st);
            std::string state = std::to_string(st.st_uid) + ":" + std::to_string(st.st_gid) + " " +
                                std::to_string(st.st_mode) + " " + std::to_string(st.st_mtim.tv_sec) + "." +
                                std::to_string(st.st_mtim.tv_nsec);
            std::error_code ec;
            if (entry.is_regular_file(ec)) state += " " + readFile(entry.path());
            names[entry.path().string()] = state;
        }
    }
    return names;
}

}  // namespace testutil
