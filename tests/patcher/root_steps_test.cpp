// The steps as root, in a bundle whose folders others may control: the language folder is opened
// once, walked from "/" without following a link, and every read and write after that is by name
// in it, so no folder swapped for a link on the way can send root's writes somewhere else.
#include "PatchRig.h"
#include "patcher/GenrePatch.h"
#include "patcher/PatchFiles.h"
#include "patcher/RestoreAsShipped.h"
#include "patcher/TextStyles.h"
#include "support/Outcomes.h"
#include "support/TestFiles.h"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <map>
#include <string_view>
#include <vector>

using namespace patchrig;

namespace {

// A folder only root may enter, holding a language folder of its own: where an attacker's link
// would point.
struct RootOnly {
    fs::path root;
    fs::path folder;
    RootOnly(const Rig& rig, const fs::path& at) : root(at), folder(at / "Japanese.lproj") {
        fs::create_directories(root);
        fs::permissions(root, fs::perms::owner_all);
        fs::copy(rig.folder(), folder, fs::copy_options::recursive);
    }
};

// `place` moved aside to `aside` and a link to `target` put where it was.
void swapForLink(const fs::path& place, const fs::path& aside, const fs::path& target) {
    fs::rename(place, aside);
    fs::create_directory_symlink(target, place);
}

}  // namespace

TEST(RootSteps, ALinkAnywhereInTheBundleStopsTheApplyBeforeAnythingIsAsked) {
    if (::geteuid() != 0) GTEST_SKIP() << "the walk without links is root's";
    for (const char* linked : {"Contents", "Contents/Resources", "Contents/Resources/Japanese.lproj"}) {
        SCOPED_TRACE(linked);
        Rig rig;
        const fs::path bundle = rig.applications / "iTunes.app";
        const fs::path place = bundle / linked;
        const fs::path elsewhere = rig.dir / "elsewhere";
        fs::rename(place, elsewhere);
        fs::create_directory_symlink(elsewhere, place);
        const auto before = testutil::treeState({elsewhere, rig.prefsFolder});

        const platform::Outcome<> applied = rig.apply(defaults());
        ASSERT_FALSE(applied);
        EXPECT_EQ(applied.failure().kind, platform::FailureKind::NotARegularItem);
        EXPECT_EQ(applied.failure().error, ELOOP);
        EXPECT_EQ(applied.failure().item, place);
        EXPECT_TRUE(rig.launcher.calls.empty());
        EXPECT_TRUE(testutil::treeState({elsewhere, rig.prefsFolder}) == before);
    }
}

TEST(RootSteps, AFolderSwappedAfterTheReadIsNotWhereTheStepsWrite) {
    if (::geteuid() != 0) GTEST_SKIP() << "the walk without links is root's";
    Rig rig;
    RootOnly rootOnly(rig, rig.dir / "root-only");
    const std::string styles = readFile(rig.folder() / "TextStyles.plist");
    const std::string strings = readFile(rig.strings());
    const auto rootOnlyBefore = testutil::treeState({rootOnly.root});

    const platform::Outcome<patcher::OpenedFolder> opened = patcher::openLanguageFolder(rig.folder());
    ASSERT_TRUE(opened) << testutil::outcomeText(opened);
    const platform::Outcome<patcher::StylesPlan> stylesPlan =
        patcher::planTextStyles(opened->folder(), defaults(), rig.innerFontName);
    const platform::Outcome<patcher::GenrePlan> genrePlan =
        patcher::planGenreStep(opened->folder(), false, rig.genreList, rig.converter);
    ASSERT_TRUE(stylesPlan && genrePlan);

    // Between root's read and its writes the folder becomes a link into the root-only folder.
    const fs::path moved = rig.dir / "moved.lproj";
    swapForLink(rig.folder(), moved, rootOnly.folder);
    ASSERT_TRUE(patcher::writeTextStyles(opened->folder(), *stylesPlan));
    ASSERT_TRUE(patcher::writeGenres(opened->folder(), *genrePlan));

    EXPECT_TRUE(testutil::treeState({rootOnly.root}) == rootOnlyBefore);
    // The writes went where the reads came from, backups and all.
    EXPECT_EQ(readFile(moved / "backup_TextStyles1101.plist"), styles);
    EXPECT_EQ(readFile(moved / "TextStyles.plist"), stylesPlan->after);
    EXPECT_EQ(readFile(moved / "backup_Localizable1101.strings"), strings);
    EXPECT_EQ(readFile(moved / "Localizable.strings"), genrePlan->patched);
}

