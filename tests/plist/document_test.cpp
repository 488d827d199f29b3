// Documents: header lines, missing files and fallbacks, saving atomically, binary files straight
// into the tree and back (libplist making and reading the binary files as the reference; the
// plistlib differential test holds whole trees against CPython's reading), deep nesting.
#include "LibplistConverter.h"
#include "XmlFrame.h"
#include "platform/AtomicFile.h"
#include "plistDocument.h"
#include "plist_test_util.h"

#include <gtest/gtest.h>
#include <plist/plist.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using testutil::readFile;
using testutil::TempDir;
using testutil::writeFile;

namespace {

// The writer's opening lines up to and including the root "<dict>": a saved file is kHeaders, then
// its entries, then "</dict>\n</plist>\n", so an empty document saves as kHeaders plus those two
// closing lines.
const std::string kHeaders = testutil::kPlistOpening + "<dict>\n";

// The string under key in a binary property list, read with libplist.
std::string binaryString(const fs::path& file, const char* key) {
    // Parses the whole file with libplist's binary reader and returns "<not binary>" when that
    // yields no node. It returns "<missing>" when the key is absent or its value is not a string,
    // because plist_get_string_val then leaves s null.
    const std::string bytes = readFile(file);
    plist_t node = nullptr;
    plist_from_bin(bytes.data(), static_cast<uint32_t>(bytes.size()), &node);
    if (!node) return "<not binary>";
    std::string result = "<missing>";
    // The string libplist hands back is allocated for the caller, so it is freed here after being
    // copied into result, and the tree is freed before returning.
    if (plist_t item = plist_dict_get_item(node, key)) {
        char* s = nullptr;
        plist_get_string_val(item, &s);
        if (s) result = s;
        free(s);
    }
    plist_free(node);
    return result;
}

// A binary file made by libplist from XML text.
void makeBinary(const fs::path& file, const std::string& xml) {
    // Uses the project's own libplist converter rather than plist_to_bin. A failed conversion or
    // output without the "bplist" magic stops this helper before writing, but gtest lets the
    // calling test carry on.
    const platform::Outcome<std::string> binary =
        platform::LibplistConverter().convert(xml, platform::PlistConverter::Form::Binary);
    ASSERT_TRUE(binary);
    ASSERT_EQ(binary->substr(0, 6), "bplist");
    writeFile(file, *binary);
}

// If stat fails, the failure is recorded against the test and a zeroed struct comes back, so later
// inode or mode comparisons fail as well rather than reading garbage.
struct stat statOf(const fs::path& file) {
    struct stat st {};
    EXPECT_EQ(::stat(file.c_str(), &st), 0) << file;
    return st;
}

// One string entry and one array holding an integer, laid out as the writer lays it out. Saving it
// unchanged gives back exactly these bytes, which is what the permission test compares against. It
// also serves as the XML source for the binary files below.
const std::string kSample = kHeaders +
                            "\t<key>name</key>\n\t<string>before</string>\n"
                            "\t<key>list</key>\n\t<array>\n\t\t<integer>1</integer>\n\t</array>\n"
                            "</dict>\n</plist>\n";

}  // namespace

// A missing file sets the error flag and message, but still gives a usable empty root named "root"
// whose document() points back at this plist, so entries can be set and saved.
TEST(Document, MissingFileStartsEmptyAndSavesCompleteFile) {
    TempDir dir;
    plist doc(dir / "new.plist", testutil::messages());
    EXPECT_TRUE(doc.error);
    EXPECT_EQ(doc.errorMessage, (dir / "new.plist").string() + " does not exist");
    EXPECT_EQ(doc.root->name, "root");
    EXPECT_EQ(doc.root->count(), 0);
    EXPECT_EQ(doc.root->document(), &doc);
    doc.Save();
    // A successful save does not clear the error of the load.
    EXPECT_TRUE(doc.error);
    EXPECT_EQ(readFile(dir / "new.plist"), kHeaders + "</dict>\n</plist>\n");
    // Each root entry is written as a key line and a value line, both indented by one tab.
    doc.root->SetString("k", "v");
    doc.Save();
    EXPECT_EQ(readFile(dir / "new.plist"), kHeaders + "\t<key>k</key>\n\t<string>v</string>\n</dict>\n</plist>\n");
}

