// The iTunes preference domain: the stand-in file written by the library in this process, every
// other key kept, read back with libplist as the reference; its backup and the restore of what
// the user had.
#include "patcher/PreferenceDomain.h"

#include <gtest/gtest.h>
#include <plist/plist.h>

#include <sys/stat.h>

#include <cstdint>
#include <string>

#include "support/TestFiles.h"

namespace fs = std::filesystem;
using patcher::PreferenceDomain;
using testutil::readFile;
using testutil::TempDir;
using testutil::writeFile;

namespace {

// The file read back with libplist, as XML text (libplist's own layout).
std::string asXml(const fs::path& file) {
    const std::string bytes = readFile(file);
    plist_t root = nullptr;
    // The bytes are handed over whole so libplist can tell the binary form from XML by itself. A
    // failed parse leaves root null, and the marker text that comes back contains none of the
    // entries the tests look for.
    plist_from_memory(bytes.data(), static_cast<std::uint32_t>(bytes.size()), &root);
    if (!root) return "(not a property list)";
    char* xml = nullptr;
    std::uint32_t length = 0;
    // plist_to_xml allocates the text. It is copied into the string before plist_to_xml_free
    // releases it, and plist_free then releases the parsed tree.
    plist_to_xml(root, &xml, &length);
    std::string text(xml, length);
    plist_to_xml_free(xml);
    plist_free(root);
    return text;
}

// An XML domain of three keys that later writes must keep: a string with an escaped ampersand, a
// bool, and a nested dictionary. Here full-window is a bool, so writing an integer under that name
// replaces the value's type.
const std::string kOtherKeys =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n"
    "\t<key>Library</key>\n\t<string>~/Music/iTunes &amp; more</string>\n"
    "\t<key>full-window</key>\n\t<true/>\n"
    "\t<key>nested</key>\n\t<dict>\n\t\t<key>n</key>\n\t\t<integer>7</integer>\n\t</dict>\n"
    "</dict>\n</plist>\n";

}  // namespace

TEST(PreferenceDomain, CreatesTheFolderAndABinaryFileWithTypedValues) {
    TempDir dir;
    // The constructor takes the Preferences folder. file() is that folder plus
    // com.apple.iTunes.plist, and the first write creates both missing folder levels.
    PreferenceDomain writer(dir / "config" / "deeper");
    EXPECT_EQ(writer.file(), dir / "config" / "deeper" / "com.apple.iTunes.plist");
    ASSERT_TRUE(writer.write({{"show-genre-when-browsing", true}}));
    ASSERT_TRUE(writer.write({{"hide-ping-dropdown", false}}));
    ASSERT_TRUE(writer.write({{"full-window", -1}}));
    ASSERT_TRUE(writer.write({{"zero", 0}}));
    // A binary property list begins with the eight bytes bplist00, so even the first write
    // produces the binary form.
    EXPECT_EQ(readFile(writer.file()).substr(0, 8), "bplist00");
    const std::string xml = asXml(writer.file());
    // All four entries from four separate writes must appear, so each write adds to what the
    // earlier ones left. The 0 and -1 entries show that integers keep their sign and are not
    // turned into bools.
    for (const char* entry :
         {"<key>show-genre-when-browsing</key>\n\t<true/>", "<key>hide-ping-dropdown</key>\n\t<false/>",
          "<key>full-window</key>\n\t<integer>-1</integer>", "<key>zero</key>\n\t<integer>0</integer>"}) {
        EXPECT_NE(xml.find(entry), std::string::npos) << entry << "\n" << xml;
    }
}