TEST(RootSteps, AFolderSwappedDuringThePromptStopsTheApplyWithNothingWritten) {
    if (::geteuid() != 0) GTEST_SKIP() << "the walk without links is root's";
    Rig rig;
    RootOnly rootOnly(rig, rig.dir / "root-only");
    const fs::path moved = rig.dir / "moved.lproj";
    rig.launcher.onLaunch = [&] { swapForLink(rig.folder(), moved, rootOnly.folder); };
    const auto rootOnlyBefore = testutil::treeState({rootOnly.root});
    const std::string styles = readFile(rig.folder() / "TextStyles.plist");
    const std::string strings = readFile(rig.strings());

    const platform::Outcome<> applied = rig.apply(defaults());
    ASSERT_FALSE(applied);
    EXPECT_EQ(applied.failure().kind, platform::FailureKind::HelperFailed);
    EXPECT_TRUE(testutil::treeState({rootOnly.root}) == rootOnlyBefore);
    EXPECT_EQ(readFile(moved / "TextStyles.plist"), styles);
    EXPECT_EQ(readFile(moved / "Localizable.strings"), strings);
    EXPECT_EQ(std::distance(fs::directory_iterator(moved), fs::directory_iterator()), 2);
    EXPECT_FALSE(fs::exists(rig.prefsFolder / "com.apple.iTunes.plist"));
}

TEST(RootSteps, TheRestorePutsBackInTheFolderItLookedIn) {
    if (::geteuid() != 0) GTEST_SKIP() << "the walk without links is root's";
    Rig rig;
    ASSERT_TRUE(rig.apply(defaults()));
    RootOnly rootOnly(rig, rig.dir / "root-only");
    const auto rootOnlyBefore = testutil::treeState({rootOnly.root});
    // A link in place of the folder before the restore: refused, nothing put back anywhere.
    const fs::path moved = rig.dir / "moved.lproj";
    swapForLink(rig.folder(), moved, rootOnly.folder);
    const auto movedBefore = testutil::treeState({moved});

    const patcher::RestoreReport report = patcher::RestoreAsShipped(rig.strings(), rig.services());
    EXPECT_FALSE(report.complete());
    EXPECT_EQ(testutil::outcomeText(report.textStyles), "NotARegularItem Japanese.lproj");
    EXPECT_EQ(testutil::outcomeText(report.genres), "NotARegularItem Japanese.lproj");
    EXPECT_TRUE(testutil::treeState({rootOnly.root}) == rootOnlyBefore);
    EXPECT_TRUE(testutil::treeState({moved}) == movedBefore);
    EXPECT_EQ(rig.launcher.calls.size(), 1u);  // the apply's only: nothing asked for the restore
}

// What root wrote in the folder: every name with its owner, group and permission bits.
struct Written {
    std::string name;
    uid_t uid;
    gid_t gid;
    mode_t mode;
};

std::vector<Written> writtenIn(const fs::path& folder) {
    std::vector<Written> out;
    for (const auto& entry : fs::directory_iterator(folder)) {
        struct stat st {};
        ::lstat(entry.path().c_str(), &st);
        out.push_back(
            {entry.path().filename().string(), st.st_uid, st.st_gid, static_cast<mode_t>(st.st_mode & 07777)});
    }
    return out;
}

void give(const fs::path& item, uid_t uid, gid_t gid, mode_t mode) {
    ASSERT_EQ(::chown(item.c_str(), uid, gid), 0) << item;
    ASSERT_EQ(::chmod(item.c_str(), mode), 0) << item;
}

