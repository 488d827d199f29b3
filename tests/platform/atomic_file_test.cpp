// Atomic replacement: content, permission bits, and failures that leave the old file whole.
#include "platform/AtomicFile.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/fsuid.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "support/Processes.h"
#include "support/TestFiles.h"

namespace fs = std::filesystem;
using testutil::readFile;
using testutil::TempDir;

namespace {

std::size_t entries(const fs::path& dir) {
    return static_cast<std::size_t>(std::distance(fs::directory_iterator(dir), fs::directory_iterator()));
}

// As the property-list document saves: a user's link is written through.
constexpr platform::ReplaceOptions kAsTheDocument{.throughLink = true};

mode_t modeOf(const fs::path& p) {
    struct stat st {};
    ::stat(p.c_str(), &st);
    return st.st_mode & 07777;
}

}  // namespace

TEST(AtomicFile, CreatesAndReplacesKeepingPermissions) {
    TempDir dir;
    const fs::path file = dir / "f";
    const platform::Outcome<> created = platform::replaceFile(file, std::string("one\0two", 7), kAsTheDocument);
    ASSERT_TRUE(created) << created.failure().reason;
    EXPECT_EQ(readFile(file), std::string("one\0two", 7));
    const mode_t mask = ::umask(022);
    ::umask(mask);
    EXPECT_EQ(modeOf(file), 0666u & ~mask);  // not the temporary file's 0600

    ASSERT_EQ(::chmod(file.c_str(), 0640), 0);
    ASSERT_TRUE(platform::replaceFile(file, "new", kAsTheDocument));
    EXPECT_EQ(readFile(file), "new");
    EXPECT_EQ(modeOf(file), 0640u);
    EXPECT_EQ(entries(dir.path()), 1u);
}

TEST(AtomicFile, FailuresLeaveTheOldFile) {
    TempDir dir;
    const fs::path file = dir / "f";
    ASSERT_TRUE(platform::replaceFile(file, "old", kAsTheDocument));

    // The writer gives up half-way.
    const platform::Outcome<> abandoned = platform::replaceFile(
        file,
        [](int fd) {
            [[maybe_unused]] const ssize_t written = ::write(fd, "half", 4);
            return false;
        },
        kAsTheDocument);
    ASSERT_FALSE(abandoned);
    EXPECT_EQ(abandoned.failure().kind, platform::FailureKind::WriteFailed);
    EXPECT_EQ(abandoned.failure().item, file);
    EXPECT_EQ(readFile(file), "old");
    EXPECT_EQ(entries(dir.path()), 1u);

    // A folder below a regular file cannot hold the temporary file, even for root.
    const platform::Outcome<> below = platform::replaceFile(file / "below", "x", kAsTheDocument);
    ASSERT_FALSE(below);
    EXPECT_EQ(below.failure().error, ENOTDIR);
    EXPECT_NE(below.failure().reason.find("Not a directory"), std::string::npos) << below.failure().reason;
    EXPECT_EQ(readFile(file), "old");

    // A folder in place of the file: the rename fails, and nothing is left behind.
    fs::create_directories(dir / "folder");
    EXPECT_FALSE(platform::replaceFile(dir / "folder", "x", kAsTheDocument));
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

// Root goes through a link only when it is root's own: another account's link to a root-only file
// is neither read nor written through; the link itself is what a replacement replaces.
TEST(AtomicFile, RootFollowsNoLinkItDidNotMake) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root's links are told apart";
    TempDir dir;
    const fs::path secret = dir / "secret";
    testutil::writeFile(secret, "root's alone");
    ::chmod(secret.c_str(), 0600);
    fs::create_symlink(secret, dir / "roots");
    fs::create_symlink(secret, dir / "users");
    ASSERT_EQ(::lchown((dir / "users").c_str(), 4242, 4242), 0);

    EXPECT_TRUE(platform::mayFollow(dir / "roots"));
    EXPECT_FALSE(platform::mayFollow(dir / "users"));
    EXPECT_TRUE(platform::mayFollow(secret));
    EXPECT_EQ(platform::readFile(dir / "roots", platform::kNoReadCap).value(), "root's alone");
    const platform::Outcome<std::string> read = platform::readFile(dir / "users", platform::kNoReadCap);
    ASSERT_FALSE(read);
    EXPECT_EQ(read.failure().kind, platform::FailureKind::NotARegularItem);

    ASSERT_TRUE(platform::replaceFile(dir / "users", "written", {.throughLink = true}));
    EXPECT_FALSE(fs::is_symlink(dir / "users"));
    EXPECT_EQ(readFile(dir / "users"), "written");
    EXPECT_EQ(readFile(secret), "root's alone");
}