TEST(PreferenceDomain, KeepsEveryOtherKeyOfABinaryOrXmlFile) {
    // One pass reads the XML file exactly as written. The other reads it after a first write has
    // already turned it binary, so both input forms are covered.
    for (bool binary : {true, false}) {
        SCOPED_TRACE(binary ? "binary" : "XML");
        TempDir dir;
        PreferenceDomain writer(dir.path());
        writeFile(writer.file(), kOtherKeys);
        if (binary) {
            ASSERT_TRUE(writer.write({{"first", true}}));  // makes it binary
        }
        ::chmod(writer.file().c_str(), 0640);
        ASSERT_TRUE(writer.write({{"full-window", -1}}));  // a bool key of another type replaced
        EXPECT_EQ(readFile(writer.file()).substr(0, 8), "bplist00");
        const std::string xml = asXml(writer.file());
        EXPECT_NE(xml.find("<string>~/Music/iTunes &amp; more</string>"), std::string::npos) << xml;
        EXPECT_NE(xml.find("<key>n</key>\n\t\t<integer>7</integer>"), std::string::npos) << xml;
        EXPECT_NE(xml.find("<key>full-window</key>\n\t<integer>-1</integer>"), std::string::npos) << xml;
        // The only true in kOtherKeys was full-window, which is now -1. A true is therefore left
        // only in the binary pass, where the key first was set.
        EXPECT_EQ(xml.find("<true/>") != std::string::npos, binary);  // only "first" is true now
        struct stat st {};
        ASSERT_EQ(::stat(writer.file().c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0640u);
    }
}

TEST(PreferenceDomain, DamagedFileIsMovedAsideNotDestroyed) {
    TempDir dir;
    PreferenceDomain writer(dir.path());
    // The length 18 is given explicitly because the bytes contain a NUL, which would cut a C
    // string short: 8 header bytes, 2 escaped bytes, the NUL and 7 letters.
    const std::string garbage("bplist00\xff\x01\0garbage", 18);
    const std::string arrayRoot = "<plist version=\"1.0\"><array><integer>1</integer></array></plist>";
    writeFile(writer.file(), garbage);
    ASSERT_TRUE(writer.write({{"invertStoreLinks", true}}));
    // This is a valid property list whose root is an array rather than a dictionary. It counts as
    // damaged just like the garbage above.
    writeFile(writer.file(), arrayRoot);
    ASSERT_TRUE(writer.write({{"invertStoreLinks", false}}));
    // The first damaged file becomes .damaged and the second .damaged-2, so a file set aside
    // earlier is never overwritten.
    EXPECT_EQ(readFile(dir / "com.apple.iTunes.plist.damaged"), garbage);
    EXPECT_EQ(readFile(dir / "com.apple.iTunes.plist.damaged-2"), arrayRoot);
    const std::string xml = asXml(writer.file());
    EXPECT_NE(xml.find("<key>invertStoreLinks</key>\n\t<false/>"), std::string::npos) << xml;
}

TEST(PreferenceDomain, UnreadableOrUnwritableFailsAndTouchesNothing) {
    TempDir dir;
    // A folder where the file belongs: not readable as a file, and not ours to move.
    PreferenceDomain folderInTheWay(dir.path());
    // A directory with content sits at the file's path. The write fails, and unlike a damaged file
    // the directory is not moved aside.
    fs::create_directories(folderInTheWay.file() / "inside");
    EXPECT_FALSE(folderInTheWay.write({{"k", true}}));
    EXPECT_TRUE(fs::is_directory(folderInTheWay.file() / "inside"));

    // A Preferences folder that cannot be made: its parent is a regular file.
    writeFile(dir / "plain", "x");
    PreferenceDomain underAFile(dir / "plain" / "prefs");
    EXPECT_FALSE(underAFile.write({{"k", true}}));
    EXPECT_EQ(readFile(dir / "plain"), "x");
    // Only two entries remain, the directory at file() and the plain file. Neither failed write
    // left a copy or a temporary file behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 2);
}

TEST(PreferenceDomain, AsksForThePreferencesFolderAtEachWrite) {
    // preferences() returns a field the test changes between writes. The other four folders are
    // empty paths.
    struct Folders : platform::SpecialFolders {
        fs::path prefs;
        fs::path applications() override { return {}; }
        fs::path preferences() override { return prefs; }
        fs::path home() override { return {}; }
        fs::path resources() override { return {}; }
        fs::path grantHelper() override { return {}; }
    } folders;
    TempDir dir;
    PreferenceDomain writer(folders);
    // While prefs is still empty, the write fails. Once the field is set, the next write goes
    // there, so the folder is looked up on each write rather than at construction.
    EXPECT_FALSE(writer.write({{"k", true}}));  // no folder known yet
    folders.prefs = dir / "later";
    ASSERT_TRUE(writer.write({{"k", true}}));
    EXPECT_TRUE(fs::is_regular_file(dir / "later" / "com.apple.iTunes.plist"));
}

namespace {

// Turns a reading into one word. An absent key gives unset, and a present key with no bool or int
// value gives other. A bool gives YES or NO, and an int gives its decimal text.
std::string shown(const platform::PreferenceReading& r) {
    if (!r.present) return "unset";
    if (!r.value) return "other";
    if (const bool* b = std::get_if<bool>(&*r.value)) return *b ? "YES" : "NO";
    return std::to_string(std::get<int>(*r.value));
}

}  // namespace

TEST(PreferenceDomain, ReadsEachKindOfValueAndAbsentKeys) {
    for (bool binary : {true, false}) {
        SCOPED_TRACE(binary ? "binary" : "XML");
        TempDir dir;
        PreferenceDomain writer(dir.path());
        writeFile(writer.file(), kOtherKeys);
        if (binary) {
            ASSERT_TRUE(writer.write({{"hide-ping-dropdown", false}}));
        }
        const std::string before = readFile(writer.file());
        // Five keys give five readings in the same order. full-window is true in kOtherKeys,
        // Library is a string and nested a dictionary (both other), absent is missing, and
        // hide-ping-dropdown is set to false only in the binary pass.
        const auto got = writer.read({"full-window", "Library", "nested", "absent", "hide-ping-dropdown"});
        ASSERT_TRUE(got);
        std::vector<std::string> texts;
        for (const auto& r : *got) texts.push_back(shown(r));
        EXPECT_EQ(texts, (std::vector<std::string>{"YES", "other", "other", "unset", binary ? "NO" : "unset"}));
        EXPECT_EQ(readFile(writer.file()), before);
    }
    TempDir dir;
    PreferenceDomain writer(dir.path());
    ASSERT_TRUE(writer.write({{"full-window", -1}}));
    // 2147483647 is the largest 32-bit int, so this checks that the read returns it exactly, with
    // no overflow or change of sign.
    ASSERT_TRUE(writer.write({{"big", 2147483647}}));
    const auto got = writer.read({"full-window", "big"});
    ASSERT_TRUE(got);
    EXPECT_EQ(shown((*got)[0]), "-1");
    EXPECT_EQ(shown((*got)[1]), "2147483647");
}

TEST(PreferenceDomain, ReadingAMissingDamagedOrUnreadableFileTouchesNothing) {
    TempDir dir;
    PreferenceDomain writer(dir / "prefs");
    const auto none = writer.read({"a", "b"});
    ASSERT_TRUE(none);  // no file is an empty domain
    // A missing file gives one unset reading per requested key, not an empty list.
    EXPECT_EQ(none->size(), 2u);
    EXPECT_FALSE((*none)[0].present);
    EXPECT_FALSE(fs::exists(dir / "prefs"));  // and reading made no folder

    fs::create_directories(dir / "prefs");
    writeFile(writer.file(), "not a property list");
    // Unlike write, a read fails on a file that is not a property list and does not move it aside.
    // The folder still holds just that file.
    EXPECT_FALSE(writer.read({"a"}));
    EXPECT_EQ(readFile(writer.file()), "not a property list");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir / "prefs"), fs::directory_iterator()), 1);

    fs::remove(writer.file());
    fs::create_directories(writer.file() / "inside");
    // A directory standing where the file belongs also makes the read fail.
    EXPECT_FALSE(writer.read({"a"}));
}

