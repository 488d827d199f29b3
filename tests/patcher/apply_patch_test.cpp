// The patch as a whole on a sample bundle: the nine preferences through the real libplist
// writer, the root helper through the fake launcher (which runs it for real), then the text
// styles and the genre names.
#include "PatchRig.h"
#include "PatcherFiles.h"
#include "support/Outcomes.h"
#include "support/Processes.h"

#include <cerrno>
#include <functional>
#include <optional>
#include <set>

#include <sys/stat.h>

using namespace patchrig;

// The nine commands come in the preference table's order. A selected tested button does not always
// mean YES: backups-disabled gives NO, full-window gives -int 0 and the ping dropdown gives NO,
// while every other row follows the button directly.
TEST(PreferenceCommands, AllTestedButtonsSelectedOrNone) {
    EXPECT_EQ(patcher::preferenceCommands(withTested(true)),
              (std::vector<std::string>{"defaults write com.apple.iTunes show-store-arrow-links -bool YES",
                                        "defaults write com.apple.iTunes show-store-link-arrows -bool YES",
                                        "defaults write com.apple.iTunes invertStoreLinks -bool YES",
                                        "defaults write com.apple.iTunes show-genre-when-browsing -bool YES",
                                        "defaults write com.apple.iTunes AutomaticDeviceBackupsDisabled -bool NO",
                                        "defaults write com.apple.iTunes play-songs-while-importing -bool YES",
                                        "defaults write com.apple.iTunes create-filenames-with-tracknumber -bool YES",
                                        "defaults write com.apple.iTunes full-window -int 0",
                                        "defaults write com.apple.iTunes hide-ping-dropdown -bool NO"}));
    // With no tested button selected, each of the nine values flips, including the -int 0 that
    // becomes -int -1.
    EXPECT_EQ(patcher::preferenceCommands(withTested(false)),
              (std::vector<std::string>{"defaults write com.apple.iTunes show-store-arrow-links -bool NO",
                                        "defaults write com.apple.iTunes show-store-link-arrows -bool NO",
                                        "defaults write com.apple.iTunes invertStoreLinks -bool NO",
                                        "defaults write com.apple.iTunes show-genre-when-browsing -bool NO",
                                        "defaults write com.apple.iTunes AutomaticDeviceBackupsDisabled -bool YES",
                                        "defaults write com.apple.iTunes play-songs-while-importing -bool NO",
                                        "defaults write com.apple.iTunes create-filenames-with-tracknumber -bool NO",
                                        "defaults write com.apple.iTunes full-window -int -1",
                                        "defaults write com.apple.iTunes hide-ping-dropdown -bool YES"}));
}