// Run by the test below under strace, which makes the second fsync (the folder's, after the file's
// own) fail with the error named in VELARION_FOLDER_SYNC_FAILS.
TEST(AtomicFile, FolderSyncUnderInjectedFailure) {
    const char* injected = std::getenv("VELARION_FOLDER_SYNC_FAILS");
    if (!injected) GTEST_SKIP() << "run by FolderSyncFailureIsAWriteFailure";
    testutil::TempDir dir;
    const fs::path file = dir / "f";
    testutil::writeFile(file, "old");
    const platform::Outcome<> done = platform::replaceFile(file, "new");
    EXPECT_EQ(readFile(file), "new");  // in place either way
    if (std::string(injected) == "EINVAL") {
        EXPECT_TRUE(done.ok()) << done.failure().reason;  // a file system without folder syncs
    } else {
        ASSERT_FALSE(done.ok());
        EXPECT_EQ(done.failure().kind, platform::FailureKind::WriteFailed);
        EXPECT_EQ(done.failure().item, file);
        EXPECT_EQ(done.failure().error, EIO);
    }
}

// The rename reaches the disk only once its folder is synced: a failed sync is a failed write.
TEST(AtomicFile, FolderSyncFailureIsAWriteFailure) {
    if (std::getenv("VELARION_FOLDER_SYNC_FAILS")) GTEST_SKIP() << "the run under strace";
    if (::access("/usr/bin/strace", X_OK) != 0) GTEST_SKIP() << "strace is not installed";
    for (const char* error : {"EIO", "EINVAL"}) {
        SCOPED_TRACE(error);
        // LeakSanitizer cannot work under ptrace.
        const std::string command = std::string("ASAN_OPTIONS=\"$ASAN_OPTIONS:detect_leaks=0\" ") +
                                    "VELARION_FOLDER_SYNC_FAILS=" + error +
                                    " /usr/bin/strace -qq -o /dev/null -e trace=fsync -e inject=fsync:error=" + error +
                                    ":when=2 /proc/" + std::to_string(::getpid()) +
                                    "/exe --gtest_filter=AtomicFile.FolderSyncUnderInjectedFailure >/dev/null 2>&1";
        // ptrace may be refused (a container's seccomp): then strace cannot run anything.
        if (std::system("/usr/bin/strace -qq -o /dev/null /bin/true") != 0) GTEST_SKIP() << "ptrace is not allowed";
        EXPECT_EQ(std::system(command.c_str()), 0);
    }
}

