// velarion-grant itself, run as the program runs it, on bundles the test makes: an argument that
// is no language folder refused before anything is opened; the walk that refuses a link at any
// component and anything that is not a folder; the checks on the two files; and the handover,
// which changes the owner of exactly three items to PKEXEC_UID's user and nothing else, and only
// when pkexec started it and the bundle is root's alone. Every refusal leaves the tree owner for owner and mode for
// mode as it was.
#include "platform/ChildProcess.h"
#include "privileged/GrantProtocol.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <map>
#include <optional>
#include <string>

#include "support/TestFiles.h"

namespace fs = std::filesystem;
using testutil::TempDir;
using testutil::writeFile;

namespace {

// Somebody who owns nothing here.
constexpr uid_t kUser = 4242;
constexpr const char* kMarker = "velarion-authorized\n";

struct HelperRun {
    platform::ExitStatus status;
    std::string output;
};

// The helper with `args`, PKEXEC_UID set to `pkexecUid` (unset when nothing), run by `runAs`
// (a prefix such as setpriv's) or by us.
HelperRun runHelper(const std::vector<std::string>& args, const std::optional<std::string>& pkexecUid,
                    const std::vector<std::string>& runAs = {}) {
    std::vector<std::string> argv(runAs.begin(), runAs.end());
    argv.push_back("/usr/bin/env");
    if (pkexecUid) {
        argv.push_back("PKEXEC_UID=" + *pkexecUid);
    } else {
        argv.insert(argv.end(), {"-u", "PKEXEC_UID"});
    }
    argv.push_back(VELARION_GRANT_HELPER);
    argv.insert(argv.end(), args.begin(), args.end());
    const std::string program = argv.front();
    argv.erase(argv.begin());
    const platform::RunResult r = platform::runProcess(program, argv);
    return {r.status, r.output};
}

HelperRun runHelper(const fs::path& folder, const std::optional<std::string>& pkexecUid = std::to_string(kUser)) {
    return runHelper(std::vector<std::string>{folder.string()}, pkexecUid);
}

// A bundle of root's, as an installed iTunes is: <root>/Apps/iTunes.app/Contents/Resources/
// Japanese.lproj with the two files and a third one the helper must not touch, each with a mode
// of its own, and a folder of root's alone where links may point.
struct Bundle {
    TempDir dir;
    fs::path root = fs::canonical(dir.path());
    fs::path folder = root / "Apps" / "iTunes.app" / "Contents" / "Resources" / "Japanese.lproj";
    fs::path hidden = root / "root-only";

    Bundle() {
        fs::create_directories(folder);
        fs::create_directories(hidden);
        ::chmod(hidden.c_str(), 0700);
        writeFile(folder / "TextStyles.plist", "styles");
        writeFile(folder / "Localizable.strings", "strings");
        writeFile(folder / "other.strings", "other");
        ::chmod(folder.c_str(), 0755);
        ::chmod((folder / "TextStyles.plist").c_str(), 0644);
        ::chmod((folder / "Localizable.strings").c_str(), 0640);
    }
    fs::path argument() const { return folder; }
};

std::map<std::string, std::string> states(const fs::path& root) { return testutil::treeState({root}); }

uid_t ownerOf(const fs::path& p) {
    struct stat st {};
    return ::lstat(p.c_str(), &st) == 0 ? st.st_uid : static_cast<uid_t>(-1);
}

// Replaces the component `name` on the way to the folder by a link to it, moved into the folder
// of root's alone: the walk must not go there.
void linkComponent(Bundle& b, const std::string& name) {
    fs::path at = b.folder;
    while (at.filename() != name) at = at.parent_path();
    const fs::path moved = b.hidden / name;
    fs::rename(at, moved);
    fs::create_symlink(moved, at);
}

struct Refusal {
    const char* what;
    std::function<std::vector<std::string>(Bundle&)> prepare;  // gives the helper's arguments
    grant::GrantExit status;
    const char* line;  // the one result line, without its end
};

void expectRefused(const Refusal& c) {
    SCOPED_TRACE(c.what);
    Bundle b;
    const std::vector<std::string> args = c.prepare(b);
    const auto before = states(b.root);
    const HelperRun r = runHelper(args, std::to_string(kUser));
    EXPECT_TRUE(r.status.exited(static_cast<int>(c.status)));
    EXPECT_EQ(r.output, std::string(kMarker) + c.line + "\n");
    EXPECT_EQ(states(b.root), before);
}

std::vector<std::string> one(const fs::path& p) { return {p.string()}; }

}  // namespace

