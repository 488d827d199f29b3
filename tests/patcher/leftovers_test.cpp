// What an earlier run left half-way is removed at start, and nothing else.
#include "patcher/Leftovers.h"

#include "PatcherFiles.h"
#include "SampleBundle.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <unistd.h>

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
    fs::create_directories(prefs);

    const std::vector<fs::path> leftovers{
        japanese / ".TextStyles.plist.velarion-a1B2c3",
        japanese / ".backup_Localizable1101.strings.velarion-ZZZZZZ",
        prefs / ".Velarion.plist.velarion-abcdef",
        prefs / ".com.apple.iTunes.plist.velarion-012345",
        japanese / "..Localizable.strings.velarion-qwerty.velarion-asdfgh",  // beside a temporary file
    };
    for (const fs::path& p : leftovers) writeFile(p, "half");
    // What stays: other names, other patterns, and whatever is not a plain file.
    writeFile(japanese / ".Other.plist.velarion-abcdef", "someone else's");
    writeFile(japanese / ".TextStyles.plist.velarion-abc", "too short");
    // Another account's file of the very same pattern is that account's business.
    const fs::path foreign = japanese / ".Localizable.strings.velarion-Foreig";
    writeFile(foreign, "someone else's");
    ASSERT_EQ(::chown(foreign.c_str(), ::geteuid() + 4242, ::getegid()), 0) << "the tests run as root";
    writeFile(dir / "target", "kept");
    fs::create_symlink(dir / "target", japanese / ".Localizable.strings.velarion-linkit");
    fs::create_directory(prefs / ".Velarion.plist.velarion-folder");
    const auto bundleBefore = patchertest::namesIn(japanese);

    std::vector<fs::path> removed = patcher::removeLeftovers(dir / "Applications" / "iTunes.app", prefs);
    std::sort(removed.begin(), removed.end());
    std::vector<fs::path> expected = leftovers;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(removed, expected);
    for (const fs::path& p : leftovers) EXPECT_FALSE(fs::exists(fs::symlink_status(p))) << p;
    auto after = bundleBefore;
    after.erase(".TextStyles.plist.velarion-a1B2c3");
    after.erase(".backup_Localizable1101.strings.velarion-ZZZZZZ");
    after.erase("..Localizable.strings.velarion-qwerty.velarion-asdfgh");
    EXPECT_EQ(patchertest::namesIn(japanese), after);
    EXPECT_TRUE(fs::is_directory(prefs / ".Velarion.plist.velarion-folder"));
    EXPECT_EQ(testutil::readFile(foreign), "someone else's");
    EXPECT_EQ(testutil::readFile(dir / "target"), "kept");

    // A bundle without language folders, or no folders at all, is no trouble.
    EXPECT_TRUE(patcher::removeLeftovers(dir / "nowhere", {}).empty());
}

// A bundle reached through a link is not the bundle's folder: nothing is removed through it.
TEST(Leftovers, NoFolderIsSweptThroughALink) {
    TempDir dir;
    const fs::path japanese = dir / "real.app" / "Contents" / "Resources" / "Japanese.lproj";
    fs::create_directories(japanese);
    const fs::path leftover = japanese / ".TextStyles.plist.velarion-a1B2c3";
    writeFile(leftover, "half");
    fs::create_directories(dir / "linked.app");
    fs::create_directory_symlink(dir / "real.app" / "Contents", dir / "linked.app" / "Contents");

    EXPECT_TRUE(patcher::removeLeftovers(dir / "linked.app", {}).empty());
    EXPECT_TRUE(fs::exists(leftover));
    EXPECT_EQ(patcher::removeLeftovers(dir / "real.app", {}), std::vector<fs::path>{leftover});
}
