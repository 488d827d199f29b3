// The genre step: the list's line rules, the search and replacement, and both branches on a
// sample "Localizable.strings" with the program's own converter.
#include "patcher/GenrePatch.h"

#include "PatcherFiles.h"
#include "SampleBundle.h"
#include "plistConverter.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace fs = std::filesystem;
using testutil::readFile;
using testutil::TempDir;
using testutil::writeFile;

namespace {

// One key and string pair in the converter's own XML layout: a tab before each tag and a newline
// between them.
std::string entry(const std::string& key, const std::string& value) {
    return "\t<key>" + key + "</key>\n\t<string>" + value + "</string>\n";
}

std::string stringsXml(const std::string& entries) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n" + entries +
           "</dict>\n</plist>\n";
}

}  // namespace

TEST(ParseGenreList, LineRules) {
    const std::string list =
        "/* a comment with \"quotes\" but no equals sign */\n"
        "\"Rock\"=\"Rock\";\n"  // no " = ": skipped
        "\"Genre.Rock\" = \"Rock\";\n"
        "\"Genre.RnB\" = \"R&B/Soul\"; trailing\r\n"  // CRLF, text after the name
        "\"A&amp;B\" = \"A & B\"\n"                   // the key is not escaped again
        " = no quotes at all\n"                       // empty key: skipped
        "\"\" = \"empty key\";\n"                     // empty key: skipped
        "\"Genre.Empty\" = \n"                        // no fourth piece: empty name
        "\n"
        "\"Last\" = \"no line end\"";
    const std::vector<patcher::GenreEntry> entries = patcher::parseGenreList(list);
    // Five of the ten lines survive, in list order. & is escaped in names but a key is kept as
    // written, and a line without " = " or with an empty key is skipped.
    const std::vector<std::pair<std::string, std::string>> expected{{"Genre.Rock", "Rock"},
                                                                    {"Genre.RnB", "R&amp;B/Soul"},
                                                                    {"A&amp;B", "A &amp; B"},
                                                                    {"Genre.Empty", ""},
                                                                    {"Last", "no line end"}};
    ASSERT_EQ(entries.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(entries[i].key, expected[i].first);
        EXPECT_EQ(entries[i].name, expected[i].second);
    }
}

TEST(ReplaceGenres, SearchAndReplacement) {
    struct Case {
        const char* what;
        std::vector<patcher::GenreEntry> entries;
        std::string before;
        std::string after;
    };
    // The matched text is replaced by the key itself, and then the string after it is set to the
    // name. A plain key therefore leaves its own text as it was, while a pattern key such as R.ck
    // is written literally.
    const Case cases[] = {
        {"key and name the same word",
         {{"Rock", "Rock"}},
         entry("Pop", "ポップ") + entry("Rock", "ロック") + entry("Jazz", "ジャズ"),
         entry("Pop", "ポップ") + entry("Rock", "Rock") + entry("Jazz", "ジャズ")},
        {"first occurrence anywhere: inside a longer key",
         {{"Rock", "Rock"}},
         entry("Hard Rock", "ハードロック") + entry("Rock", "ロック"),
         entry("Hard Rock", "Rock") + entry("Rock", "ロック")},
        {"the key acts as a pattern, and is written as it stands",
         {{"R.ck", "Rock"}},
         entry("Rock", "ロック"),
         entry("R.ck", "Rock")},
        {"a key that is no pattern is skipped; the next line still applies",
         {{"Rock(", "x"}, {"Pop", "Pop"}},
         entry("Rock(", "ロック") + entry("Pop", "ポップ"),
         entry("Rock(", "ロック") + entry("Pop", "Pop")},
        {"the name is written literally",
         {{"Jazz", R"($1 \0 &amp;)"}},
         entry("Jazz", "ジャズ"),
         entry("Jazz", R"($1 \0 &amp;)")},
        {"a key not in the text changes nothing", {{"Enka", "Enka"}}, entry("Pop", "ポップ"), entry("Pop", "ポップ")},
        {"lines apply in order, each from the start of the text",
         {{"Pop", "First"}, {"Pop", "Second"}},
         entry("Pop", "ポップ") + entry("J-Pop", "J-POP"),
         entry("Pop", "Second") + entry("J-Pop", "J-POP")},
    };
    // Each case is wrapped in the same XML frame, so only the dict's entries differ between before
    // and after.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(patcher::replaceGenres(stringsXml(c.before), c.entries), stringsXml(c.after));
    }
}

namespace {

// A sample language folder and a genre list beside it, with the real converter.
struct GenreFixture {
    TempDir dir;
    fs::path folder;
    fs::path genreList;
    plistConverter converter;