TEST(GrantHelper, ArgumentsThatAreNoLanguageFolderAreRefusedFirst) {
    const char* const bad = "argument EINVAL 22 Invalid argument";
    const Refusal cases[] = {
        {"no argument", [](Bundle&) { return std::vector<std::string>{}; }, grant::GrantExit::BadArgument, bad},
        {"more folders than the seventeen", [](Bundle& b) { return std::vector<std::string>(18, b.folder.string()); },
         grant::GrantExit::BadArgument, bad},
        {"a second folder that is no language folder",
         [](Bundle& b) {
             return std::vector<std::string>{b.folder.string(), b.folder.parent_path().string()};
         },
         grant::GrantExit::BadArgument, "velarion-folder 1\nargument EINVAL 22 Invalid argument"},
        {"a relative path", [](Bundle& b) { return one(b.folder.lexically_relative(b.root.parent_path())); },
         grant::GrantExit::BadArgument, bad},
        {"a .. component",
         [](Bundle& b) {
             fs::create_directories(b.root / "Apps" / "x");
             return one(b.root.string() + "/Apps/x/../iTunes.app/Contents/Resources/Japanese.lproj");
         },
         grant::GrantExit::BadArgument, bad},
        {"a . component",
         [](Bundle& b) { return one(b.root.string() + "/Apps/./iTunes.app/Contents/Resources/Japanese.lproj"); },
         grant::GrantExit::BadArgument, bad},
        {"an empty component",
         [](Bundle& b) { return one(b.root.string() + "/Apps//iTunes.app/Contents/Resources/Japanese.lproj"); },
         grant::GrantExit::BadArgument, bad},
        {"a trailing slash", [](Bundle& b) { return one(b.folder.string() + "/"); }, grant::GrantExit::BadArgument,
         bad},
        {"a folder name outside the seventeen",
         [](Bundle& b) {
             const fs::path klingon = b.folder.parent_path() / "Klingon.lproj";
             fs::create_directories(klingon);
             writeFile(klingon / "TextStyles.plist", "k");
             writeFile(klingon / "Localizable.strings", "k");
             return one(klingon);
         },
         grant::GrantExit::BadArgument, bad},
        {"no .app around it",
         [](Bundle& b) {
             const fs::path plain = b.root / "Apps" / "iTunes" / "Contents" / "Resources" / "Japanese.lproj";
             fs::create_directories(plain);
             return one(plain);
         },
         grant::GrantExit::BadArgument, bad},
        {"a bundle named only .app",
         [](Bundle& b) { return one(b.root / ".app" / "Contents" / "Resources" / "Japanese.lproj"); },
         grant::GrantExit::BadArgument, bad},
        {"the language folder itself is the bundle's resources", [](Bundle& b) { return one(b.folder.parent_path()); },
         grant::GrantExit::BadArgument, bad},
    };
    for (const Refusal& c : cases) expectRefused(c);
}

TEST(GrantHelper, TheWalkRefusesALinkAtEveryComponentAndWhatIsNoFolder) {
    const char* const link = "folder ELOOP 40 Too many levels of symbolic links";
    std::vector<Refusal> cases;
    for (const char* name : {"Apps", "iTunes.app", "Contents", "Resources", "Japanese.lproj"}) {
        cases.push_back({name,
                         [name](Bundle& b) {
                             linkComponent(b, name);
                             return one(b.argument());
                         },
                         grant::GrantExit::FolderRefused, link});
    }
    cases.push_back({"a file where Resources belongs",
                     [](Bundle& b) {
                         const fs::path resources = b.folder.parent_path();
                         fs::rename(resources, b.hidden / "Resources");
                         writeFile(resources, "not a folder");
                         return one(b.argument());
                     },
                     grant::GrantExit::FolderRefused, "folder ENOTDIR 20 Not a directory"});
    cases.push_back({"a file where the language folder belongs",
                     [](Bundle& b) {
                         fs::rename(b.folder, b.hidden / "Japanese.lproj");
                         writeFile(b.folder, "not a folder");
                         return one(b.argument());
                     },
                     grant::GrantExit::FolderRefused, "folder ENOTDIR 20 Not a directory"});
    cases.push_back({"a missing language folder",
                     [](Bundle& b) { return one(b.folder.parent_path() / "French.lproj"); },
                     grant::GrantExit::FolderRefused, "folder ENOENT 2 No such file or directory"});
    for (const Refusal& c : cases) expectRefused(c);
}