// With two paths, the first is where the document saves and the second is only read when the first
// is missing or empty. The fallback's bytes are checked unchanged after a changed save.
TEST(Document, FallbackIsReadAndNeverWritten) {
    TempDir dir;
    writeFile(dir / "fallback.plist", kSample);
    {
        plist doc(dir / "file.plist", dir / "fallback.plist", testutil::messages());
        EXPECT_FALSE(doc.error);
        EXPECT_EQ(doc.root->GetString("name"), "before");
        doc.root->SetString("name", "after");
        doc.Save();
        EXPECT_EQ(doc.savePath, dir / "file.plist");
    }
    EXPECT_EQ(readFile(dir / "fallback.plist"), kSample);
    // Now that file.plist exists it is read instead of the fallback, so the changed value shows.
    plist again(dir / "file.plist", dir / "fallback.plist", testutil::messages());
    EXPECT_EQ(again.root->GetString("name"), "after");

    // When neither exists, the message names the fallback path (b.plist), the last one tried, not
    // the file that would be saved.
    plist neither(dir / "a.plist", dir / "b.plist", testutil::messages());
    EXPECT_EQ(neither.errorMessage, (dir / "b.plist").string() + " does not exist");

    // An empty file counts as missing: the fallback is read, and the file written whole.
    writeFile(dir / "empty.plist", "");
    plist empty(dir / "empty.plist", dir / "fallback.plist", testutil::messages());
    EXPECT_FALSE(empty.error) << empty.errorMessage;
    EXPECT_EQ(empty.root->GetString("name"), "before");
    empty.Save();
    EXPECT_EQ(readFile(dir / "empty.plist"), kSample);
}

TEST(Document, HeaderLinesAndNotAPlistFile) {
    // headers lists the lines headerLines() keeps, up to and including the root line. saved is the
    // file's exact text after Save.
    struct Case {
        const char* name;
        std::string text;
        std::vector<std::string> headers;
        const char* error;  // empty: none
        std::string saved;
    };
    const std::string body = "\t<key>a</key>\n\t<true/>\n</dict>\n</plist>\n";
    // In the CRLF case the lines read with "\r\n" are saved with "\n". A root line with a leading
    // tab or a trailing space is not recognised, and the whole file then becomes header lines.
    const std::vector<Case> cases = {
        {"headers kept as read, in any case",
         "<?xml?>\n<!-- note -->\n<DICT>\n" + body,
         {"<?xml?>", "<!-- note -->", "<DICT>"},
         "",
         "<?xml?>\n<!-- note -->\n<DICT>\n" + body},
        {"first line read again as a header", "x\n<dict>\n" + body, {"x", "<dict>"}, "", "x\n<dict>\n" + body},
        {"CRLF file",
         "<?xml?>\r\n<dict>\r\n\t<key>a</key>\r\n\t<true/>\r\n</dict>\r\n",
         {"<?xml?>", "<dict>"},
         "",
         "<?xml?>\n<dict>\n" + body},
        // Not read as a property list: Save leaves the file as it is.
        {"indented root line is not recognised",
         "<?xml?>\n\t<dict>\n\t<key>a</key>\n",
         {"<?xml?>", "\t<dict>", "\t<key>a</key>"},
         "Not a plist file",
         "<?xml?>\n\t<dict>\n\t<key>a</key>\n"},
        {"root line with more text is not recognised",
         "<?xml?>\n<dict> \n",
         {"<?xml?>", "<dict> "},
         "Not a plist file",
         "<?xml?>\n<dict> \n"},
        // An empty file is a missing one: the default header lines, and Save writes the whole file.
        {"empty file", "",
         std::vector<std::string>(std::begin(plistdetail::kDefaultHeaders), std::end(plistdetail::kDefaultHeaders)), "",
         kHeaders + "</dict>\n</plist>\n"},
        // A file that starts with its root line: that line opens the root, and the file is
        // written back as it was read.
        {"first line is the root", "<dict>\n" + body, {"<dict>"}, "", "<dict>\n" + body},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        writeFile(dir / "f.plist", c.text);
        plist doc(dir / "f.plist", testutil::messages());
        EXPECT_EQ(doc.headerLines(), c.headers);
        // The error flag must be set exactly when the case names a message. An empty error string
        // has '\0' as its first character.
        EXPECT_EQ(doc.error, *c.error != '\0');
        EXPECT_EQ(doc.errorMessage, c.error);
        EXPECT_EQ(doc.isBinary, false);
        // Only cases that loaded text have the entry "a", whose "<true/>" line reads back as type
        // "boolean".
        if (!doc.error && !c.text.empty()) {
            EXPECT_EQ(doc.root->GetType("a"), "boolean");
        }
        doc.Save();
        EXPECT_EQ(readFile(dir / "f.plist"), c.saved);
        // Save leaves no message when the load succeeded. After a failed load it replaces "Not a
        // plist file" with the refusal, and the file keeps its original text, as checked just
        // above.
        EXPECT_EQ(doc.errorMessage, doc.error
                                        ? "Could not save " + (dir / "f.plist").string() + ": it could not be read"
                                        : std::string());
    }
}