// A folder its owner may search and write but not read (mode 0311) cannot be opened for the sync
// after a rename: the rename is done, and the folder is known as one that cannot be synced.
TEST(AtomicFile, AFolderThatCannotBeSyncedStillTakesTheRename) {
    if (::geteuid() != 0) GTEST_SKIP() << "the user is made by root";
    TempDir dir;
    const fs::path folder = dir / "searchable";
    fs::create_directories(folder);
    testutil::writeFile(folder / "f", "old");
    ASSERT_EQ(::chown(folder.c_str(), 4242, 4242), 0);
    ASSERT_EQ(::chown((folder / "f").c_str(), 4242, 4242), 0);
    ASSERT_EQ(::chmod(folder.c_str(), 0311), 0);
    const std::string outcome = testutil::asUser(4242, [&] {
        const platform::UniqueFd fd(::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
        const platform::Folder open{fd.get(), folder};
        const platform::Outcome<> replaced = platform::replaceFileIn(open, "f", "new");
        return std::string(replaced ? "replaced" : replaced.failure().reason) +
               (platform::canSyncFolder(open) ? ", syncable" : ", not syncable");
    });
    EXPECT_EQ(outcome, "replaced, not syncable");
    EXPECT_EQ(readFile(folder / "f"), "new");
    EXPECT_EQ(modeOf(folder / "f"), 0644u);
}

// Root writing in a folder another user owns does it as that user: the files it makes are the
// user's, in the folder's group, and never carry a set-id or sticky bit; in root's own folder a
// replacement keeps the owner it is given. Afterwards root is root again.
TEST(AtomicFile, RootWritesInAnotherUsersFolderAsThatUser) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root acts as another user";
    TempDir dir;
    const fs::path users = dir / "users";
    const fs::path roots = dir / "roots";
    fs::create_directories(users);
    fs::create_directories(roots);
    ASSERT_EQ(::chown(users.c_str(), 4242, 4343), 0);
    for (const fs::path& folder : {users, roots}) {
        SCOPED_TRACE(folder);
        const platform::UniqueFd fd(::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
        const platform::Folder open{fd.get(), folder};
        ASSERT_TRUE(
            platform::replaceFileIn(open, "f", "new", {.mode = 06755, .owner = platform::FileOwner{4444, 4545}}));
        struct stat st {};
        ASSERT_EQ(::lstat((folder / "f").c_str(), &st), 0);
        const bool usersFolder = folder == users;
        EXPECT_EQ(st.st_uid, usersFolder ? 4242u : 4444u);
        EXPECT_EQ(st.st_gid, usersFolder ? 4343u : 4545u);
        EXPECT_EQ(st.st_mode & 07777, 0755u);
        EXPECT_EQ(::setfsuid(static_cast<uid_t>(-1)), 0);
    }
}

TEST(ReadFile, SaysWhyItReadNothing) {
    TempDir dir;
    testutil::writeFile(dir / "small", "abc");
    EXPECT_EQ(platform::readFile(dir / "small", platform::kNoReadCap).value(), "abc");
    EXPECT_EQ(platform::readFile(dir / "missing", platform::kNoReadCap).failure().kind,
              platform::FailureKind::NotFound);
    fs::create_directories(dir / "folder");
    EXPECT_EQ(platform::readFile(dir / "folder", platform::kNoReadCap).failure().kind,
              platform::FailureKind::NotARegularItem);
    // A sparse terabyte is refused by its size, without a byte read or reserved; the failure
    // says the cap it passed.
    { std::ofstream big(dir / "big", std::ios::binary); }
    fs::resize_file(dir / "big", std::uintmax_t{1} << 40);
    const platform::Outcome<std::string> big = platform::readFile(dir / "big", std::size_t{1} << 39);
    EXPECT_EQ(big.failure().kind, platform::FailureKind::TooLarge);
    EXPECT_EQ(big.failure().cap, std::uint64_t{1} << 39);
    EXPECT_EQ(platform::readFile(dir / "small", 2).failure().kind, platform::FailureKind::TooLarge);
}

TEST(ReadFile, TakesWhatComesPastTheSizeItWasGiven) {
    // A file whose size says nothing of its content (the kernel's own report files say 0): read
    // to its end, and still held to the limit.
    const fs::path report = "/proc/self/maps";
    ASSERT_EQ(fs::file_size(report), 0u);
    const platform::Outcome<std::string> whole = platform::readFile(report, platform::kNoReadCap);
    ASSERT_TRUE(whole);
    EXPECT_NE(whole->find("[stack]"), std::string::npos);  // one of the last lines
    EXPECT_EQ(platform::readFile(report, 100).failure().kind, platform::FailureKind::TooLarge);
    // Exactly the stat size, in more than one read.
    TempDir dir;
    const std::string bytes(3 * (std::size_t{1} << 20) + 7, 'x');
    testutil::writeFile(dir / "exact", bytes);
    EXPECT_TRUE(platform::readFile(dir / "exact", platform::kNoReadCap).value() == bytes);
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
