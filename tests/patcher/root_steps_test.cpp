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

#include <sys/stat.h>
#include <unistd.h>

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

// The program itself run as root: nothing to hand over, so nothing asked; and every file it
// replaces or backs up keeps the owner, group and mode the original had, whoever that is.
TEST(RootSteps, AsRootNoHandoverAndNoOwnerChanges) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root keeps another user's owner";
    Rig rig;
    rig.launcher.elevated = true;
    const uid_t user = 4242;
    const gid_t group = 4343;
    const fs::path styles = rig.folder() / "TextStyles.plist";
    const fs::path strings = rig.strings();
    ASSERT_EQ(::chown(rig.folder().c_str(), user, group), 0);
    ASSERT_EQ(::chmod(rig.folder().c_str(), 0750), 0);
    ASSERT_EQ(::chown(styles.c_str(), user, group), 0);
    ASSERT_EQ(::chmod(styles.c_str(), 0640), 0);
    ASSERT_EQ(::chmod(strings.c_str(), 0604), 0);

    ASSERT_TRUE(rig.apply(defaults()));
    EXPECT_TRUE(rig.launcher.calls.empty());
    struct Expected {
        fs::path file;
        uid_t uid;
        gid_t gid;
        mode_t mode;
    };
    const Expected expected[] = {
        {rig.folder(), user, group, 0750},
        {styles, user, group, 0640},
        {rig.folder() / "backup_TextStyles1101.plist", user, group, 0640},
        {strings, 0, 0, 0604},
        {rig.folder() / "backup_Localizable1101.strings", 0, 0, 0604},
    };
    for (const Expected& e : expected) {
        SCOPED_TRACE(e.file);
        struct stat st {};
        ASSERT_EQ(::lstat(e.file.c_str(), &st), 0);
        EXPECT_EQ(st.st_uid, e.uid);
        EXPECT_EQ(st.st_gid, e.gid);
        EXPECT_EQ(st.st_mode & 07777, e.mode);
    }
    EXPECT_NE(readFile(styles), readFile(rig.folder() / "backup_TextStyles1101.plist"));
}