// The first save may reshape the input, so only the second save is compared with the first. The
// read-back shows "&lt;" and "&gt;" turned into "<" and ">", while "&amp;" stays as it was
// written.
TEST(Document, ReadSaveReadSaveIsStable) {
    TempDir dir;
    writeFile(dir / "f.plist", kHeaders +
                                   "\t<key>s</key>\n\t<string>a&amp;b &lt;c&gt;</string>\n"
                                   "\t<key>m</key>\n\t<string>line1\n\tline2</string>\n"
                                   "\t<key>e</key>\n\t<dict></dict>\n"
                                   "</dict>\n</plist>\n");
    std::string first;
    {
        plist doc(dir / "f.plist", testutil::messages());
        doc.Save();
        first = readFile(dir / "f.plist");
    }
    plist doc(dir / "f.plist", testutil::messages());
    EXPECT_EQ(doc.root->GetString("s"), "a&amp;b <c>");
    doc.Save();
    EXPECT_EQ(readFile(dir / "f.plist"), first);
}

TEST(Document, UnreadableSourceEndsWithAnError) {
    TempDir dir;
    // A directory at the file's path makes the read fail with "Could not read". Save then fails to
    // open it, and the directory is still there afterwards.
    fs::create_directories(dir / "folder.plist");
    plist doc(dir / "folder.plist", testutil::messages());
    EXPECT_TRUE(doc.error);
    EXPECT_EQ(doc.errorMessage, "Could not read " + (dir / "folder.plist").string());
    EXPECT_EQ(doc.root->count(), 0);
    doc.Save();
    EXPECT_EQ(doc.errorMessage, "Could not open file for saving");
    EXPECT_TRUE(fs::is_directory(dir / "folder.plist"));
}

TEST(Document, SaveFailureLeavesNothingBehind) {
    TempDir dir;
    writeFile(dir / "plain", "not a folder");
    // The parent path is a regular file, so nothing can be created below it.
    plist doc(dir / "plain" / "f.plist", testutil::messages());
    doc.root->SetString("k", "v");
    // The flag from the failed load is cleared so that the check below sees the error Save sets
    // itself.
    doc.error = false;
    doc.Save();
    EXPECT_TRUE(doc.error);
    EXPECT_EQ(doc.errorMessage, "Could not open file for saving");
    // The regular file standing where the folder should be is left untouched by the failed save.
    EXPECT_EQ(readFile(dir / "plain"), "not a folder");
}