    // The real genre list is copied beside the bundle, so each test can remove or rewrite its own
    // copy.
    explicit GenreFixture(const char* language = "Japanese") {
        genreList = dir / "genre.txt";
        fs::copy_file(VELARION_GENRE_LIST, genreList);
        samplebundle::Options options;
        options.folders = {language};
        options.strings = 400;
        options.genreList = genreList;
        EXPECT_TRUE(samplebundle::makeSampleBundle(dir / "Applications", options));
        folder = samplebundle::languageFolder(dir / "Applications", language);
    }
    fs::path strings() const { return folder / model::kLocalizableFile; }
    fs::path backup() const { return folder / model::kLocalizableBackup; }
    // localize false replaces the genre names, while true restores the file from its backup.
    platform::Outcome<> patch(bool localize) { return patcher::patchGenres(strings(), localize, genreList, converter); }

    // The XML form of a binary strings file.
    std::string xmlOf(const fs::path& file) {
        // Binary files are compared through their XML form so that a failed comparison is
        // readable.
        const platform::Outcome<std::string> xml =
            converter.convert(readFile(file), platform::PlistConverter::Form::Xml);
        EXPECT_TRUE(xml);
        return xml ? *xml : std::string();
    }
};

// rfind with position 0 can only match at the start, so this tests the binary property-list
// prefix.
bool isBinary(const std::string& bytes) { return bytes.rfind("bplist00", 0) == 0; }

}  // namespace

TEST(PatchGenres, OffReplacesEveryGenreNameAndNothingElse) {
    GenreFixture f;
    // original holds the raw bytes for the backup check; before holds the XML used to build the
    // expected result.
    const std::string original = readFile(f.strings());
    const std::string before = f.xmlOf(f.strings());
    ASSERT_NE(before.find(entry("Genre.Rock", "ロック")), std::string::npos);
    ASSERT_TRUE(f.patch(false));
    const std::string patched = readFile(f.strings());
    EXPECT_TRUE(isBinary(patched));
    // The backup holds the file's bytes as they were, not a converted form.
    EXPECT_EQ(readFile(f.backup()), original);

    // Expected: the XML form before, with each genre's string set to the list's name.
    std::string expected = before;
    for (const patcher::GenreEntry& e : patcher::parseGenreList(readFile(f.genreList))) {
        // The key is searched in the converter's layout, with a newline and a tab before its
        // string.
        const std::size_t key = expected.find("<key>" + e.key + "</key>\n\t<string>");
        ASSERT_NE(key, std::string::npos) << e.key;
        // Adding 8, the length of "<string>", puts the position at the start of the value.
        const std::size_t value = expected.find("<string>", key) + 8;
        expected.replace(value, expected.find("</string>", value) - value, e.name);
    }
    EXPECT_EQ(f.xmlOf(f.strings()), expected);
    // R&B/Soul from the list appears escaped as &amp;, as parseGenreList writes it.
    EXPECT_NE(expected.find(entry("Genre.RnBSoul", "R&amp;B/Soul")), std::string::npos);
    // The backup is the only new name in the folder.
    EXPECT_EQ(patchertest::namesIn(f.folder),
              (std::set<std::string>{"Localizable.strings", "TextStyles.plist", "backup_Localizable1101.strings"}));
}

TEST(PatchGenres, TwiceOffKeepsTheFirstBackupAndTheSameNames) {
    GenreFixture f;
    const std::string original = readFile(f.strings());
    ASSERT_TRUE(f.patch(false));
    const std::string once = readFile(f.strings());
    ASSERT_TRUE(f.patch(false));
    // The second run changes nothing, and the backup still holds the file from before the first
    // run.
    EXPECT_EQ(readFile(f.strings()), once);
    EXPECT_EQ(readFile(f.backup()), original);
}

TEST(PatchGenres, OnAfterOffRestoresTheFileAndRemovesTheBackup) {
    GenreFixture f;
    const std::string original = readFile(f.strings());
    ASSERT_TRUE(f.patch(false));
    ASSERT_NE(readFile(f.strings()), original);
    ASSERT_TRUE(f.patch(true));
    EXPECT_EQ(readFile(f.strings()), original);
    // Restoring moves the backup back into place, so the backup is gone afterwards.
    EXPECT_FALSE(fs::exists(f.backup()));
}

TEST(PatchGenres, OnWithoutBackupChangesNothing) {
    GenreFixture f("English");
    const std::string original = readFile(f.strings());
    fs::remove(f.genreList);  // the restore branch does not need the list
    // With no backup, the on branch succeeds and leaves the file exactly as it was.
    EXPECT_TRUE(f.patch(true));
    EXPECT_EQ(readFile(f.strings()), original);
    EXPECT_FALSE(fs::exists(f.backup()));
}

