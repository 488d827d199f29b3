// The administrator step on the sample bundle, with the build's own helper run for real by the
// fake launcher: root is given nothing but the helper and the folder's path, nothing is written
// at home (so nothing can be swapped while the password is asked for), every way the request
// or the helper can end reaches the caller as its own failure with the item and the reason, and
// success is only believed once the three items are seen to belong to the user.
#include "PatchRig.h"

#include "patcher/PermissionStep.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

using namespace patchrig;
using platform::FailureKind;

namespace {

// A stand-in for the helper, for the ends the real one never takes.
fs::path helperScript(const fs::path& dir, const std::string& body) {
    const fs::path script = dir / "fake-grant";
    testutil::writeFile(script, "#!/bin/sh\necho velarion-authorized\n" + body + "\n");
    ::chmod(script.c_str(), 0755);
    return script;
}

}  // namespace

TEST(OpenPermissions, RootIsGivenTheHelperAndTheFolderAndNothingIsWrittenAtHome) {
    Rig rig;
    const fs::path userHome = std::getenv("HOME");
    const std::vector<fs::path> homes{rig.home, userHome};
    const auto before = testutil::treeState(homes);
    bool checkedDuringPrompt = false;
    rig.launcher.onLaunch = [&] {
        // While the password is asked for there is nothing of ours anywhere to rewrite.
        EXPECT_EQ(testutil::treeState(homes), before);
        checkedDuringPrompt = true;
    };
    const platform::Outcome<> done = patcher::handFoldersOver(rig.strings(), rig.services());
    ASSERT_TRUE(done) << done.failure().reason;
    EXPECT_TRUE(checkedDuringPrompt);
    ASSERT_EQ(rig.launcher.calls.size(), 1u);
    EXPECT_EQ(rig.launcher.calls[0].tool, rig.grantHelper);
    EXPECT_EQ(rig.launcher.calls[0].args, std::vector<std::string>{fs::canonical(rig.folder()).string()});
    EXPECT_EQ(testutil::treeState(homes), before);
}

TEST(OpenPermissions, EachEndOfThePasswordRequestIsItsOwnFailure) {
    struct Case {
        FakeLauncher::Answer answer;
        FailureKind kind;
        bool namesHelper;
    };
    const Case cases[] = {
        {FakeLauncher::cancel(), FailureKind::Cancelled, false},
        {FakeLauncher::notAuthorized(), FailureKind::NotAuthorized, false},
        {FakeLauncher::noAgent(), FailureKind::NoAgent, false},
        {FakeLauncher::timedOut(), FailureKind::TimedOut, false},
        {FakeLauncher::failed(1), FailureKind::HelperFailed, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer.message);
        Rig rig;
        rig.launcher.otherwise = c.answer;
        const auto before = testutil::treeState({rig.applications});
        const platform::Outcome<> done = patcher::handFoldersOver(rig.strings(), rig.services());
        ASSERT_FALSE(done);
        EXPECT_EQ(done.failure().kind, c.kind);
        EXPECT_EQ(done.failure().item, c.namesHelper ? rig.grantHelper : fs::path());
        if (c.kind != FailureKind::Cancelled) {
            EXPECT_EQ(done.failure().reason, c.answer.message);
        }
        EXPECT_TRUE(rig.launcher.startedPids.empty());
        EXPECT_EQ(testutil::treeState({rig.applications}), before);
    }
    // A helper that cannot be started at all.
    Rig rig;
    rig.grantHelper = rig.dir / "no-helper";
    const platform::Outcome<> done = patcher::handFoldersOver(rig.strings(), rig.services());
    ASSERT_FALSE(done);
    EXPECT_EQ(done.failure().kind, FailureKind::HelperFailed);
    EXPECT_EQ(done.failure().item, rig.grantHelper);
}

TEST(OpenPermissions, TheHelpersRefusalNamesTheItemAndTheReason) {
    {
        // A link planted under a resource's name.
        Rig rig;
        const fs::path styles = rig.folder() / "TextStyles.plist";
        fs::rename(styles, rig.dir / "elsewhere");
        fs::create_symlink(rig.dir / "elsewhere", styles);
        const auto before = testutil::treeState({rig.applications});
        const platform::Outcome<> done = patcher::handFoldersOver(rig.strings(), rig.services());
        ASSERT_FALSE(done);
        EXPECT_EQ(done.failure().kind, FailureKind::HelperFailed);
        EXPECT_EQ(done.failure().item, styles);
        EXPECT_EQ(done.failure().error, ELOOP);
        EXPECT_EQ(done.failure().reason, std::strerror(ELOOP));
        EXPECT_EQ(testutil::treeState({rig.applications}), before);
    }
    {
        // The bundle's resources are a link to a folder somewhere else: the folder is refused.
        Rig rig;
        const fs::path resources = rig.folder().parent_path();
        fs::rename(resources, rig.dir / "Resources");
        fs::create_symlink(rig.dir / "Resources", resources);
        const platform::Outcome<> done = patcher::handFoldersOver(rig.strings(), rig.services());
        ASSERT_FALSE(done);
        EXPECT_EQ(done.failure().kind, FailureKind::HelperFailed);
        EXPECT_EQ(done.failure().item, rig.folder());
        EXPECT_EQ(done.failure().error, ELOOP);
    }
    for (const char* where : {"Japanese.lproj", "Other.app/Elsewhere/Resources/Japanese.lproj"}) {
        // No language folder of a bundle: refused before anybody is asked.
        SCOPED_TRACE(where);
        Rig rig;
        const fs::path loose = rig.dir / where / "Localizable.strings";
        fs::create_directories(loose.parent_path());
        testutil::writeFile(loose, "x");
        const platform::Outcome<> done = patcher::handFoldersOver(loose, rig.services());
        ASSERT_FALSE(done);
        EXPECT_EQ(done.failure().kind, FailureKind::HelperFailed);
        EXPECT_EQ(done.failure().item, loose.parent_path());
        EXPECT_TRUE(rig.launcher.calls.empty());
    }
}