TEST(ApplyPatch, WritesPreferencesRunsTheScriptAndPatchesTheFolder) {
    Rig rig;
    // The texts are read before any patch so that the backups can be compared byte for byte with
    // what the folder held.
    const std::string stylesBefore = readFile(rig.folder() / "TextStyles.plist");
    const std::string stringsBefore = readFile(rig.strings());
    // Something of the user's own in the domain stays.
    ASSERT_TRUE(rig.preferences.write({{"user-setting", 7}}));

    // The expected map keeps user-setting as int 7, so the nine keys are merged into the existing
    // domain rather than written over it.
    ASSERT_TRUE(rig.apply(withTested(true)));
    const std::map<std::string, std::string> expected{{"user-setting", "int 7"},
                                                      {"show-store-arrow-links", "bool YES"},
                                                      {"show-store-link-arrows", "bool YES"},
                                                      {"invertStoreLinks", "bool YES"},
                                                      {"show-genre-when-browsing", "bool YES"},
                                                      {"AutomaticDeviceBackupsDisabled", "bool NO"},
                                                      {"play-songs-while-importing", "bool YES"},
                                                      {"create-filenames-with-tracknumber", "bool YES"},
                                                      {"full-window", "int 0"},
                                                      {"hide-ping-dropdown", "bool NO"}};
    // preferencesIn reads the binary file and renders each value as text, so this compares types
    // as well as values.
    EXPECT_EQ(rig.prefs(), expected);

    // The helper ran once, given the language folder and nothing else; nothing was left at home.
    ASSERT_EQ(rig.launcher.calls.size(), 1u);
    // The rig's services() passes grantHelper as the tool, so the single launch must name exactly
    // that path.
    EXPECT_EQ(rig.launcher.calls[0].tool, rig.grantHelper);
    // The folder is given in its canonical form; comparing against fs::canonical keeps the check
    // true even if the temporary folder sits behind a link.
    EXPECT_EQ(rig.launcher.calls[0].args, std::vector<std::string>{fs::canonical(rig.folder()).string()});
    // Nothing is left in home, neither a script nor any other file, after a successful apply.
    EXPECT_TRUE(fs::is_empty(rig.home));
    // The callback that services() hands the patch only counts calls, so a positive count shows
    // the patch invoked it at least once.
    EXPECT_GT(rig.waits, 0);

    // Text styles rewritten with their backup; genre names patched (chgGnrbutton is selected
    // by default) with theirs.
    EXPECT_NE(readFile(rig.folder() / "TextStyles.plist"), stylesBefore);
    // innerFontName lists SampleSans-Bold second, and defaults() gives every odd style row 1, so
    // that inner name must appear in the rewritten styles.
    EXPECT_NE(readFile(rig.folder() / "TextStyles.plist").find("<string>SampleSans-Bold</string>"), std::string::npos);
    // The backup names carry the suffix 1101 and hold the files as they were before this first
    // apply.
    EXPECT_EQ(readFile(rig.folder() / "backup_TextStyles1101.plist"), stylesBefore);
    EXPECT_EQ(readFile(rig.folder() / "backup_Localizable1101.strings"), stringsBefore);
    EXPECT_NE(readFile(rig.strings()), stringsBefore);
    // The patched strings file is written back in binary form, whose bytes begin with "bplist".
    EXPECT_EQ(readFile(rig.strings()).substr(0, 6), "bplist");

    // A second apply on the same rig overwrites the earlier values; the four keys checked include
    // the inverted ones.
    ASSERT_TRUE(rig.apply(withTested(false)));
    EXPECT_EQ(rig.prefs().at("full-window"), "int -1");
    EXPECT_EQ(rig.prefs().at("hide-ping-dropdown"), "bool YES");
    EXPECT_EQ(rig.prefs().at("AutomaticDeviceBackupsDisabled"), "bool YES");
    EXPECT_EQ(rig.prefs().at("show-store-arrow-links"), "bool NO");
}