namespace {

// The real converter, with a chance to spoil either conversion.
class SpoilingConverter : public platform::PlistConverter {
public:
    using Hook = std::function<platform::Outcome<std::string>(std::string_view)>;
    // Both hooks default to the real converter, so a case changes only the direction it spoils.
    plistConverter real;
    Hook toXmlHook = [this](std::string_view bytes) { return real.convert(bytes, Form::Xml); };
    Hook toBinaryHook = [this](std::string_view bytes) { return real.convert(bytes, Form::Binary); };
    // A slot for a size cap that a hook can set; the test clears it after the step.
    std::optional<patchertest::FileSizeLimit> limit;
    platform::Outcome<std::string> convert(std::string_view bytes, Form to) override {
        return to == Form::Xml ? toXmlHook(bytes) : toBinaryHook(bytes);
    }
};

platform::Outcome<std::string> refused(std::string_view) {
    return platform::failure(platform::FailureKind::NotAPropertyList);
}

}  // namespace

TEST(PatchGenres, OffFailuresLeaveTheFileAsItWas) {
    struct Case {
        const char* what;
        std::function<void(GenreFixture&, SpoilingConverter&)> spoil;
    };
    // Every case must fail, leaving the file's bytes and the folder's names as they were, so no
    // backup is written either.
    const Case cases[] = {
        {"no genre list", [](GenreFixture& f, SpoilingConverter&) { fs::remove(f.genreList); }},
        {"a folder where the genre list belongs",
         [](GenreFixture& f, SpoilingConverter&) {
             fs::remove(f.genreList);
             fs::create_directory(f.genreList);
         }},
        {"the conversion to XML fails", [](GenreFixture&, SpoilingConverter& c) { c.toXmlHook = refused; }},
        {"the conversion back fails", [](GenreFixture&, SpoilingConverter& c) { c.toBinaryHook = refused; }},
        {"a file that is no property list",
         [](GenreFixture& f, SpoilingConverter&) { writeFile(f.strings(), "bplist00 but not really"); }},
        {"an edit that leaves the XML broken, so the conversion back refuses it",
         [](GenreFixture& f, SpoilingConverter&) { writeFile(f.genreList, "\"Finder\" = \"x\";\n"); }},
        {"the new file cannot be written, even as root",
         [](GenreFixture&, SpoilingConverter& c) {
             // The conversion itself succeeds; then a 16-byte cap makes writing the new file fail
             // with EFBIG even for root.
             c.toBinaryHook = [&c](std::string_view bytes) {
                 platform::Outcome<std::string> binary = c.real.convert(bytes, platform::PlistConverter::Form::Binary);
                 c.limit.emplace(16);  // lifted as soon as the step returns
                 return binary;
             };
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GenreFixture f;
        SpoilingConverter converter;
        c.spoil(f, converter);
        // The baseline is read after spoil, so a case that rewrites the strings file compares
        // against the rewritten bytes.
        const std::string before = readFile(f.strings());
        const auto names = patchertest::namesIn(f.folder);
        const bool ok = patcher::patchGenres(f.strings(), false, f.genreList, converter).ok();
        // The cap is cleared before the checks, so it does not outlive the case.
        converter.limit.reset();
        EXPECT_FALSE(ok);
        EXPECT_EQ(readFile(f.strings()), before);
        EXPECT_EQ(patchertest::namesIn(f.folder), names);  // no backup, nothing else left
    }
}

TEST(PatchGenres, FailedRestoreLeavesTheFileInPlace) {
    GenreFixture f;
    const std::string original = readFile(f.strings());
    // A directory with the backup's name cannot be moved over the file, so the restore fails and
    // the file stays in place.
    fs::create_directory(f.backup());  // a backup that cannot be moved over the file
    EXPECT_FALSE(f.patch(true));
    EXPECT_EQ(readFile(f.strings()), original);
}

TEST(PatchGenres, OffPatchesAStringsFileKeptAsXml) {
    GenreFixture f;
    // The XML form of the untouched binary file, used below as the source of the XML-kept file.
    const std::string binaryNames = f.xmlOf(f.strings());
    ASSERT_TRUE(f.patch(false));
    // The XML of the file patched from binary, which the XML-kept file must match.
    const std::string fromBinary = f.xmlOf(f.strings());
    ASSERT_TRUE(f.patch(true));

    // The same strings as XML (another layout than the converter's: one line, a comment): the
    // step reads it, and writes the patched file in the binary form, as the conversion back does.
    std::string oneLine = binaryNames;
    // Removing the tabs and adding a comment gives a layout the converter does not produce, while
    // the values stay the same.
    std::erase(oneLine, '\t');
    oneLine.insert(oneLine.find("<plist"), "<!-- kept as XML -->");
    writeFile(f.strings(), oneLine);
    ASSERT_TRUE(f.patch(false));
    EXPECT_TRUE(isBinary(readFile(f.strings())));
    // Patching the XML-kept file gives the same strings as patching the binary one.
    EXPECT_EQ(f.xmlOf(f.strings()), fromBinary);
    // The backup keeps the XML text byte for byte, as it was before the patch.
    EXPECT_EQ(readFile(f.backup()), oneLine);
}