TEST(OpenPermissions, LinksAboveTheBundleAreResolvedBeforeTheHelperSeesThem) {
    Rig rig;
    // A home whose Applications folder lives elsewhere, as a link.
    const fs::path viaLink = rig.dir / "linked-apps";
    fs::create_directory_symlink(rig.applications, viaLink);
    const fs::path strings = samplebundle::languageFolder(viaLink, "Japanese") / "Localizable.strings";
    const platform::Outcome<> done = patcher::handFoldersOver(strings, rig.services());
    ASSERT_TRUE(done) << done.failure().reason;
    ASSERT_EQ(rig.launcher.calls.size(), 1u);
    EXPECT_EQ(rig.launcher.calls[0].args, std::vector<std::string>{fs::canonical(rig.folder()).string()});

    // The folder that should hold the bundle is not there: nobody is asked.
    Rig gone;
    const platform::Outcome<> missing = patcher::handFoldersOver(
        samplebundle::languageFolder(gone.dir / "nowhere", "Japanese") / "Localizable.strings", gone.services());
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.failure().kind, FailureKind::NotFound);
    EXPECT_TRUE(gone.launcher.calls.empty());
}

TEST(OpenPermissions, AHelperThatEndsBadlyOrClaimsTooMuchIsNotBelieved) {
    {
        Rig rig;
        rig.grantHelper = helperScript(rig.dir.path(), "echo 'out of memory' >&2; exit 9");
        const platform::Outcome<> done = patcher::handFoldersOver(rig.strings(), rig.services());
        ASSERT_FALSE(done);
        EXPECT_EQ(done.failure().kind, FailureKind::HelperFailed);
        EXPECT_EQ(done.failure().item, rig.grantHelper);
        EXPECT_NE(done.failure().reason.find("exit status 9"), std::string::npos) << done.failure().reason;
        EXPECT_NE(done.failure().reason.find("out of memory"), std::string::npos) << done.failure().reason;
    }
    {
        // Says "ok" three times and exits 0, having done nothing: the owners tell.
        Rig rig;
        rig.grantHelper =
            helperScript(rig.dir.path(), "echo 'folder ok'; echo 'TextStyles.plist ok'; echo 'Localizable.strings ok'");
        patcher::PatchServices services = rig.services();
        services.user = ::getuid() + 1;
        const platform::Outcome<> done = patcher::handFoldersOver(rig.strings(), services);
        ASSERT_FALSE(done);
        EXPECT_EQ(done.failure().kind, FailureKind::HelperFailed);
        EXPECT_EQ(done.failure().item, rig.folder());
        EXPECT_EQ(done.failure().reason, "still belongs to user " + std::to_string(::getuid()));
    }
}

TEST(OpenPermissions, AHelperNotStartedByPkexecRefusesAndSaysWhy) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to run the helper as another user";
    Rig rig;
    // The helper as nobody, with a PKEXEC_UID of its own making: it hands nothing over.
    rig.launcher.runAs = {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", "--"};
    patcher::PatchServices services = rig.services();
    services.user = 65534;
    const auto before = testutil::treeState({rig.applications});
    const platform::Outcome<> done = patcher::handFoldersOver(rig.strings(), services);
    ASSERT_FALSE(done);
    EXPECT_EQ(done.failure().kind, FailureKind::HelperFailed);
    EXPECT_EQ(done.failure().item, rig.grantHelper);
    EXPECT_EQ(done.failure().error, EPERM);
    EXPECT_EQ(done.failure().reason, std::strerror(EPERM));
    EXPECT_EQ(testutil::treeState({rig.applications}), before);
}

// Several folders go to one run of the helper; a refusal names the item of the folder it concerns.
TEST(OpenPermissions, SeveralFoldersInOneRequestAndTheRefusedOneNamed) {
    Rig rig;
    const fs::path english = samplebundle::languageFolder(rig.applications, "English");
    const std::vector<fs::path> both{rig.strings(), english / "Localizable.strings"};
    ASSERT_TRUE(patcher::handFoldersOver(both, rig.services()));
    ASSERT_EQ(rig.launcher.calls.size(), 1u);
    EXPECT_EQ(rig.launcher.calls[0].args,
              (std::vector<std::string>{fs::canonical(rig.folder()).string(), fs::canonical(english).string()}));

    const fs::path styles = english / "TextStyles.plist";
    fs::rename(styles, rig.dir / "elsewhere");
    fs::create_symlink(rig.dir / "elsewhere", styles);
    const platform::Outcome<> done = patcher::handFoldersOver(both, rig.services());
    ASSERT_FALSE(done);
    EXPECT_EQ(done.failure().kind, FailureKind::HelperFailed);
    EXPECT_EQ(done.failure().item, fs::canonical(english) / "TextStyles.plist");
    EXPECT_EQ(done.failure().error, ELOOP);
    EXPECT_EQ(rig.launcher.calls.size(), 2u);
}