// The program itself run as root: nothing to hand over, so nothing asked. In a folder of root's
// the files it replaces or backs up keep the owner, group and mode they were read with; in a
// folder another user owns, root writes as that user, so what it writes there is that user's
// (as the user's own apply would leave it). Never a set-user-id, set-group-id or sticky bit.
TEST(RootSteps, AsRootNoHandoverOwnersAsReadOrTheFolderOwners) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root keeps another user's owner";
    const uid_t user = 4242;
    const gid_t group = 4343;
    struct Case {
        const char* what;
        uid_t folderOwner;
        // The owner the written TextStyles.plist and Localizable.strings (and their backups) get.
        uid_t stylesUid, stringsUid;
        gid_t stylesGid, stringsGid;
    };
    const Case cases[] = {
        {"root's folder", 0, user, 0, group, 0},
        {"the user's folder", user, user, user, group, group},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Rig rig;
        rig.launcher.elevated = true;
        const fs::path styles = rig.folder() / "TextStyles.plist";
        give(rig.folder(), c.folderOwner, group, 0750);
        give(styles, user, group, 06640);
        give(rig.strings(), 0, 0, 01604);

        ASSERT_TRUE(rig.apply(defaults()));
        EXPECT_TRUE(rig.launcher.calls.empty());
        const std::map<std::string, Written> expected{
            {".", {".", c.folderOwner, group, 0750}},
            {"TextStyles.plist", {"", c.stylesUid, c.stylesGid, 0640}},
            {"backup_TextStyles1101.plist", {"", c.stylesUid, c.stylesGid, 0640}},
            {"Localizable.strings", {"", c.stringsUid, c.stringsGid, 0604}},
            {"backup_Localizable1101.strings", {"", c.stringsUid, c.stringsGid, 0604}},
        };
        std::vector<Written> seen = writtenIn(rig.folder());
        struct stat folder {};
        ASSERT_EQ(::lstat(rig.folder().c_str(), &folder), 0);
        seen.push_back({".", folder.st_uid, folder.st_gid, static_cast<mode_t>(folder.st_mode & 07777)});
        ASSERT_EQ(seen.size(), expected.size());
        for (const Written& w : seen) {
            SCOPED_TRACE(w.name);
            ASSERT_EQ(expected.count(w.name), 1u);
            const Written& e = expected.at(w.name);
            EXPECT_EQ(w.uid, e.uid);
            EXPECT_EQ(w.gid, e.gid);
            EXPECT_EQ(w.mode, e.mode);
        }
        EXPECT_NE(readFile(styles), readFile(rig.folder() / "backup_TextStyles1101.plist"));
    }
}

// A file with a second name may be some other folder's file: root neither reads nor copies it.
TEST(RootSteps, AsRootAHardLinkedFileStopsTheApplyWithNothingWritten) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root refuses a second name";
    for (const char* file : {"TextStyles.plist", "Localizable.strings"}) {
        SCOPED_TRACE(file);
        Rig rig;
        rig.launcher.elevated = true;
        const fs::path elsewhere = rig.dir / "elsewhere";
        fs::create_directories(elsewhere);
        fs::create_hard_link(rig.folder() / file, elsewhere / file);
        const auto before = testutil::treeState({rig.folder(), elsewhere, rig.prefsFolder});

        const platform::Outcome<> applied = rig.apply(defaults());
        ASSERT_FALSE(applied);
        EXPECT_EQ(applied.failure().kind, platform::FailureKind::NotARegularItem);
        EXPECT_EQ(applied.failure().error, EMLINK);
        EXPECT_EQ(applied.failure().item, rig.folder() / file);
        EXPECT_TRUE(testutil::treeState({rig.folder(), elsewhere, rig.prefsFolder}) == before);
    }
}

namespace {

// The folder's owner at work while root applies: watching the folder through inotify, once root
// has read both files (and before it writes, which `done` lets it go on to) the owner makes
// `move` with their own rights.
class Attacker {
public:
    enum class Move {
        RemoveBoth,          // both files gone: nothing of theirs left to look an owner up by
        LinkAThirdUsersFile  // TextStyles.plist a hard link to a file of a third user
    };