TEST(GrantHelper, TheFilesMustBeSingleRegularFilesOfTheFolder) {
    const Refusal cases[] = {
        {"a linked file",
         [](Bundle& b) {
             writeFile(b.hidden / "precious", "root's");
             fs::remove(b.folder / "TextStyles.plist");
             fs::create_symlink(b.hidden / "precious", b.folder / "TextStyles.plist");
             return one(b.argument());
         },
         grant::GrantExit::FileRefused, "TextStyles.plist ELOOP 40 Too many levels of symbolic links"},
        {"a hard-linked file",
         [](Bundle& b) {
             fs::create_hard_link(b.folder / "Localizable.strings", b.hidden / "second-name");
             return one(b.argument());
         },
         grant::GrantExit::FileRefused, "Localizable.strings EMLINK 31 Too many links"},
        {"a missing file",
         [](Bundle& b) {
             fs::remove(b.folder / "Localizable.strings");
             return one(b.argument());
         },
         grant::GrantExit::FileRefused, "Localizable.strings ENOENT 2 No such file or directory"},
        {"a folder where a file belongs",
         [](Bundle& b) {
             fs::remove(b.folder / "TextStyles.plist");
             fs::create_directories(b.folder / "TextStyles.plist" / "inside");
             return one(b.argument());
         },
         grant::GrantExit::FileRefused, "TextStyles.plist EISDIR 21 Is a directory"},
        {"a FIFO where a file belongs (it must not hold the helper)",
         [](Bundle& b) {
             fs::remove(b.folder / "Localizable.strings");
             ::mkfifo((b.folder / "Localizable.strings").c_str(), 0644);
             return one(b.argument());
         },
         grant::GrantExit::FileRefused, "Localizable.strings EINVAL 22 Invalid argument"},
    };
    for (const Refusal& c : cases) expectRefused(c);
}

TEST(GrantHelper, AUserThatIsNoNumberIsRefused) {
    for (const char* uid : {"", "12abc", "-1", "+5", " 5", "4294967295", "99999999999", "04242"}) {
        SCOPED_TRACE(uid);
        Bundle b;
        const auto before = states(b.root);
        const HelperRun r = runHelper(b.argument(), std::string(uid));
        EXPECT_TRUE(r.status.exited(static_cast<int>(grant::GrantExit::BadUser)));
        EXPECT_EQ(r.output, std::string(kMarker) + "user EINVAL 22 Invalid argument\n");
        EXPECT_EQ(states(b.root), before);
    }
}

TEST(GrantHelper, HandsTheThreeItemsToPkexecsUserAndChangesNothingElse) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root can hand files to another user";
    Bundle b;
    auto expected = states(b.root);
    const HelperRun r = runHelper(b.argument());
    ASSERT_TRUE(r.status.succeeded()) << r.output;
    EXPECT_EQ(r.output, std::string(kMarker) + "folder ok\nTextStyles.plist ok\nLocalizable.strings ok\n");
    // Exactly the owner of the three items changed: groups, modes and every other item as they were.
    for (const fs::path& item : {b.folder, b.folder / "TextStyles.plist", b.folder / "Localizable.strings"}) {
        std::string& state = expected.at(item.string());
        state.replace(0, state.find(':'), std::to_string(kUser));
    }
    EXPECT_EQ(states(b.root), expected);
    for (const auto& entry : fs::recursive_directory_iterator(b.root)) {
        EXPECT_EQ(entry.symlink_status().permissions() & fs::perms::others_write, fs::perms::none) << entry.path();
    }
}

// Several folders in one run: each is checked as one is, all before any is handed over, and each
// folder's lines follow its number.
TEST(GrantHelper, SeveralFoldersAreCheckedFirstThenHandedOverTogether) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root can hand files to another user";
    Bundle b;
    const fs::path english = b.folder.parent_path() / "English.lproj";
    fs::create_directories(english);
    writeFile(english / "TextStyles.plist", "styles");
    writeFile(english / "Localizable.strings", "strings");
    const std::vector<std::string> both{b.folder.string(), english.string()};

    // The second folder's strings file is a link: nothing of the first is handed over either.
    fs::rename(english / "Localizable.strings", b.hidden / "Localizable.strings");
    fs::create_symlink(b.hidden / "Localizable.strings", english / "Localizable.strings");
    const auto before = states(b.root);
    HelperRun r = runHelper(both, std::to_string(kUser));
    EXPECT_TRUE(r.status.exited(static_cast<int>(grant::GrantExit::FileRefused))) << r.output;
    EXPECT_EQ(r.output, std::string(kMarker) + "velarion-folder 0\nvelarion-folder 1\n" +
                            "Localizable.strings ELOOP 40 Too many levels of symbolic links\n");
    EXPECT_EQ(states(b.root), before);

    fs::remove(english / "Localizable.strings");
    fs::rename(b.hidden / "Localizable.strings", english / "Localizable.strings");
    r = runHelper(both, std::to_string(kUser));
    ASSERT_TRUE(r.status.succeeded()) << r.output;
    const std::string items = "folder ok\nTextStyles.plist ok\nLocalizable.strings ok\n";
    EXPECT_EQ(r.output, std::string(kMarker) + "velarion-folder 0\nvelarion-folder 1\n" + "velarion-folder 0\n" +
                            items + "velarion-folder 1\n" + items);
    for (const fs::path& folder : {b.folder, english})
        for (const fs::path& item : {folder, folder / "TextStyles.plist", folder / "Localizable.strings"})
            EXPECT_EQ(ownerOf(item), kUser) << item;
    EXPECT_EQ(ownerOf(b.folder / "other.strings"), 0u);
}