TEST(PreferenceDomain, WithoutABackupTheKeysGoInOneGoAndTheRestStays) {
    TempDir dir;
    PreferenceDomain writer(dir.path());
    writeFile(writer.file(), kOtherKeys);
    ::chmod(writer.file().c_str(), 0640);
    ASSERT_TRUE(writer.write({{"invertStoreLinks", true}}));
    // No keepBackup was made, so the restore simply removes the listed keys in one rewrite.
    // never-there is ignored, and the other keys and mode 0640 remain.
    ASSERT_TRUE(writer.restoreBackup({"full-window", "invertStoreLinks", "never-there"}));
    const std::string xml = asXml(writer.file());
    EXPECT_EQ(xml.find("full-window"), std::string::npos) << xml;
    EXPECT_EQ(xml.find("invertStoreLinks"), std::string::npos) << xml;
    EXPECT_NE(xml.find("<string>~/Music/iTunes &amp; more</string>"), std::string::npos) << xml;
    EXPECT_NE(xml.find("<key>n</key>\n\t\t<integer>7</integer>"), std::string::npos) << xml;
    struct stat st {};
    ASSERT_EQ(::stat(writer.file().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);

    // Nothing to remove: the file is not rewritten.
    const std::string before = readFile(writer.file());
    ASSERT_EQ(::stat(writer.file().c_str(), &st), 0);
    const auto mtime = st.st_mtim;
    ASSERT_TRUE(writer.restoreBackup({"full-window"}));
    EXPECT_EQ(readFile(writer.file()), before);
    ASSERT_EQ(::stat(writer.file().c_str(), &st), 0);
    EXPECT_EQ(st.st_mtim.tv_sec, mtime.tv_sec);
    EXPECT_EQ(st.st_mtim.tv_nsec, mtime.tv_nsec);
}

TEST(PreferenceDomain, RestoringIntoNoFileOrADamagedOneLeavesItAlone) {
    TempDir dir;
    PreferenceDomain missing(dir / "prefs");
    // With no file, the restore succeeds and creates no Preferences folder.
    EXPECT_TRUE(missing.restoreBackup({"full-window"}));
    EXPECT_FALSE(fs::exists(dir / "prefs"));

    PreferenceDomain damaged(dir.path());
    writeFile(damaged.file(), "not a property list");
    // A damaged file is left untouched and the call still reports success. A write, by contrast,
    // would move that file aside.
    EXPECT_TRUE(damaged.restoreBackup({"full-window"}));
    EXPECT_EQ(readFile(damaged.file()), "not a property list");

    fs::remove(damaged.file());
    fs::create_directories(damaged.file() / "inside");
    // A directory in the file's place is a failure, and the directory is left as it was.
    EXPECT_FALSE(damaged.restoreBackup({"full-window"}));
    EXPECT_TRUE(fs::is_directory(damaged.file() / "inside"));
}

TEST(PreferenceDomain, TheRestoreGivesBackWhatTheUserHadBeforeTheFirstPatch) {
    TempDir dir;
    PreferenceDomain domain(dir.path());
    // The user's own: one of the nine set to false, one of another kind, a key of their own.
    writeFile(domain.file(),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n"
              "\t<key>show-store-arrow-links</key>\n\t<false/>\n"
              "\t<key>full-window</key>\n\t<string>odd</string>\n"
              "\t<key>user-setting</key>\n\t<integer>7</integer>\n</dict>\n</plist>\n");
    const std::string original = readFile(domain.file());
    ::chmod(domain.file().c_str(), 0600);
    // keepBackup copies the current file to backup(), keeping the same bytes and the 0600 mode.
    ASSERT_TRUE(domain.keepBackup());
    EXPECT_EQ(readFile(domain.backup()), original);
    struct stat st {};
    ASSERT_EQ(::stat(domain.backup().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);

    ASSERT_TRUE(domain.write({{"show-store-arrow-links", true}, {"full-window", 0}, {"invertStoreLinks", true}}));
    // A second apply keeps the first backup.
    ASSERT_TRUE(domain.keepBackup());
    ASSERT_TRUE(domain.write({{"invertStoreLinks", false}}));
    EXPECT_EQ(readFile(domain.backup()), original);
    // The user changes a key of their own meanwhile: it stays as it is now.
    ASSERT_TRUE(domain.write({{"user-setting", 8}}));

    // The result counts the keys changed. show-store-arrow-links goes back to false, full-window
    // goes back to the string odd, and invertStoreLinks is removed because the backup never had
    // it. user-setting is not listed, so it keeps 8.
    const platform::Outcome<int> changed =
        domain.restoreBackup({"show-store-arrow-links", "full-window", "invertStoreLinks", "hide-ping-dropdown"});
    ASSERT_TRUE(changed);
    EXPECT_EQ(*changed, 3);  // hide-ping-dropdown was never there and is not
    const std::string xml = asXml(domain.file());
    EXPECT_NE(xml.find("<key>show-store-arrow-links</key>\n\t<false/>"), std::string::npos) << xml;
    EXPECT_NE(xml.find("<key>full-window</key>\n\t<string>odd</string>"), std::string::npos) << xml;
    EXPECT_EQ(xml.find("invertStoreLinks"), std::string::npos) << xml;
    EXPECT_NE(xml.find("<key>user-setting</key>\n\t<integer>8</integer>"), std::string::npos) << xml;
    EXPECT_EQ(readFile(domain.backup()), original);

    // The backup stays: a second restore changes nothing and says so.
    const std::string before = readFile(domain.file());
    EXPECT_EQ(domain.restoreBackup({"show-store-arrow-links"}).value(), 0);
    EXPECT_EQ(readFile(domain.file()), before);
}

TEST(PreferenceDomain, NoDomainBeforeTheFirstPatchIsPutBackAsNoKeys) {
    TempDir dir;
    PreferenceDomain domain(dir.path());
    // With no domain file yet, keepBackup still creates a backup, recording the empty state. The
    // later restore removes both listed keys, counts 2, and leaves user-setting in place.
    ASSERT_TRUE(domain.keepBackup());
    ASSERT_TRUE(fs::exists(domain.backup()));
    ASSERT_TRUE(domain.write({{"full-window", 0}, {"invertStoreLinks", true}}));
    ASSERT_TRUE(domain.write({{"user-setting", 1}}));
    EXPECT_EQ(domain.restoreBackup({"full-window", "invertStoreLinks"}).value(), 2);
    const std::string xml = asXml(domain.file());
    EXPECT_EQ(xml.find("full-window"), std::string::npos) << xml;
    EXPECT_EQ(xml.find("invertStoreLinks"), std::string::npos) << xml;
    EXPECT_NE(xml.find("user-setting"), std::string::npos) << xml;
}

// A damaged domain behind a link: the file it names goes aside, the link stays and names the
// new domain.
TEST(PreferenceDomain, ALinkedDamagedDomainGoesAsideAndTheLinkStays) {
    TempDir dir;
    fs::create_directories(dir / "dotfiles");
    fs::create_directories(dir / "config");
    writeFile(dir / "dotfiles" / "itunes.plist", "no property list");
    PreferenceDomain domain(dir / "config");
    // file() is a link to a file in dotfiles whose bytes are not a property list.
    fs::create_symlink(dir / "dotfiles" / "itunes.plist", domain.file());
    ASSERT_TRUE(domain.write({{"invertStoreLinks", true}}));
    EXPECT_TRUE(fs::is_symlink(domain.file()));
    // The damaged copy is named after the link's target and placed beside it. The link itself is
    // rewritten through, not replaced.
    EXPECT_EQ(readFile(dir / "dotfiles" / "itunes.plist.damaged"), "no property list");
    EXPECT_NE(asXml(dir / "dotfiles" / "itunes.plist").find("<key>invertStoreLinks</key>"), std::string::npos);
    EXPECT_FALSE(fs::exists(fs::symlink_status(dir / "config" / "com.apple.iTunes.plist.damaged")));
}

TEST(PreferenceDomain, ALinkedDomainStaysALink) {
    TempDir dir;
    fs::create_directories(dir / "dotfiles");
    fs::create_directories(dir / "config");
    writeFile(dir / "dotfiles" / "itunes.plist", kOtherKeys);
    PreferenceDomain domain(dir / "config");
    fs::create_symlink(dir / "dotfiles" / "itunes.plist", domain.file());
    // keepBackup reads through the link and copies the contents of the target.
    ASSERT_TRUE(domain.keepBackup());
    EXPECT_EQ(readFile(domain.backup()), kOtherKeys);
    ASSERT_TRUE(domain.write({{"invertStoreLinks", true}}));
    EXPECT_TRUE(fs::is_symlink(domain.file()));
    const std::string xml = asXml(dir / "dotfiles" / "itunes.plist");
    EXPECT_NE(xml.find("<key>invertStoreLinks</key>\n\t<true/>"), std::string::npos) << xml;
    // The restore removes invertStoreLinks from the target, reports 1 change, and leaves file() a
    // link.
    EXPECT_EQ(domain.restoreBackup({"invertStoreLinks"}).value(), 1);
    EXPECT_TRUE(fs::is_symlink(domain.file()));
    EXPECT_EQ(asXml(dir / "dotfiles" / "itunes.plist").find("invertStoreLinks"), std::string::npos);
}