    Attacker(const fs::path& folder, uid_t uid, gid_t gid, Move move, const fs::path& third) {
        int ready[2], done[2];
        if (::pipe(ready) != 0 || ::pipe(done) != 0) return;
        // Opened with root's rights: the way to them may be root's alone.
        const int folderFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        const int thirdFolder = ::open(third.parent_path().c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        const int watch = ::inotify_init1(IN_CLOEXEC);
        const std::string thirdName = third.filename().string();
        if (folderFd < 0 || thirdFolder < 0 || watch < 0 ||
            ::inotify_add_watch(watch, folder.c_str(), IN_CLOSE_NOWRITE) < 0)
            return;
        pid_ = ::fork();
        if (pid_ == 0) {
            // Only system calls from here on.
            if (::setgroups(0, nullptr) != 0 || ::setresgid(gid, gid, gid) != 0 || ::setresuid(uid, uid, uid) != 0)
                ::_exit(2);
            if (::write(ready[1], "r", 1) != 1) ::_exit(2);
            bool styles = false, strings = false;
            alignas(struct inotify_event) char events[4096];
            while (!(styles && strings)) {
                const ssize_t n = ::read(watch, events, sizeof events);
                if (n <= 0) ::_exit(3);
                for (ssize_t at = 0; at < n;) {
                    const auto* e = reinterpret_cast<const struct inotify_event*>(events + at);
                    if (e->len > 0 && std::string_view(e->name) == "TextStyles.plist") styles = true;
                    if (e->len > 0 && std::string_view(e->name) == "Localizable.strings") strings = true;
                    at += static_cast<ssize_t>(sizeof(struct inotify_event) + e->len);
                }
            }
            if (::unlinkat(folderFd, "TextStyles.plist", 0) != 0) ::_exit(4);
            if (move == Move::RemoveBoth && ::unlinkat(folderFd, "Localizable.strings", 0) != 0) ::_exit(4);
            if (move == Move::LinkAThirdUsersFile &&
                ::linkat(thirdFolder, thirdName.c_str(), folderFd, "TextStyles.plist", 0) != 0)
                ::_exit(5);
            if (::write(done[1], "d", 1) != 1) ::_exit(2);
            ::_exit(0);
        }
        ::close(ready[1]);
        ::close(done[1]);
        ::close(folderFd);
        ::close(thirdFolder);
        ::close(watch);
        char byte = 0;
        ready_ = pid_ > 0 && ::read(ready[0], &byte, 1) == 1;
        ::close(ready[0]);
        done_ = done[0];
    }
    ~Attacker() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        if (done_ >= 0) ::close(done_);
    }
    Attacker(const Attacker&) = delete;
    Attacker& operator=(const Attacker&) = delete;

    bool ready() const { return ready_; }
    // Waits (a while at most) until the move is made; whether it was.
    bool moved() const {
        struct pollfd p {
            done_, POLLIN, 0
        };
        char byte = 0;
        return ::poll(&p, 1, 10000) == 1 && ::read(done_, &byte, 1) == 1;
    }

private:
    pid_t pid_ = -1;
    int done_ = -1;
    bool ready_ = false;
};

}  // namespace

// After a user's apply the language folder is theirs. Root applying there reads the files, and
// meanwhile the user swaps them: whatever they do, root's writes there are the user's own, with
// no set-id bit, and no third user's file is copied, owned or changed.
TEST(RootSteps, AsRootTheFolderOwnersSwapsCannotSteerOwnersOrModes) {
    if (::geteuid() != 0) GTEST_SKIP() << "root against the folder's owner";
    const uid_t user = 4242;
    const uid_t third = 4343;
    for (const Attacker::Move move : {Attacker::Move::RemoveBoth, Attacker::Move::LinkAThirdUsersFile}) {
        SCOPED_TRACE(static_cast<int>(move));
        Rig rig;
        rig.launcher.elevated = true;
        give(rig.folder(), user, user, 0755);
        for (const char* file : {"TextStyles.plist", "Localizable.strings"})
            give(rig.folder() / file, user, user, 06777);
        const fs::path thirds = rig.dir / "third";
        fs::create_directories(thirds);
        give(thirds, third, third, 0755);
        testutil::writeFile(thirds / "file", "the third user's");
        give(thirds / "file", third, third, 0666);
        const auto thirdBefore = testutil::treeState({thirds});

        Attacker attacker(rig.folder(), user, user, move, thirds / "file");
        ASSERT_TRUE(attacker.ready());
        bool moved = false;
        const patcher::FoldersPatched patched =
            patcher::ApplyPatchToFolders({{rig.strings(), defaults()}}, rig.innerFontName, rig.services(), [&] {
                if (!moved) moved = attacker.moved();
                return false;
            });
        ASSERT_TRUE(moved);
        ASSERT_TRUE(patched.outcome) << testutil::outcomeText(patched.outcome);

        EXPECT_TRUE(testutil::treeState({thirds}) == thirdBefore);
        for (const Written& w : writtenIn(rig.folder())) {
            SCOPED_TRACE(w.name);
            EXPECT_EQ(w.uid, user);
            EXPECT_EQ(w.mode & 07000, 0u);
        }
        EXPECT_EQ(readFile(thirds / "file"), "the third user's");
    }
}