TEST(Document, SaveKeepsPermissionBitsAndReplacesAtomically) {
    TempDir dir;
    writeFile(dir / "f.plist", kSample);
    // 0644 is set explicitly so that the mode after saving can be compared against a known value,
    // independent of the umask.
    ASSERT_EQ(::chmod((dir / "f.plist").c_str(), 0644), 0);
    struct stat before {};
    ASSERT_EQ(::stat((dir / "f.plist").c_str(), &before), 0);
    plist doc(dir / "f.plist", testutil::messages());
    doc.Save();
    struct stat after {};
    ASSERT_EQ(::stat((dir / "f.plist").c_str(), &after), 0);
    // The replacement carries the original's permission bits; st_mode & 07777 drops the file-type
    // bits.
    EXPECT_EQ(after.st_mode & 07777, 0644u);
    EXPECT_NE(after.st_ino, before.st_ino);  // a new file renamed over the old one
    EXPECT_EQ(readFile(dir / "f.plist"), kSample);
    // No temporary file stays beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

// A binary file loads straight into the tree: isBinary is set and org is the file itself. The
// header lines are the defaults, since binary has none. Array entries are keyed by index, so "0"
// is the list's first item.
TEST(Document, BinaryFileStraightIntoTheTreeAndBack) {
    TempDir dir;
    const fs::path file = dir / "prefs.plist";
    makeBinary(file, kSample);
    ASSERT_EQ(::chmod(file.c_str(), 0640), 0);
    plist doc(file, testutil::messages());
    EXPECT_FALSE(doc.error) << doc.errorMessage;
    EXPECT_TRUE(doc.isBinary);
    EXPECT_EQ(doc.org, file);
    EXPECT_EQ(doc.savePath, dir / "prefs.plist temp");
    EXPECT_EQ(doc.headerLines(), std::vector<std::string>(std::begin(plistdetail::kDefaultHeaders),
                                                          std::end(plistdetail::kDefaultHeaders)));
    EXPECT_EQ(doc.root->GetString("name"), "before");
    EXPECT_EQ(doc.root->child("list").GetType("0"), "integer");
    EXPECT_EQ(doc.root->child("list").document(), &doc);
    const struct stat before = statOf(file);
    doc.root->SetString("name", "changed");
    // Save converts the tree back to binary and renames a new file over the old one, keeping its
    // 0640 mode. binaryString reads the result independently with libplist.
    doc.Save();
    EXPECT_FALSE(doc.error) << doc.errorMessage;
    EXPECT_EQ(binaryString(file, "name"), "changed");
    EXPECT_NE(statOf(file).st_ino, before.st_ino);  // a new file renamed over the old one
    EXPECT_EQ(statOf(file).st_mode & 07777, 0640u);
    doc.root->SetString("name", "again");
    doc.Save(true);
    EXPECT_FALSE(doc.error) << doc.errorMessage;
    EXPECT_EQ(binaryString(file, "name"), "again");
    // Nothing was made beside it, then or now.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

// Each case plants something at the "temp" name before the binary file is loaded, saved twice and
// cleaned up.
TEST(Document, NothingNamedTempIsEverMadeOrRemoved) {
    // "<file> temp" is a name the document still reports, but it never acts on it: a user's
    // own file of that name, or a link there, survives load, save and clean-up.
    TempDir dir;
    const fs::path file = dir / "prefs.plist";
    const fs::path temp = dir / "prefs.plist temp";
    const fs::path elsewhere = dir / "elsewhere.txt";
    struct Case {
        const char* what;
        std::function<void()> make;
    };
    const Case cases[] = {
        {"a user's file", [&] { writeFile(temp, "mine"); }},
        {"a link to a user's file", [&] { fs::create_symlink(elsewhere, temp); }},
        {"a dangling link", [&] { fs::create_symlink(dir / "nowhere", temp); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The binary file and elsewhere.txt are rewritten for each case, so every case starts from
        // the same state.
        makeBinary(file, kSample);
        writeFile(elsewhere, "keep me");
        c.make();
        const bool link = fs::is_symlink(temp);
        // A link's content is not read, since a dangling link has none; links are compared by
        // staying links instead.
        const std::string inside = link ? "" : readFile(temp);
        {
            plist doc(file, testutil::messages());
            ASSERT_FALSE(doc.error) << doc.errorMessage;
            EXPECT_EQ(doc.savePath, temp);
            doc.root->SetString("name", "changed");
            doc.Save();
            doc.Save(true);
            doc.Cleanup();
            EXPECT_FALSE(doc.error) << doc.errorMessage;
        }
        EXPECT_EQ(binaryString(file, "name"), "changed");
        EXPECT_EQ(fs::is_symlink(temp), link);
        if (!link) {
            EXPECT_EQ(readFile(temp), inside);
        }
        EXPECT_EQ(readFile(elsewhere), "keep me");
        // fs::remove removes the link itself, not its target, so elsewhere.txt survives and the
        // next case can create the name afresh.
        fs::remove(temp);
    }
}

// The user's path is a symlink into another folder. A binary save must write the target and leave
// the link pointing where it did.
TEST(Document, BinarySaveGoesThroughTheUsersLink) {
    TempDir dir;
    fs::create_directories(dir / "dotfiles");
    const fs::path target = dir / "dotfiles" / "prefs.plist";
    const fs::path link = dir / "prefs.plist";
    makeBinary(target, kSample);
    fs::create_symlink(target, link);
    plist doc(link, testutil::messages());
    ASSERT_FALSE(doc.error) << doc.errorMessage;
    ASSERT_TRUE(doc.isBinary);
    doc.root->SetString("name", "through");
    doc.Save(true);
    EXPECT_FALSE(doc.error) << doc.errorMessage;
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(fs::read_symlink(link), target);
    EXPECT_EQ(binaryString(target, "name"), "through");
    // Only the target is in its folder, so nothing temporary was left beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir / "dotfiles"), fs::directory_iterator()), 1);
}

TEST(Document, SelfClosingRootIsAnEmptyRootThatSavesAgain) {
    TempDir dir;
    // kHeaders without its trailing "<dict>\n", leaving only the lines before the root.
    const std::string declaration = kHeaders.substr(0, kHeaders.size() - std::string("<dict>\n").size());
    struct Case {
        std::string what;
        std::string text;
        std::string savedHeaders;
    };
    // A self-closing root reads as an empty root and saves with an opening "<dict>" line, then
    // "</dict>" and "</plist>". That is true even for the one-line file with no "</plist>". The
    // capitals-and-CRLF form comes back as the writer's own lowercase, LF text.
    const std::vector<Case> cases = {
        {"libplist's form", declaration + "<dict/>\n</plist>\n", kHeaders},
        {"capitals, CRLF", declaration + "<DICT/>\r\n</plist>\r\n", kHeaders},
        {"first line", "<dict/>\n", "<dict>\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path file = dir / "empty.plist";
        writeFile(file, c.text);
        {
            plist doc(file, testutil::messages());
            EXPECT_FALSE(doc.error) << doc.errorMessage;
            EXPECT_EQ(doc.root->count(), 0);
            doc.root->SetInteger("n", 3);
            doc.Save();
            EXPECT_FALSE(doc.error) << doc.errorMessage;
        }
        EXPECT_EQ(readFile(file), c.savedHeaders + "\t<key>n</key>\n\t<integer>3</integer>\n</dict>\n</plist>\n");
        plist again(file, testutil::messages());
        EXPECT_FALSE(again.error) << again.errorMessage;
        EXPECT_EQ(again.root->GetInteger("n", 0), 3);
    }
    // A "<dict/>" below the root is an empty child, not a root.
    writeFile(dir / "nested.plist",
              kHeaders + "\t<key>d</key>\n\t<dict/>\n\t<key>s</key>\n\t<string>x</string>\n</dict>\n</plist>\n");
    // Here "<dict/>" comes after a key inside the root, so it is read as an empty child dictionary
    // and the entry after it is still read.
    plist nested(dir / "nested.plist", testutil::messages());
    EXPECT_FALSE(nested.error);
    EXPECT_EQ(nested.root->GetType("d"), "dict");
    EXPECT_EQ(nested.root->GetString("s"), "x");
}

TEST(Document, EmptyBinaryDictionaryConvertsLoadsAndSaves) {
    // The settings file as the preference writer leaves it when it holds nothing: a binary
    // empty dictionary (made here by libplist).
    TempDir dir;
    const fs::path file = dir / "Velarion.plist";
    {
        // libplist's own binary output for an empty dictionary. The buffer is allocated by
        // plist_to_bin and released with plist_to_bin_free once copied into the file.
        plist_t empty = plist_new_dict();
        char* bin = nullptr;
        uint32_t length = 0;
        plist_to_bin(empty, &bin, &length);
        ASSERT_NE(bin, nullptr);
        writeFile(file, std::string(bin, length));
        plist_to_bin_free(bin);
        plist_free(empty);
    }
    {
        plist doc(file, testutil::messages());
        ASSERT_TRUE(doc.isBinary);
        EXPECT_FALSE(doc.error) << doc.errorMessage;
        EXPECT_EQ(doc.root->count(), 0);
        doc.root->SetString("name", "saved");
        doc.Save(true);
        EXPECT_FALSE(doc.error) << doc.errorMessage;
    }
    EXPECT_EQ(binaryString(file, "name"), "saved");
    plist again(file, testutil::messages());
    EXPECT_FALSE(again.error) << again.errorMessage;
    EXPECT_EQ(again.root->GetString("name"), "saved");
    again.Cleanup();
}

// Binary is detected by the "bplist" magic whatever its case. These bytes are no real binary list,
// so the load fails and Save(true) leaves them as they were.
TEST(Document, BinaryDetectionIgnoresCase) {
    TempDir dir;
    const std::string bytes = "BPList00 whatever\n<dict>\n";
    writeFile(dir / "f", bytes);
    plist doc(dir / "f", testutil::messages());
    EXPECT_TRUE(doc.isBinary);
    EXPECT_EQ(doc.errorMessage, "Not a plist file");
    doc.Save(true);
    EXPECT_EQ(readFile(dir / "f"), bytes);
    // With a leading space the magic is not at the start, so the file is read as text. " bplist"
    // becomes a header line and "<dict>" is its root.
    writeFile(dir / "g", " bplist\n<dict>\n</dict>\n");
    plist other(dir / "g", testutil::messages());
    EXPECT_FALSE(other.isBinary);
    EXPECT_FALSE(other.error);
}

TEST(Document, BinaryRootThatIsNoDictionaryIsNeverOverwritten) {
    // Valid binary property lists whose root is an array or a single value.
    TempDir dir;
    const std::string opening = testutil::kPlistOpening;
    // Both the array root and the string root convert to binary without trouble. Only the document
    // refuses them, since its root must be a dictionary.
    const std::string roots[] = {
        opening + "<array>\n\t<dict>\n\t</dict>\n</array>\n</plist>\n",
        opening + "<string>dict</string>\n</plist>\n",
    };
    for (const std::string& xml : roots) {
        SCOPED_TRACE(xml);
        const fs::path file = dir / "other.plist";
        makeBinary(file, xml);
        const std::string bytes = readFile(file);
        plist doc(file, testutil::messages());
        EXPECT_TRUE(doc.isBinary);
        EXPECT_TRUE(doc.error);
        EXPECT_EQ(doc.errorMessage, "Not a plist file");
        EXPECT_EQ(doc.root->count(), 0);
        EXPECT_EQ(doc.root->document(), &doc);
        // An entry set after the failed load must not make Save write an empty-rooted file over
        // the binary bytes.
        doc.root->SetString("k", "v");
        doc.Save(true);
        EXPECT_EQ(doc.errorMessage, "Could not save " + file.string() + ": it could not be read");
        EXPECT_EQ(readFile(file), bytes);
    }
}

TEST(Document, FileOverItsCallersCapIsNeverOverwritten) {
    // A sparse file one byte over the cap its caller reads, in both forms: refused whole, kept
    // whole.
    constexpr std::size_t kCap = std::size_t{1} << 20;
    TempDir dir;
    // The same cap check applies to text and binary files; the opening bytes are written before
    // the file is extended with zeros.
    const std::string openings[] = {testutil::kPlistOpening, "bplist00"};
    for (const std::string& opening : openings) {
        SCOPED_TRACE(opening);
        const fs::path file = dir / "large.plist";
        writeFile(file, opening);
        fs::resize_file(file, kCap + 1);
        // The third argument is the largest size this caller will read; the file is kCap + 1
        // bytes, one byte over.
        plist doc(file, testutil::messages(), kCap);
        EXPECT_TRUE(doc.error);
        EXPECT_EQ(doc.errorMessage, "Could not read " + file.string());
        doc.root->SetString("k", "v");
        doc.Save(true);
        EXPECT_EQ(doc.errorMessage, "Could not save " + file.string() + ": it could not be read");
        EXPECT_EQ(fs::file_size(file), kCap + 1);
        // Only the opening bytes are read back, so the 1 MiB file need not be loaded whole to show
        // it was not replaced.
        std::ifstream in(file, std::ios::binary);
        std::string head(opening.size(), '\0');
        in.read(head.data(), static_cast<std::streamsize>(head.size()));
        EXPECT_EQ(head, opening);
    }
}

TEST(Document, WithoutACapAnySizeTheBudgetAllowsIsRead) {
    // Past the 64 MiB every read was once held to: one entry, then a line of 65 MiB of NUL bytes
    // (a sparse hole), which the reader strips to nothing.
    TempDir dir;
    const fs::path file = dir / "large.plist";
    writeFile(file, kHeaders + "\t<key>a</key>\n\t<string>x</string>\n");
    // 65 << 20 is 68,157,440 bytes. The space after the text is a sparse hole of NUL bytes, read
    // back as zeros.
    fs::resize_file(file, std::size_t{65} << 20);
    plist doc(file, testutil::messages());
    EXPECT_FALSE(doc.error) << doc.errorMessage;
    EXPECT_EQ(doc.root->GetString("a"), "x");
}

TEST(Document, UnconvertibleBinaryIsNeverOverwritten) {
    TempDir dir;
    const fs::path file = dir / "bad.plist";
    // The explicit length keeps the bytes after the embedded NUL, which a C-string constructor
    // would cut off at "\0".
    const std::string bytes = std::string("bplist00\x01\x02\0\xff garbage\n<dict>\n", 27);
    writeFile(file, bytes);
    plist doc(file, testutil::messages());
    EXPECT_TRUE(doc.error);
    EXPECT_EQ(doc.errorMessage, "Not a plist file");
    EXPECT_EQ(doc.root->count(), 0);
    EXPECT_FALSE(fs::exists(dir / "bad.plist temp"));
    doc.root->SetString("k", "v");
    doc.Save(true);
    EXPECT_TRUE(doc.error);
    EXPECT_EQ(readFile(file), bytes);
    // The failed load and save left no temporary file; the corrupt file is the folder's only
    // entry.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

TEST(Document, FailedBinarySaveLeavesTheBinaryFile) {
    TempDir dir;
    const fs::path file = dir / "prefs.plist";
    makeBinary(file, kSample);
    const std::string before = readFile(file);
    {
        plist doc(file, testutil::messages());
        ASSERT_FALSE(doc.error);
        // A raw "&" that starts no entity is no text of the node model: the binary form cannot
        // hold it.
        doc.root->SetString("name", "a & b");
        doc.Save(true);
        EXPECT_TRUE(doc.error);
        EXPECT_EQ(doc.errorMessage, "Could not convert " + file.string() + " to binary");
        EXPECT_EQ(readFile(file), before);
    }
    // A file that cannot be written: no replacement.
    plist other(file, testutil::messages());
    // Pointing org below a regular file makes the save fail at opening. That leaves the binary
    // file in place and creates nothing beside it.
    other.org = dir / "prefs.plist" / "below a file";
    other.Save();
    EXPECT_EQ(other.errorMessage, "Could not open file for saving");
    EXPECT_EQ(readFile(file), before);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

TEST(Document, MissingFileWithBinaryFallback) {
    TempDir dir;
    const fs::path fallback = dir / "defaults.plist";
    const fs::path file = dir / "user";
    fs::create_directories(file);
    makeBinary(fallback, kSample);
    const std::string fallbackBytes = readFile(fallback);
    // The primary file is missing inside an existing folder, so the binary fallback is read. The
    // document still belongs to the primary path and saves there in binary, leaving the fallback's
    // bytes alone.
    plist doc(file / "prefs.plist", fallback, testutil::messages());
    ASSERT_FALSE(doc.error) << doc.errorMessage;
    EXPECT_TRUE(doc.isBinary);
    EXPECT_EQ(doc.org, file / "prefs.plist");
    EXPECT_EQ(doc.savePath, file / "prefs.plist temp");
    doc.root->SetString("name", "mine");
    doc.Save(true);
    EXPECT_FALSE(doc.error) << doc.errorMessage;
    EXPECT_EQ(readFile(fallback), fallbackBytes);
    EXPECT_EQ(binaryString(file / "prefs.plist", "name"), "mine");
    EXPECT_FALSE(fs::exists(file / "prefs.plist temp"));
    EXPECT_FALSE(fs::exists(dir / "defaults.plist temp"));
}

namespace {

// The text of a file whose root holds `depth` containers, each inside the one before,
// alternately arrays and dictionaries. The innermost holds one entry, or is written "<dict/>" or
// "<array/>" when `emptyInnermost`. Lines are indented by their depth as the writer does it, or by
// one tab when the file is too deep for that (100,000 levels would make 15 GB of tabs).
std::string nestedFile(int depth, bool emptyInnermost = false) {
    // Containers at even indexes are arrays and each follows a "<key>k</key>" line, because its
    // parent is a dictionary. For depth 2 the text is key k, array, dict, then "<key>x</key>" and
    // "<true/>", closed in reverse. The innermost entry needs a key only when its container is a
    // dictionary, that is when depth is even.
    std::string text = kHeaders;
    // Below 1000 levels each line gets as many tabs as its depth, so a file that loads saves back
    // byte for byte. Deeper files use one tab per line to stay small.
    const bool byDepth = depth < 1000;
    const auto indent = [byDepth](int level) {
        return std::string(byDepth ? static_cast<std::size_t>(level) : 1, '\t');
    };
    for (int i = 0; i < depth; ++i) {
        const bool array = i % 2 == 0;
        if (array) text += indent(i + 1) + "<key>k</key>\n";
        if (emptyInnermost && i == depth - 1) {
            text += indent(i + 1) + (array ? "<array/>\n" : "<dict/>\n");
            break;
        }
        text += indent(i + 1) + (array ? "<array>\n" : "<dict>\n");
    }
    if (!emptyInnermost)
        text += (depth % 2 == 0 ? indent(depth + 1) + "<key>x</key>\n" : "") + indent(depth + 1) + "<true/>\n";
    // When the innermost container was written self-closed it has no closing line, so closing
    // starts one level further out, at depth - 2.
    for (int i = (emptyInnermost ? depth - 2 : depth - 1); i >= 0; --i)
        text += indent(i + 1) + (i % 2 == 0 ? "</array>\n" : "</dict>\n");
    return text + "</dict>\n</plist>\n";
}

// Follows the first child down from the root and counts the steps, which is the number of
// containers below the root in these single-branch files.
int depthOf(const plist& doc) {
    const plistDict* n = doc.root.get();
    int depth = 0;
    while (n->childCount() > 0) {
        n = &n->childAt(0);
        ++depth;
    }
    return depth;
}

}  // namespace

TEST(Document, NestingLimit) {
    // Levels count the root's dictionary as the first: 511 containers below it make 512 levels.
    struct Case {
        const char* what;
        int containers;  // below the root
        bool emptyInnermost;
        bool loads;
    };
    // 511 containers below the root give 512 levels, the deepest that loads; 512 containers are
    // refused, with or without an empty innermost container.
    const Case cases[] = {
        {"512 levels", 511, false, true},
        {"512 levels, the last one empty", 511, true, true},
        {"513 levels", 512, false, false},
        {"513 levels, the last one empty", 512, true, false},
        {"3,000 levels (93 KB that would save as 13.6 MB)", 3000, false, false},
        {"100,000 levels", 100000, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const fs::path file = dir / "nested.plist";
        const std::string text = nestedFile(c.containers, c.emptyInnermost);
        writeFile(file, text);
        plist doc(file, testutil::messages());
        if (c.loads) {
            EXPECT_FALSE(doc.error) << doc.errorMessage;
            EXPECT_EQ(depthOf(doc), c.containers);
            doc.Save();
            EXPECT_FALSE(doc.error) << doc.errorMessage;
            // The loaded file saves back identical to its input, which holds only because
            // nestedFile indents by depth at this size. EXPECT_TRUE keeps a failure from printing
            // both long texts.
            EXPECT_TRUE(readFile(file) == text);
            continue;
        }
        // A refused file leaves an empty root with no children that still points back at its
        // document.
        EXPECT_TRUE(doc.error);
        EXPECT_EQ(doc.errorMessage, "Not a plist file");
        EXPECT_EQ(doc.root->count(), 0);
        EXPECT_EQ(doc.root->childCount(), 0u);
        EXPECT_EQ(doc.root->document(), &doc);
        // Nothing is ever saved over the file, whatever is set afterwards.
        doc.root->SetString("added", "later");
        doc.Save();
        EXPECT_EQ(doc.errorMessage, "Could not save " + file.string() + ": it could not be read");
        EXPECT_TRUE(readFile(file) == text);
    }
}

// 600 levels (nestedFile(600)) are beyond the 512-level limit. A refused binary file is kept byte
// for byte, with no temporary file beside it.
TEST(Document, BinaryFileNestedTooDeepIsNeverOverwritten) {
    // 600 levels in binary (made by libplist): the codec refuses them, and the binary file
    // stays as it was.
    TempDir dir;
    const fs::path bin = dir / "nested.plist";
    makeBinary(bin, nestedFile(600));
    const std::string binBytes = readFile(bin);
    plist doc(bin, testutil::messages());
    EXPECT_TRUE(doc.isBinary);
    EXPECT_EQ(doc.errorMessage, "Not a plist file");
    EXPECT_EQ(doc.root->count(), 0);
    doc.Save(true);
    EXPECT_EQ(doc.errorMessage, "Could not save " + bin.string() + ": it could not be read");
    EXPECT_EQ(readFile(bin), binBytes);
    EXPECT_FALSE(fs::exists(dir / "nested.plist temp"));
}

TEST(Document, BinaryFileTooDeepForLibplistIsNeverOverwritten) {
    // 100,000 levels, on which libplist's own parser overflows its stack: the codec refuses
    // them on a small stack, and the document leaves the file as it was.
    TempDir dir;
    const fs::path bin = dir / "deep.bplist";
    makeBinary(bin, nestedFile(100000));
    const std::string binBytes = readFile(bin);
    // The document is made, saved and destroyed inside the lambda, so all of that runs on the
    // small stack. The bytes are compared only after it has returned.
    testutil::onSmallStack([&] {
        plist doc(bin, testutil::messages());
        EXPECT_TRUE(doc.error);
        EXPECT_EQ(doc.errorMessage, "Not a plist file");
        doc.Save(true);
    });
    EXPECT_EQ(readFile(bin), binBytes);
}
