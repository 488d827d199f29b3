// The patch as a whole on a sample bundle: the nine preferences through the real libplist
// writer, the permission script through the fake launcher (which runs it for real), then the
// text styles and the genre names.
#include "PatchRig.h"

using namespace patchrig;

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
    const std::string stylesBefore = readFile(rig.folder() / "TextStyles.plist");
    const std::string stringsBefore = readFile(rig.strings());
    // Something of the user's own in the domain stays.
    ASSERT_TRUE(rig.preferences.write("user-setting", 7));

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
    EXPECT_EQ(rig.prefs(), expected);

    // The script ran once, through /bin/sh, and is gone.
    ASSERT_EQ(rig.launcher.calls.size(), 1u);
    EXPECT_EQ(rig.launcher.calls[0].tool, "/bin/sh");
    ASSERT_EQ(rig.launcher.calls[0].args.size(), 1u);
    EXPECT_EQ(fs::path(rig.launcher.calls[0].args[0]), rig.home / ".velarion.sh");
    EXPECT_FALSE(fs::exists(fs::symlink_status(rig.home / ".velarion.sh")));
    EXPECT_GT(rig.waits, 0);

    // Text styles rewritten with their backup; genre names patched (chgGnrbutton is selected
    // by default) with theirs.
    EXPECT_NE(readFile(rig.folder() / "TextStyles.plist"), stylesBefore);
    EXPECT_NE(readFile(rig.folder() / "TextStyles.plist").find("<string>SampleSans-Bold</string>"), std::string::npos);
    EXPECT_EQ(readFile(rig.folder() / "backup_TextStyles1101.plist"), stylesBefore);
    EXPECT_EQ(readFile(rig.folder() / "backup_Localizable1101.strings"), stringsBefore);
    EXPECT_NE(readFile(rig.strings()), stringsBefore);
    EXPECT_EQ(readFile(rig.strings()).substr(0, 6), "bplist");

    ASSERT_TRUE(rig.apply(withTested(false)));
    EXPECT_EQ(rig.prefs().at("full-window"), "int -1");
    EXPECT_EQ(rig.prefs().at("hide-ping-dropdown"), "bool YES");
    EXPECT_EQ(rig.prefs().at("AutomaticDeviceBackupsDisabled"), "bool YES");
    EXPECT_EQ(rig.prefs().at("show-store-arrow-links"), "bool NO");
}

TEST(ApplyPatch, CancelledOrRefusedPasswordTouchesNoResourceButWritesPreferences) {
    for (const FakeLauncher::Answer answer : {FakeLauncher::cancel(), FakeLauncher::refuse(127)}) {
        Rig rig;
        rig.launcher.otherwise = answer;
        const std::string stylesBefore = readFile(rig.folder() / "TextStyles.plist");
        const std::string stringsBefore = readFile(rig.strings());
        EXPECT_FALSE(rig.apply(defaults()));
        EXPECT_EQ(rig.prefs().size(), 9u);
        EXPECT_FALSE(fs::exists(fs::symlink_status(rig.home / ".velarion.sh")));
        EXPECT_EQ(readFile(rig.folder() / "TextStyles.plist"), stylesBefore);
        EXPECT_EQ(readFile(rig.strings()), stringsBefore);
        EXPECT_FALSE(fs::exists(rig.folder() / "backup_TextStyles1101.plist"));
        EXPECT_FALSE(fs::exists(rig.folder() / "backup_Localizable1101.strings"));
    }
}

TEST(ApplyPatch, ScriptOfThatNameOrALinkIsReplacedAndRemoved) {
    Rig rig;
    const fs::path script = rig.home / ".velarion.sh";
    testutil::writeFile(script, "#!/bin/sh\necho someone else's\n");
    ASSERT_TRUE(rig.apply(defaults()));
    EXPECT_FALSE(fs::exists(fs::symlink_status(script)));

    // A link there is removed, never followed: what it points at stays as it was.
    const fs::path victim = rig.dir / "victim.txt";
    testutil::writeFile(victim, "precious");
    fs::create_symlink(victim, script);
    ASSERT_TRUE(rig.apply(defaults()));
    EXPECT_FALSE(fs::exists(fs::symlink_status(script)));
    EXPECT_EQ(readFile(victim), "precious");
}

TEST(ApplyPatch, StepFailuresEndInFalse) {
    {
        // A font row outside the list: the text styles fail, the genre step does not run.
        Rig rig;
        model::Choices c = defaults();
        c.styles[model::styleIndex("lcdFont")].nameRow = 5;
        const std::string stringsBefore = readFile(rig.strings());
        EXPECT_FALSE(rig.apply(c));
        EXPECT_EQ(readFile(rig.strings()), stringsBefore);
        EXPECT_EQ(rig.prefs().size(), 9u);
    }
    {
        // No genre list: the genre step fails after the text styles were written.
        Rig rig;
        rig.genreList = rig.dir / "no-genre.txt";
        EXPECT_FALSE(rig.apply(defaults()));
        EXPECT_TRUE(fs::exists(rig.folder() / "backup_TextStyles1101.plist"));
    }
    {
        // The home folder cannot hold the script: nothing privileged runs.
        Rig rig;
        rig.home = rig.dir / "not-a-folder";
        testutil::writeFile(rig.home, "");
        EXPECT_FALSE(rig.apply(defaults()));
        EXPECT_TRUE(rig.launcher.calls.empty());
        EXPECT_FALSE(fs::exists(rig.folder() / "backup_TextStyles1101.plist"));
    }
}

TEST(DefaultsWriteCommand, TextOfEveryValueKind) {
    struct Case {
        const char* key;
        platform::PreferenceValue value;
        const char* text;
    };
    const Case cases[] = {
        {"show-store-arrow-links", true, "defaults write com.apple.iTunes show-store-arrow-links -bool YES"},
        {"AutomaticDeviceBackupsDisabled", false,
         "defaults write com.apple.iTunes AutomaticDeviceBackupsDisabled -bool NO"},
        {"full-window", 0, "defaults write com.apple.iTunes full-window -int 0"},
        {"full-window", -1, "defaults write com.apple.iTunes full-window -int -1"},
    };
    for (const Case& c : cases) EXPECT_EQ(patcher::defaultsWriteCommand(c.key, c.value), c.text);
}
