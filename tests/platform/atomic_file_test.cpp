// Atomic replacement: content, permission bits, and failures that leave the old file whole.
#include "platform/AtomicFile.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "support/TestFiles.h"

namespace fs = std::filesystem;
using testutil::readFile;
using testutil::TempDir;

namespace {

std::size_t entries(const fs::path& dir) {
    return static_cast<std::size_t>(std::distance(fs::directory_iterator(dir), fs::directory_iterator()));
}

mode_t modeOf(const fs::path& p) {
    struct stat st {};
    ::stat(p.c_str(), &st);
    return st.st_mode & 07777;
}

}  // namespace

TEST(AtomicFile, CreatesAndReplacesKeepingPermissions) {
    TempDir dir;
    const fs::path file = dir / "f";
    std::string error;
    ASSERT_TRUE(platform::replaceFileAtomically(file, std::string("one\0two", 7), &error)) << error;
    EXPECT_EQ(readFile(file), std::string("one\0two", 7));
    const mode_t mask = ::umask(022);
    ::umask(mask);
    EXPECT_EQ(modeOf(file), 0666u & ~mask);  // not the temporary file's 0600

    ASSERT_EQ(::chmod(file.c_str(), 0640), 0);
    ASSERT_TRUE(platform::replaceFileAtomically(file, "new"));
    EXPECT_EQ(readFile(file), "new");
    EXPECT_EQ(modeOf(file), 0640u);
    EXPECT_EQ(entries(dir.path()), 1u);
}

TEST(AtomicFile, FailuresLeaveTheOldFile) {
    TempDir dir;
    const fs::path file = dir / "f";
    ASSERT_TRUE(platform::replaceFileAtomically(file, "old"));

    // The writer gives up half-way.
    std::string error;
    EXPECT_FALSE(platform::replaceFileAtomically(
        file, [](int fd) { return ::write(fd, "half", 4) == 4 && false; }, &error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(readFile(file), "old");
    EXPECT_EQ(entries(dir.path()), 1u);

    // A folder below a regular file cannot hold the temporary file, even for root.
    error.clear();
    EXPECT_FALSE(platform::replaceFileAtomically(file / "below", "x", &error));
    EXPECT_NE(error.find("temporary"), std::string::npos) << error;
    EXPECT_EQ(readFile(file), "old");

    // A folder in place of the file: the rename fails, and nothing is left behind.
    fs::create_directories(dir / "folder");
    EXPECT_FALSE(platform::replaceFileAtomically(dir / "folder", "x"));
    EXPECT_TRUE(fs::is_directory(dir / "folder"));
    EXPECT_EQ(entries(dir.path()), 2u);
}