TEST(GrantHelper, NotStartedByPkexecItDoesNothing) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to run the helper as another user";
    const std::vector<std::string> asNobody{"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups",
                                            "--"};
    struct Case {
        const char* what;
        std::optional<std::string> pkexecUid;
        std::vector<std::string> runAs;
    };
    const Case cases[] = {
        {"root without PKEXEC_UID", std::nullopt, {}},
        {"a user with a PKEXEC_UID of their own", std::to_string(kUser), asNobody},
        {"a user naming root", "0", asNobody},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bundle b;
        ::chmod((b.folder / "Localizable.strings").c_str(), 0644);
        const auto before = states(b.root);
        const HelperRun r = runHelper(one(b.argument()), c.pkexecUid, c.runAs);
        EXPECT_TRUE(r.status.exited(static_cast<int>(grant::GrantExit::BadUser)));
        EXPECT_EQ(r.output, std::string(kMarker) + "user EPERM 1 Operation not permitted\n");
        EXPECT_EQ(states(b.root), before);
    }
}

// What the user owns already needs nothing of root: their own bundle works, and nothing changes.
TEST(GrantHelper, ItemsThatAreTheUsersAlreadyAreLeftAsTheyAre) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root can give files to another user";
    Bundle b;
    for (const auto& entry : fs::recursive_directory_iterator(b.root / "Apps"))
        ASSERT_EQ(::lchown(entry.path().c_str(), kUser, kUser), 0);
    ASSERT_EQ(::lchown((b.root / "Apps").c_str(), kUser, kUser), 0);
    const auto before = states(b.root);
    const HelperRun r = runHelper(b.argument());
    ASSERT_TRUE(r.status.succeeded()) << r.output;
    EXPECT_EQ(r.output, std::string(kMarker) + "folder ok\nTextStyles.plist ok\nLocalizable.strings ok\n");
    EXPECT_EQ(states(b.root), before);
}

// Root hands over only what its own bundle holds: where the user (or anyone but root) could have
// put a file, such as root's secret moved into a bundle of the user's, nothing is handed over.
TEST(GrantHelper, OutsideABundleOfRootsAloneNothingIsHandedOver) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root can give files to another user";
    const auto usersOwn = [](const fs::path& p) { ASSERT_EQ(::lchown(p.c_str(), kUser, kUser), 0); };
    const auto writableBy = [](mode_t bits) {
        return [bits](const fs::path& p) { ASSERT_EQ(::chmod(p.c_str(), 0755 | bits), 0); };
    };
    struct Case {
        const char* component;  // counted up from the language folder
        int up;
        std::function<void(const fs::path&)> spoil;
        const char* line;
    };
    const Case cases[] = {
        {"the user's .app", 3, usersOwn, "bundle EPERM 1 Operation not permitted"},
        {"the user's Contents", 2, usersOwn, "Contents EPERM 1 Operation not permitted"},
        {"a Resources the group may write", 1, writableBy(S_IWGRP), "Resources EPERM 1 Operation not permitted"},
        {"a language folder anyone may write", 0, writableBy(S_IWOTH), "folder EPERM 1 Operation not permitted"},
        {"the user's language folder", 0, usersOwn, "folder EPERM 1 Operation not permitted"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.component);
        Bundle b;
        // Root's own file, readable by root only, moved in among the user's.
        ::chmod((b.folder / "Localizable.strings").c_str(), 0600);
        fs::path at = b.folder;
        for (int i = 0; i < c.up; ++i) at = at.parent_path();
        c.spoil(at);
        const auto before = states(b.root);
        const HelperRun r = runHelper(b.argument());
        EXPECT_TRUE(r.status.exited(static_cast<int>(grant::GrantExit::NotRootsBundle))) << r.output;
        EXPECT_EQ(r.output, std::string(kMarker) + c.line + "\n");
        EXPECT_EQ(states(b.root), before);
        EXPECT_EQ(ownerOf(b.folder / "Localizable.strings"), 0u);
    }
}
