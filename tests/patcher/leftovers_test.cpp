// What an earlier run left half-way is removed at start, and nothing else.
#include "patcher/Leftovers.h"

#include "PatcherFiles.h"
#include "SampleBundle.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace fs = std::filesystem;
using testutil::TempDir;
using testutil::writeFile;

TEST(Leftovers, OnlyTheProgramsOwnTemporaryFilesBesideTheFilesItWritesGo) {
    TempDir dir;
    samplebundle::Options options;
    options.strings = 20;
    options.folders = {"Japanese", "English"};
    options.genreList = VELARION_GENRE_LIST;
    std::string error;
    ASSERT_TRUE(samplebundle::makeSampleBundle(dir / "Applications", options, &error)) << error;
    const fs::path japanese = samplebundle::languageFolder(dir / "Applications", "Japanese");
    const fs::path prefs = dir / "prefs";
    const fs::path temp = dir / "tmp";
    fs::create_directories(prefs);
    fs::create_directories(temp);

    const std::vector<fs::path> leftovers{
        japanese / ".TextStyles.plist.velarion-a1B2c3",
        japanese / ".backup_Localizable1101.strings.velarion-ZZZZZZ",
        prefs / ".Velarion.plist.velarion-abcdef",
        prefs / ".com.apple.iTunes.plist.velarion-012345",
        temp / ".Localizable.strings.velarion-qwerty",
        temp / "..Localizable.strings.velarion-qwerty.velarion-asdfgh",  // a copy converted in place
    };
    for (const fs::path& p : leftovers) writeFile(p, "half");
    // What stays: other names, other patterns, and whatever is not a plain file.
    writeFile(japanese / ".Other.plist.velarion-abcdef", "someone else's");
    writeFile(japanese / ".TextStyles.plist.velarion-abc", "too short");
    writeFile(temp / ".TextStyles.plist.velarion-abcdef", "not a scratch name");
    writeFile(dir / "target", "kept");
    fs::create_symlink(dir / "target", japanese / ".Localizable.strings.velarion-linkit");
    fs::create_directory(prefs / ".Velarion.plist.velarion-folder");
    const auto bundleBefore = patchertest::namesIn(japanese);

    std::vector<fs::path> removed = patcher::removeLeftovers(dir / "Applications" / "iTunes.app", prefs, temp);
    std::sort(removed.begin(), removed.end());
    std::vector<fs::path> expected = leftovers;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(removed, expected);
    for (const fs::path& p : leftovers) EXPECT_FALSE(fs::exists(fs::symlink_status(p))) << p;
    auto after = bundleBefore;
    after.erase(".TextStyles.plist.velarion-a1B2c3");
    after.erase(".backup_Localizable1101.strings.velarion-ZZZZZZ");
    EXPECT_EQ(patchertest::namesIn(japanese), after);
    EXPECT_TRUE(fs::is_directory(prefs / ".Velarion.plist.velarion-folder"));
    EXPECT_TRUE(fs::exists(temp / ".TextStyles.plist.velarion-abcdef"));
    EXPECT_EQ(testutil::readFile(dir / "target"), "kept");

    // A bundle without language folders, or no folders at all, is no trouble.
    EXPECT_TRUE(patcher::removeLeftovers(dir / "nowhere", {}, {}).empty());
}