// Whatever would fail, nothing at all is written: every file of the bundle and the preference
// file stay byte for byte as they were, and the failure names the step's item and the reason.
TEST(ApplyPatch, AllOrNothing) {
    // what labels the trace, spoil damages the rig or the choices before the apply, failure is the
    // expected prefix of the outcome text, and asksPassword says whether the launcher is reached
    // once.
    struct Case {
        const char* what;
        std::function<void(Rig&, model::Choices&)> spoil;
        const char* failure;
        bool asksPassword;
    };
    // Only the first four cases reach the launcher. Each of the others is found while planning,
    // before any password is asked.
    const std::vector<Case> cases{
        {"the password request dismissed",
         [](Rig& r, model::Choices&) { r.launcher.otherwise = FakeLauncher::cancel(); }, "Cancelled", true},
        {"the password refused", [](Rig& r, model::Choices&) { r.launcher.otherwise = FakeLauncher::notAuthorized(); },
         "NotAuthorized", true},
        {"no authentication agent", [](Rig& r, model::Choices&) { r.launcher.otherwise = FakeLauncher::noAgent(); },
         "NoAgent", true},
        {"the helper cannot be started", [](Rig& r, model::Choices&) { r.grantHelper = r.dir / "no-helper"; },
         "HelperFailed no-helper", true},
        {"no TextStyles.plist", [](Rig& r, model::Choices&) { fs::remove(r.folder() / "TextStyles.plist"); },
         "NotFound TextStyles.plist", false},
        {"a truncated TextStyles.plist",
         [](Rig& r, model::Choices&) {
             // A third of the bytes, for example 900 of 2700, cuts the XML off partway through.
             const std::string text = readFile(r.folder() / "TextStyles.plist");
             testutil::writeFile(r.folder() / "TextStyles.plist", text.substr(0, text.size() / 3));
         },
         "NotAPropertyList TextStyles.plist", false},
        {"a junk line before TextStyles.plist",
         [](Rig& r, model::Choices&) {
             // One line of text ahead of the XML declaration is enough for the file to be
             // rejected.
             const fs::path file = r.folder() / "TextStyles.plist";
             testutil::writeFile(file, "junk\n" + readFile(file));
         },
         "NotAPropertyList TextStyles.plist", false},
        {"a TextStyles.plist without its end",
         [](Rig& r, model::Choices&) {
             const fs::path file = r.folder() / "TextStyles.plist";
             // Dropping everything from the last "</plist>" onward leaves a document whose root is
             // never closed.
             const std::string text = readFile(file);
             testutil::writeFile(file, text.substr(0, text.rfind("</plist>")));
         },
         "NotAPropertyList TextStyles.plist", false},
        {"a damaged Localizable.strings",
         [](Rig& r, model::Choices&) { testutil::writeFile(r.strings(), "bplist00 broken beyond repair"); },
         "NotAPropertyList Localizable.strings", false},
        {"a typeface that is not installed",
         [](Rig&, model::Choices& c) { c.styles[model::styleIndex("lcdFont")].nameRow = 5; }, "NoSelection LCDText",
         false},
        {"a genre line the strings file cannot take",
         [](Rig& r, model::Choices&) {
             // services() reads genreList on each call, so a change made after the Rig is built
             // still reaches the apply.
             r.genreList = r.dir / "bad-genre.txt";
             // The list's parser escapes only & (see ParseGenreList), so the < and > left in this
             // name should make the converted XML unreadable, and the strings file is named as the
             // failure.
             testutil::writeFile(r.genreList, "\"Genre.Rock\" = \"Rock <&> Roll\";\n");
         },
         "NotAPropertyList Localizable.strings", false},
        {"no genre list", [](Rig& r, model::Choices&) { r.genreList = r.dir / "no-genre.txt"; },
         "NotFound no-genre.txt", false},
        {"a preference link into a folder that is not there yet",
         [](Rig& r, model::Choices&) {
             // The dotfiles folder is never created, so the link cannot be followed to a new file.
             // The writability check catches this before the password is asked.
             const fs::path domain = r.prefsFolder / "com.apple.iTunes.plist";
             fs::remove(domain);
             fs::create_symlink(r.dir / "dotfiles" / "itunes.plist", domain);
         },
         "WriteFailed itunes.plist", false},
    };
    // Each case builds a fresh Rig, so one case's damage cannot leak into the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Rig rig;
        // A domain that already exists must come through the failure unchanged, user-setting
        // included.
        ASSERT_TRUE(rig.preferences.write({{"user-setting", 7}}));
        model::Choices choices = defaults();
        c.spoil(rig, choices);
        // The snapshot is taken after spoil, so the damage itself is part of the baseline and only
        // the apply's own effects would show up.
        const auto before = testutil::treeState({rig.applications, rig.prefsFolder, rig.home});
        const platform::Outcome<> applied = rig.apply(choices);
        // Only the prefix is compared, because the outcome text may carry more detail after the
        // item name.
        EXPECT_EQ(testutil::outcomeText(applied).substr(0, std::string(c.failure).size()), c.failure)
            << testutil::outcomeText(applied);
        EXPECT_EQ(testutil::treeState({rig.applications, rig.prefsFolder, rig.home}), before);
        // One call shows the password was asked and then failed; zero shows the failure came
        // before any request.
        EXPECT_EQ(rig.launcher.calls.size(), c.asksPassword ? 1u : 0u);
    }
}

