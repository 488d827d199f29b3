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
    EXPECT_NE(error.find("Not a directory"), std::string::npos) << error;
    EXPECT_EQ(readFile(file), "old");

    // A folder in place of the file: the rename fails, and nothing is left behind.
    fs::create_directories(dir / "folder");
    EXPECT_FALSE(platform::replaceFileAtomically(dir / "folder", "x"));
    EXPECT_TRUE(fs::is_directory(dir / "folder"));
    EXPECT_EQ(entries(dir.path()), 2u);
}

TEST(AtomicFile, ModesAreKeptOrGivenNeverWidened) {
    TempDir dir;
    const fs::path file = dir / "private";
    ASSERT_TRUE(platform::replaceFile(file, "secret", {.mode = 0600}));
    EXPECT_EQ(modeOf(file), 0600u);
    // A replacement keeps what the file had, even where the umask would give more.
    const mode_t mask = ::umask(0);
    const bool replaced = platform::replaceFile(file, "still secret").ok();
    ::umask(mask);
    ASSERT_TRUE(replaced);
    EXPECT_EQ(modeOf(file), 0600u);
    EXPECT_EQ(readFile(file), "still secret");
}

TEST(AtomicFile, ALinkIsReplacedOrWrittenThroughAsAsked) {
    TempDir dir;
    fs::create_directories(dir / "dotfiles");
    const fs::path target = dir / "dotfiles" / "prefs";
    ASSERT_TRUE(platform::replaceFile(target, "old"));
    fs::create_symlink(target, dir / "through");
    fs::create_symlink(target, dir / "replaced");

    ASSERT_TRUE(platform::replaceFile(dir / "through", "new", {.throughLink = true}));
    EXPECT_TRUE(fs::is_symlink(dir / "through"));
    EXPECT_EQ(readFile(target), "new");

    // Without asking, the link itself gives way and nothing it points at changes.
    ASSERT_TRUE(platform::replaceFile(dir / "replaced", "other"));
    EXPECT_FALSE(fs::is_symlink(dir / "replaced"));
    EXPECT_EQ(readFile(target), "new");
}

TEST(ReadFile, SaysWhyItReadNothing) {
    TempDir dir;
    testutil::writeFile(dir / "small", "abc");
    EXPECT_EQ(platform::readFile(dir / "small").value(), "abc");
    EXPECT_EQ(platform::readFile(dir / "missing").failure().kind, platform::FailureKind::NotFound);
    fs::create_directories(dir / "folder");
    EXPECT_EQ(platform::readFile(dir / "folder").failure().kind, platform::FailureKind::NotARegularItem);
    // A sparse terabyte is refused by its size, without a byte read or reserved.
    { std::ofstream big(dir / "big", std::ios::binary); }
    fs::resize_file(dir / "big", std::uintmax_t{1} << 40);
    EXPECT_EQ(platform::readFile(dir / "big").failure().kind, platform::FailureKind::TooLarge);
    EXPECT_EQ(platform::readFile(dir / "small", 2).failure().kind, platform::FailureKind::TooLarge);
}

TEST(TemporaryFile, NamedAsTheProgramsLeftoversAndGoneAfterwards) {
    TempDir dir;
    fs::path made;
    {
        platform::TemporaryFile temp(dir / "TextStyles.plist");
        ASSERT_TRUE(temp.created());
        ASSERT_TRUE(temp.write("x"));
        made = temp.path();
        EXPECT_EQ(made.parent_path(), dir.path());
        EXPECT_TRUE(platform::isLeftover(made.filename().string(), "TextStyles.plist"));
        EXPECT_EQ(modeOf(made), 0600u);
    }
    EXPECT_FALSE(fs::exists(made));
    for (const char* other : {".TextStyles.plist.velarion-", ".TextStyles.plist.velarion-ab", "TextStyles.plist",
                              ".Other.plist.velarion-abcdef", ".TextStyles.plist.velarion-ab/def"})
        EXPECT_FALSE(platform::isLeftover(other, "TextStyles.plist")) << other;
}