// The preferences are written last but proved writable before the password is asked: a link to
// a file not made yet is followed and the file made there; a domain that is another user's file
// (through a link, in their folder or in a sticky one), or one in a folder made read-only, stops
// the apply with nothing written and nothing asked.
TEST(ApplyPatch, ThePreferencesAreProvedWritableBeforeAnythingIsWritten) {
    {
        SCOPED_TRACE("a link to a file not made yet");
        Rig rig;
        // The first block runs for any user; only the cases below need root.
        const fs::path domain = rig.prefsFolder / "com.apple.iTunes.plist";
        fs::create_directories(rig.dir / "dotfiles");
        // The target's folder exists but the file does not, so following the link has to create
        // it.
        fs::create_symlink(rig.dir / "dotfiles" / "itunes.plist", domain);
        const platform::Outcome<> applied = rig.apply(defaults());
        ASSERT_TRUE(applied) << testutil::outcomeText(applied);
        EXPECT_TRUE(fs::is_symlink(domain));
        // The target holds exactly the nine patched keys, since no user-setting was written in
        // this block.
        EXPECT_EQ(preferencesIn(rig.dir / "dotfiles" / "itunes.plist").size(), 9u);
        // The domain's backup is made beside the link in prefsFolder, not next to the link's
        // target.
        EXPECT_TRUE(fs::exists(rig.prefsFolder / "backup_com.apple.iTunes1101.plist"));
    }
    // Everything below needs chown and setuid, so it is skipped for any non-root user.
    if (::geteuid() != 0) GTEST_SKIP() << "another user's files are made by root";
    // user runs the apply, and other owns the files it must not write.
    const uid_t user = 4242;
    const uid_t other = 4343;
    struct Case {
        const char* what;
        std::function<void(Rig&)> spoil;
        const char* failure;
    };
    // othersFile copies the seed into folder/itunes.plist and gives that file to other. It reads
    // the seed from folder's sibling prefs, which is r.dir/prefs for both the others and shared
    // folders.
    const auto othersFile = [other](const fs::path& folder, mode_t folderMode, uid_t folderOwner) {
        fs::create_directories(folder);
        EXPECT_EQ(::chown(folder.c_str(), folderOwner, folderOwner), 0);
        EXPECT_EQ(::chmod(folder.c_str(), folderMode), 0);
        testutil::writeFile(folder / "itunes.plist", readFile(folder.parent_path() / "prefs" / "seed.plist"));
        EXPECT_EQ(::chown((folder / "itunes.plist").c_str(), other, other), 0);
    };
    const std::vector<Case> cases{
        {"a link to another user's file in their folder",
         [&](Rig& r) {
             // The folder is 0755 and owned by other, so user can neither write the file nor add
             // anything beside it.
             othersFile(r.dir / "others", 0755, other);
             fs::create_symlink(r.dir / "others" / "itunes.plist", r.prefsFolder / "com.apple.iTunes.plist");
         },
         "WriteFailed itunes.plist"},
        {"a link to another user's file in a sticky folder",
         [&](Rig& r) {
             // The folder is 01777 and owned by root, so user may create files there. The sticky
             // bit still stops user from replacing a file that other owns.
             othersFile(r.dir / "shared", 01777, 0);
             fs::create_symlink(r.dir / "shared" / "itunes.plist", r.prefsFolder / "com.apple.iTunes.plist");
         },
         "WriteFailed itunes.plist"},
        {"a folder made read-only",
         [&](Rig& r) {
             // Here the domain is user's own file, but chmod 0555 on the folder stops user from
             // adding or renaming entries in it.
             fs::copy_file(r.prefsFolder / "seed.plist", r.prefsFolder / "com.apple.iTunes.plist");
             EXPECT_EQ(::chown((r.prefsFolder / "com.apple.iTunes.plist").c_str(), user, user), 0);
             EXPECT_EQ(::chmod(r.prefsFolder.c_str(), 0555), 0);
         },
         "WriteFailed com.apple.iTunes.plist"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Rig rig;
        // A domain of the user's to start from.
        ASSERT_TRUE(rig.preferences.write({{"user-setting", 7}}));
        // After the rename no domain file exists, and seed.plist stays as the copy that each case
        // starts from.
        fs::rename(rig.prefsFolder / "com.apple.iTunes.plist", rig.prefsFolder / "seed.plist");
        // prefsFolder becomes user's, so only the case's own spoil decides whether the write is
        // refused.
        ASSERT_EQ(::chown(rig.prefsFolder.c_str(), user, user), 0);
        c.spoil(rig);
        std::vector<fs::path> watched{rig.applications, rig.prefsFolder};
        // The others and shared folders exist only in their own cases; each is watched when
        // present, so a write into them would also count.
        for (const char* folder : {"others", "shared"})
            if (fs::exists(rig.dir / folder)) watched.push_back(rig.dir / folder);
        const auto before = testutil::treeState(watched);
        // The launch count is read inside asUser and added to the returned text, so both results
        // leave the user's scope as one string.
        const std::string outcome = testutil::asUser(user, [&] {
            const platform::Outcome<> applied = rig.apply(defaults());
            return testutil::outcomeText(applied) + " / asked " + std::to_string(rig.launcher.calls.size());
        });
        EXPECT_EQ(outcome.substr(0, std::string(c.failure).size()), c.failure) << outcome;
        // " / asked 0" shows the refusal came before any password request.
        EXPECT_NE(outcome.find(" / asked 0"), std::string::npos) << outcome;
        EXPECT_TRUE(testutil::treeState(watched) == before);
    }
}

// A failure that only the writing shows (here: the disk fills up once the password is given)
// leaves each file whole, and names the file.
TEST(ApplyPatch, AFullDiskLeavesEveryFileWholeAndSaysWhich) {
    Rig rig;
    const std::string styles = readFile(rig.folder() / "TextStyles.plist");
    const std::string strings = readFile(rig.strings());
    // Room for the text styles and their backup, not for the strings file's backup.
    const rlim_t room = styles.size() + 2048;
    // The case only tests something if the strings file's backup really exceeds the cap.
    ASSERT_GT(strings.size(), room);
    std::optional<patchertest::FileSizeLimit> limit;
    // The cap is set only when the helper is launched, that is after the password, so every check
    // and plan made before it still passes.
    rig.launcher.onLaunch = [&] { limit.emplace(room); };
    const platform::Outcome<> applied = rig.apply(defaults());
    // The cap is lifted at once, so the rig's later reads and the cleanup of the temporary folder
    // run without it.
    limit.reset();
    ASSERT_FALSE(applied);
    EXPECT_EQ(testutil::outcomeText(applied), "WriteFailed backup_Localizable1101.strings");
    // FileSizeLimit ignores SIGXFSZ, so the oversized write returns EFBIG instead of killing the
    // test.
    EXPECT_EQ(applied.failure().error, EFBIG);
    // The text-styles step had finished before the failure: its backup holds the original bytes.
    EXPECT_EQ(readFile(rig.folder() / "backup_TextStyles1101.plist"), styles);
    EXPECT_NE(readFile(rig.folder() / "TextStyles.plist").find("<string>SampleSans</string>"), std::string::npos);
    // The strings file is untouched and no partial backup remains.
    EXPECT_EQ(readFile(rig.strings()), strings);
    EXPECT_FALSE(fs::exists(rig.folder() / "backup_Localizable1101.strings"));
    // Exactly three names are left, so no temporary file from the failed write stayed behind.
    EXPECT_EQ(patchertest::namesIn(rig.folder()),
              (std::set<std::string>{"TextStyles.plist", "backup_TextStyles1101.plist", "Localizable.strings"}));
}

TEST(ApplyPatch, AScriptLeftInTheHomeFolderIsNeitherRunNorTouched) {
    // What an older version ran as root from the home folder: now nobody runs it.
    Rig rig;
    const fs::path script = rig.home / ".velarion.sh";
    const fs::path ran = rig.dir / "ran";
    // If the script ran, the file ran would appear; its text is compared again afterwards to show
    // it was not rewritten.
    testutil::writeFile(script, "#!/bin/sh\ntouch '" + ran.string() + "'\n");
    ::chmod(script.c_str(), 0755);
    ASSERT_TRUE(rig.apply(defaults()));
    EXPECT_FALSE(fs::exists(ran));
    EXPECT_EQ(readFile(script), "#!/bin/sh\ntouch '" + ran.string() + "'\n");
    // Any launch must be the grant helper, and no argument may point into the home folder.
    for (const FakeLauncher::Call& call : rig.launcher.calls) {
        EXPECT_EQ(call.tool, rig.grantHelper);
        for (const std::string& arg : call.args) EXPECT_EQ(arg.find(rig.home.string()), std::string::npos) << arg;
    }
}

TEST(DefaultsWriteCommand, TextOfEveryValueKind) {
    struct Case {
        const char* key;
        platform::PreferenceValue value;
        const char* text;
    };
    // PreferenceValue takes bools and ints directly; an int is written with its sign, so -1 gives
    // "-int -1".
    const Case cases[] = {
        {"show-store-arrow-links", true, "defaults write com.apple.iTunes show-store-arrow-links -bool YES"},
        {"AutomaticDeviceBackupsDisabled", false,
         "defaults write com.apple.iTunes AutomaticDeviceBackupsDisabled -bool NO"},
        {"full-window", 0, "defaults write com.apple.iTunes full-window -int 0"},
        {"full-window", -1, "defaults write com.apple.iTunes full-window -int -1"},
    };
    for (const Case& c : cases) EXPECT_EQ(patcher::defaultsWriteCommand(c.key, c.value), c.text);
}

namespace {

// The first folder is the Japanese one with defaults(); the second is the English folder with
// language row 1.
std::vector<patcher::FolderPatch> bothFolders(const Rig& rig) {
    model::Choices english = defaults();
    english.languageRow = 1;
    english.languageText = "英語";
    return {{rig.strings(), defaults()},
            {samplebundle::languageFolder(rig.applications, "English") / "Localizable.strings", english}};
}

}  // namespace

// Several folders as one patch: every plan first (a damaged second folder stops the first too),
// one password for all, the preferences once and last; a stop or a failure between folders
// leaves the folders written whole and names them.
TEST(ApplyPatchToFolders, PlansAllFirstAsksOnceWritesThePreferencesLast) {
    {
        // The second folder's TextStyles.plist gets a junk first line, so planning fails before
        // anything is asked or written.
        Rig rig;
        const auto folders = bothFolders(rig);
        const fs::path styles = folders[1].localizableStrings.parent_path() / "TextStyles.plist";
        testutil::writeFile(styles, "junk\n" + readFile(styles));
        const auto before = testutil::treeState({rig.applications, rig.prefsFolder});
        const patcher::FoldersPatched done = patcher::ApplyPatchToFolders(folders, rig.innerFontName, rig.services());
        ASSERT_FALSE(done.outcome);
        // The failure names the damaged file of the second folder, while the first folder is left
        // unwritten.
        EXPECT_EQ(done.outcome.failure().item, styles);
        EXPECT_TRUE(done.written.empty());
        EXPECT_TRUE(rig.launcher.calls.empty());
        EXPECT_EQ(testutil::treeState({rig.applications, rig.prefsFolder}), before);
    }
    {
        // With both folders sound, both are passed in one launch, with two arguments, and both get
        // their backups.
        Rig rig;
        const auto folders = bothFolders(rig);
        const patcher::FoldersPatched done = patcher::ApplyPatchToFolders(folders, rig.innerFontName, rig.services());
        ASSERT_TRUE(done.outcome) << done.outcome.failure().reason;
        ASSERT_EQ(rig.launcher.calls.size(), 1u);
        EXPECT_EQ(rig.launcher.calls[0].args.size(), 2u);
        ASSERT_EQ(done.written.size(), 2u);
        EXPECT_TRUE(done.preferencesWritten);
        for (const auto& folder : folders)
            EXPECT_TRUE(fs::exists(folder.localizableStrings.parent_path() / "backup_TextStyles1101.plist"));
        EXPECT_FALSE(rig.prefs().empty());
    }
    // stop says whether the stop callback asks to stop before the second folder; otherwise the
    // second folder's write is made to fail.
    struct Between {
        const char* what;
        bool stop;  // asked to stop before the second folder; otherwise its write fails
    };
    for (const Between b : {Between{"stopped", true}, Between{"a write that fails", false}}) {
        SCOPED_TRACE(b.what);
        Rig rig;
        const auto folders = bothFolders(rig);
        const fs::path second = folders[1].localizableStrings.parent_path();
        const auto secondBefore = testutil::treeState({second});
        int asked = 0;
        // The callback is consulted twice before the second folder, so the third call is the point
        // between the two folders.
        const auto stopRequested = [&] {
            if (++asked < 3) return false;  // before the password and the first folder
            if (b.stop) return true;
            // The file the plan read is a folder now: writing over it fails.
            fs::rename(second / "TextStyles.plist", rig.dir / "moved");
            // A directory now stands where the plan read TextStyles.plist, so writing over it
            // fails.
            fs::create_directory(second / "TextStyles.plist");
            return false;
        };
        const patcher::FoldersPatched done =
            patcher::ApplyPatchToFolders(folders, rig.innerFontName, rig.services(), stopRequested);
        EXPECT_EQ(done.stopped, b.stop);
        // A stop leaves an ok outcome; only the failed write makes it a failure.
        EXPECT_EQ(done.outcome.ok(), b.stop);
        // Only the first folder, in canonical form, is reported as written in either case.
        ASSERT_EQ(done.written, std::vector<fs::path>{fs::canonical(rig.folder())});
        // The preferences come last, so neither a stop nor a failure between folders reaches them.
        EXPECT_FALSE(done.preferencesWritten);
        EXPECT_TRUE(rig.prefs().empty());
        if (b.stop) {
            // Only a stop leaves the second folder as it was; the failing branch changed it on
            // purpose.
            EXPECT_EQ(testutil::treeState({second}), secondBefore);
        }
    }
}
