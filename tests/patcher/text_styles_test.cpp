// Text-style rewriting: one style by replaceFont and by the step's own path (the same cases
// through both), and the whole step on a sample language folder.
#include "patcher/Regex.h"
#include "patcher/TextStyles.h"

#include "PatcherFiles.h"
#include "SampleBundle.h"
#include "support/Outcomes.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace fs = std::filesystem;
using testutil::readFile;
using testutil::TempDir;
using testutil::writeFile;

namespace {

// The three faces a font index picks from: 0 is "Osaka", 1 is "Hiragino-W6" and 2 is
// "DejaVuSans-Bold", so an index of 3 is already one past the list.
const std::vector<std::string> kFaces{"Osaka", "Hiragino-W6", "DejaVuSans-Bold"};

// The dictionary of the first style of that name, from "<dict>" to its "</dict>" (nested
// dictionaries included).
std::string styleDict(const std::string& text, const std::string& name) {
    // The search includes the closing tag, so looking for "LCDText" never lands on "LCDTextLarge".
    // With several styles of one name, only the first is found.
    const std::size_t at = text.find("<string>" + name + "</string>");
    // A missing style gives an empty string, so comparing a style that is missing from two texts
    // passes.
    if (at == std::string::npos) return {};
    const std::size_t begin = text.rfind("\t<dict>\n", at);
    // The one-tab "\n\t</dict>\n" is the style's own closer: a nested closer "\n\t\t</dict>" has a
    // second tab where this needs "<", so the search passes over it. The closer itself is left out
    // of the result.
    const std::size_t end = text.find("\n\t</dict>\n", at);
    return text.substr(begin, end - begin);
}

// The value stands two tabs in, after the key, as in the sample. For example, entry("size",
// "integer", "16") gives "<key>size</key>\n\t\t<integer>16</integer>".
std::string entry(const char* key, const char* element, const std::string& value) {
    return std::string("<key>") + key + "</key>\n\t\t<" + element + ">" + value + "</" + element + ">";
}

// One English sample text, shared read-only by the one-style tests.
const std::string kSample = samplebundle::textStyles("English");

// The rewrite of one style through the step's own path, which rewrites all twelve rows in its
// order: every other row first finds an entry-less dictionary of its name, put before the text,
// where there is nothing to rewrite. The text after those dictionaries, or the failure.
platform::Outcome<std::string> throughTheStep(const std::string& text, std::string_view stylePattern, int fontIndex,
                                              const std::string& size, const std::vector<std::string>& faces) {
    std::string others;
    model::Choices choices;
    bool isRow = false;
    // The step needs a choice for every row and stops at the first row it cannot serve, so every
    // row is filled in, not only the tested one.
    for (const patcher::StyleRow& row : patcher::kStyleRows) {
        model::StyleChoice& choice = choices.styles[model::styleIndex(row.styleKey)];
        // The pattern is matched as written, escapes included, so a regex such as "List Contents
        // \(Small\)" must be given exactly as the row holds it.
        if (stylePattern == row.pattern) {
            isRow = true;
            choice.nameRow = fontIndex;
            choice.sizeText = size;
        } else {
            // Index 0 and size "1" are valid for any non-empty face list, so the other rows pass.
            // With no faces at all, the first row in the step's order fails instead (see "no
            // typefaces at all").
            choice.nameRow = 0;
            choice.sizeText = "1";
            others +=
                "\t<dict>\n\t\t<key>name</key>\n\t\t<string>" + patcher::styleName(row) + "</string>\n\t</dict>\n";
        }
    }
    // Without this, a pattern matching no row would make all twelve rows dummies, and the step
    // would "succeed" without touching the text.
    EXPECT_TRUE(isRow) << stylePattern;
    platform::Outcome<std::string> out = patcher::textStylesAfter(others + text, choices, faces);
    if (!out) return out;
    // The prepended dummy dictionaries hold no entries, so they must come back unchanged.
    // Stripping them leaves a result comparable with replaceFont's.
    EXPECT_EQ(out->substr(0, others.size()), others);
    return out->substr(others.size());
}

// One case rewritten by replaceFont and by the step: each result, named by its path.
std::vector<std::pair<const char*, std::string>> rewrittenBothWays(const std::string& text,
                                                                   std::string_view stylePattern, int fontIndex,
                                                                   const std::string& size,
                                                                   const std::vector<std::string>& faces) {
    std::vector<std::pair<const char*, std::string>> out;
    // replaceFont returns the text directly and reports failure by throwing, so only success cases
    // should come through here.
    out.emplace_back("replaceFont", patcher::replaceFont(text, stylePattern, fontIndex, size, faces));
    const platform::Outcome<std::string> step = throughTheStep(text, stylePattern, fontIndex, size, faces);
    EXPECT_TRUE(step) << testutil::outcomeText(step);
    // A failed step adds no pair; the expectation above already records the failure, and the
    // caller's loop then checks replaceFont alone.
    if (step) out.emplace_back("textStylesAfter", *step);
    return out;
}

}  // namespace

// Font index 1 picks "Hiragino-W6", and size "16" goes to both "size" and "xp-size". The expected
// text is the sample with just those four entries of one dictionary edited.
TEST(StyleRewrite, RewritesTheFourEntriesOfTheStyleAndNothingElse) {
    std::string expected = kSample;
    const std::string before = styleDict(kSample, "List Contents (Small)");
    std::string after = before;
    for (const auto& [from, to] :
         {std::pair{entry("font", "string", "LucidaGrande"), entry("font", "string", "Hiragino-W6")},
          std::pair{entry("size", "integer", "11"), entry("size", "integer", "16")},
          std::pair{entry("xp-font", "string", "Tahoma"), entry("xp-font", "string", "Hiragino-W6")},
          std::pair{entry("xp-size", "integer", "8"), entry("xp-size", "integer", "16")}}) {
        const std::size_t at = after.find(from);
        // A failed assert stops the test here, so a changed sample shows up as a missing entry
        // rather than as a confusing mismatch later.
        ASSERT_NE(at, std::string::npos) << from;
        after.replace(at, from.size(), to);
    }
    // The edited dictionary is spliced back into the whole sample, so any change anywhere else in
    // the output fails the comparison.
    expected.replace(expected.find(before), before.size(), after);
    // The pattern is a regular expression, so the parentheses are escaped; the unescaped "List
    // Contents (" is a RegexError further down.
    for (const auto& [path, out] : rewrittenBothWays(kSample, R"(List Contents \(Small\))", 1, "16", kFaces)) {
        SCOPED_TRACE(path);
        EXPECT_EQ(out, expected);
    }
}

TEST(StyleRewrite, StyleWithoutXpEntriesGetsFontAndSizeOnly) {
    for (const auto& [path, out] : rewrittenBothWays(kSample, "Album List 1", 0, "9", kFaces)) {
        SCOPED_TRACE(path);
        const std::string dict = styleDict(out, "Album List 1");
        EXPECT_NE(dict.find(entry("font", "string", "Osaka")), std::string::npos) << dict;
        EXPECT_NE(dict.find(entry("size", "integer", "9")), std::string::npos) << dict;
        // This style has no "xp-" entries, and the rewrite must not add any.
        EXPECT_EQ(dict.find("xp-"), std::string::npos) << dict;
        // "Album List 1 (Large)" begins with the same words and must stay as the sample has it.
        EXPECT_EQ(styleDict(out, "Album List 1 (Large)"), styleDict(kSample, "Album List 1 (Large)"));
    }
}

TEST(StyleRewrite, NameMustEndAtTheClosingTag) {
    // "LCDTextLarge" comes first in the file; "LCDText" must skip it.
    for (const auto& [path, out] : rewrittenBothWays(kSample, "LCDText", 2, "24", kFaces)) {
        SCOPED_TRACE(path);
        EXPECT_EQ(styleDict(out, "LCDTextLarge"), styleDict(kSample, "LCDTextLarge"));
        EXPECT_NE(styleDict(out, "LCDText").find(entry("font", "string", "DejaVuSans-Bold")), std::string::npos);
    }
}

TEST(StyleRewrite, OnlyTheFirstOfTwoStylesOfOneName) {
    const std::string dict = "\t<dict>\n\t\t<key>name</key>\n\t\t<string>LCDText</string>\n" + std::string("\t\t") +
                             entry("font", "string", "Old") + "\n\t</dict>\n";
    std::string first = dict;
    // Only the font changes: these dictionaries have no "size" entry, and the expected text shows
    // that none is added for the "10".
    first.replace(first.find("Old"), 3, "Osaka");
    for (const auto& [path, out] : rewrittenBothWays(dict + dict, "LCDText", 0, "10", kFaces)) {
        SCOPED_TRACE(path);
        EXPECT_EQ(out, first + dict);
    }
}

TEST(StyleRewrite, TheStylesOwnEntriesWhereverTheyStandNeverANestedOnes) {
    // "Track title display" holds a dictionary before its "font".
    for (const auto& [path, out] : rewrittenBothWays(kSample, "Track title display", 0, "18", kFaces)) {
        SCOPED_TRACE(path);
        const std::string dict = styleDict(out, "Track title display");
        EXPECT_NE(dict.find(entry("font", "string", "Osaka")), std::string::npos) << dict;
        EXPECT_NE(dict.find(entry("size", "integer", "18")), std::string::npos) << dict;
        // The nested "shadow" dictionary must still be in place after the style's own entries are
        // rewritten.
        EXPECT_NE(dict.find("<key>shadow</key>\n\t\t<dict>\n\t\t\t<key>offset</key>"), std::string::npos) << dict;
    }

    // A nested dictionary with entries of the same names, laid out like the style's own, and the
    // style's "size" before its name: only the style's own entries change.
    const std::string nested = "\t<dict>\n\t\t" + entry("size", "integer", "7") +
                               "\n\t\t<key>name</key>\n\t\t<string>LCDText</string>\n"
                               "\t\t<key>inner</key>\n\t\t<dict>\n\t\t" +
                               entry("font", "string", "Inner") + "\n\t\t" + entry("size", "integer", "5") +
                               "\n\t\t<dict/>\n\t\t</dict>\n\t\t" + entry("font", "string", "Old") + "\n\t</dict>\n";
    // Only the outer "7" and "Old" change. The inner "Inner" and "5" sit at the same indentation
    // as the style's own entries, so they can only be skipped by knowing they are nested.
    std::string expected = nested;
    expected.replace(expected.find(entry("size", "integer", "7")), entry("size", "integer", "7").size(),
                     entry("size", "integer", "10"));
    expected.replace(expected.find(entry("font", "string", "Old")), entry("font", "string", "Old").size(),
                     entry("font", "string", "Osaka"));
    for (const auto& [path, out] : rewrittenBothWays(nested, "LCDText", 0, "10", kFaces)) {
        SCOPED_TRACE(path);
        EXPECT_EQ(out, expected);
    }
    // styleEntries reads the same own entries: "Old" and "7", not "Inner" and "5".
    EXPECT_EQ(patcher::styleEntries(nested, "LCDText")->font, "Old");
    EXPECT_EQ(patcher::styleEntries(nested, "LCDText")->size, "7");
}

// A style with 160,000 nested dictionaries, each with a "font" of its own, before its own
// entries: the nested ones are passed over in one walk, and the style's own are found.
TEST(StyleRewrite, ManyNestedDictionariesArePassedInOneWalk) {
    const std::size_t count = 160'000;
    const std::string inner = "\t\t<dict>\n\t\t" + entry("font", "string", "Inner") + "\n\t\t</dict>\n";
    std::string text = "\t<dict>\n\t\t<key>name</key>\n\t\t<string>LCDText</string>\n";
    // Reserving once keeps the 160,000 appends from reallocating over and over.
    text.reserve(text.size() + count * inner.size() + 256);
    for (std::size_t i = 0; i < count; ++i) text += inner;
    text += "\t\t" + entry("font", "string", "Old") + "\n\t\t" + entry("size", "integer", "7") + "\n\t</dict>\n";
    const std::optional<patcher::StyleEntries> own = patcher::styleEntries(text, "LCDText");
    ASSERT_TRUE(own.has_value());
    EXPECT_EQ(own->font, "Old");
    EXPECT_EQ(own->size, "7");
    for (const auto& [path, out] : rewrittenBothWays(text, "LCDText", 0, "10", kFaces)) {
        SCOPED_TRACE(path);
        // "Old" to "Osaka" adds 2 bytes and "7" to "10" adds 1, so the output is exactly 3 bytes
        // longer.
        EXPECT_EQ(out.size(), text.size() + 3);  // "Old" became "Osaka", 7 became 10
        EXPECT_NE(
            out.find(entry("font", "string", "Osaka") + "\n\t\t" + entry("size", "integer", "10") + "\n\t</dict>\n"),
            std::string::npos);
        // The changed entries all lie in roughly the last 90 bytes, so everything before the final
        // 200 bytes, all nested dictionaries included, must be byte-identical.
        EXPECT_EQ(out.substr(0, text.size() - 200), text.substr(0, text.size() - 200));
    }
}

TEST(StyleRewrite, NameAndSizeAreWrittenLiterallyAndTheNameEscaped) {
    // The face holds replacement-template sequences ("$1", "\0") and XML specials. The face must
    // be written literally with "&", "<" and ">" escaped, and the size "$0" exactly as given.
    const std::vector<std::string> faces{R"(A$1\0&<b>)"};
    for (const auto& [path, out] : rewrittenBothWays(kSample, "Album List 2", 0, "$0", faces)) {
        SCOPED_TRACE(path);
        const std::string dict = styleDict(out, "Album List 2");
        EXPECT_NE(dict.find(entry("font", "string", R"(A$1\0&amp;&lt;b&gt;)")), std::string::npos) << dict;
        EXPECT_NE(dict.find(entry("size", "integer", "$0")), std::string::npos) << dict;
    }
}

// replaceFont throws where the step names the failure; the step names the first row it stops at.
TEST(StyleRewrite, FailsForAMissingStyleOrAFontIndexOutsideTheList) {
    std::string withoutLcd = kSample;
    // 24 is the length of "<string>LCDText</string>", so only that name changes; "LCDTextLarge"
    // and "LCDTextBold" stay.
    withoutLcd.replace(withoutLcd.find("<string>LCDText</string>"), 24, "<string>LCDTextSmall</string>");
    struct Case {
        const char* what;
        // A reference is enough: both texts it points at outlive the array.
        const std::string& text;
        int index;
        std::vector<std::string> faces;
        const char* stepFailure;
    };
    // Every rejected case names LCDText, except the empty face list: there even the dummy rows'
    // index 0 is invalid, so the step stops at its first row.
    const Case cases[] = {
        {"a style not in the text", withoutLcd, 0, kFaces, "StyleNotFound LCDText"},
        {"no row", kSample, -1, kFaces, "NoSelection LCDText"},
        {"one past the typefaces", kSample, 3, kFaces, "NoSelection LCDText"},
        {"far past the typefaces", kSample, 1000, kFaces, "NoSelection LCDText"},
        {"no typefaces at all", kSample, 0, {}, "NoSelection List Contents (Small)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // replaceFont reports each of these failures by throwing PatchError, where the step names
        // the failure in its result.
        EXPECT_THROW(patcher::replaceFont(c.text, "LCDText", c.index, "11", c.faces), patcher::PatchError);
        EXPECT_EQ(testutil::outcomeText(throughTheStep(c.text, "LCDText", c.index, "11", c.faces)), c.stepFailure);
    }
    // Patterns no row of the step has.
    EXPECT_THROW(patcher::replaceFont(kSample, "No Such Style", 0, "11", kFaces), patcher::PatchError);
    // An unbalanced "(" does not compile, which is a RegexError rather than a PatchError.
    EXPECT_THROW(patcher::replaceFont(kSample, "List Contents (", 0, "11", kFaces), patcher::RegexError);
}

TEST(Regex, InvalidUtf8IsSearchedLikeAnyText) {
    // kDotAll lets ".*?" cross the "\n" before "</dict>".
    const patcher::Regex re("<string>A</string>.*?</dict>", patcher::kDotAll);
    // Stray and truncated byte sequences sit both before and inside the match.
    const std::string text = std::string("x\xff\xfe<string>A</string>\x80\xc3\n</dict>");
    const auto m = re.find(text);
    ASSERT_TRUE(m.has_value());
    // The offsets count bytes: "x" and the two stray bytes put the match at 3.
    EXPECT_EQ(m->begin, 3u);
    EXPECT_EQ(m->end, text.size());
}

namespace {

// A language folder of the sample bundle, with choices that give every style its own face and
// size, and full names that are not the faces' PostScript names.
struct StepFixture {
    TempDir dir;
    fs::path folder;
    std::vector<std::string> faces;
    model::Choices choices;

    StepFixture() {
        samplebundle::Options options;
        options.folders = {"English"};
        // Fifty strings for the sample bundle, as its options ask.
        options.strings = 50;
        options.genreList = VELARION_GENRE_LIST;
        EXPECT_TRUE(samplebundle::makeSampleBundle(dir.path(), options));
        folder = samplebundle::languageFolder(dir.path(), "English");
        // Style i takes face i and size 30+i, so every style ends up different. A wrong
        // row-to-choice pairing then shows up as a wrong face or size.
        for (std::size_t i = 0; i < model::kStyles.size(); ++i) {
            faces.push_back("PS-Face" + std::to_string(i));
            choices.styles[i].nameRow = static_cast<int>(i);
            // The full names differ from the faces, so output containing "Full Face" would show
            // the display name was written instead of the face.
            choices.styles[i].nameText = "Full Face " + std::to_string(i);
            choices.styles[i].sizeText = std::to_string(30 + i);
        }
    }
    fs::path file() const { return folder / model::kTextStylesFile; }
    fs::path backup() const { return folder / model::kTextStylesBackup; }
};

}  // namespace

TEST(RewriteTextStyles, EachStyleTakesItsOwnMenusAndThePostScriptName) {
    StepFixture f;
    const std::string original = readFile(f.file());
    ::chmod(f.file().c_str(), 0664);
    ASSERT_TRUE(patcher::rewriteTextStyles(f.folder, f.choices, f.faces));
    const std::string out = readFile(f.file());
    // Written out here rather than read from the step's table, so a wrong pairing shows.
    const std::pair<const char*, const char*> pairing[] = {
        {"List Contents (Small)", "SmallFont"},
        {"List Contents (Large)", "LargeFont"},
        {"LCDText", "lcdFont"},
        {"LCDTextLarge", "lcdFontL"},
        {"LCDTextBold", "lcdFontB"},
        {"Track title display", "visualFont"},
        {"Album Display (Large)", "coverFullFont"},
        {"Album Display (Small)", "coverWinFont"},
        {"Album List 1", "albumFont"},
        {"Album List 2", "artistFont"},
        {"Album List 1 (Large)", "albumFontL"},
        {"Album List 2 (Large)", "artistFontL"},
    };
    for (const auto& [name, key] : pairing) {
        // nameRow is i, so the style's face is faces[i] and its size is the sizeText set for it.
        const std::size_t i = model::styleIndex(key);
        const std::string dict = styleDict(out, name);
        EXPECT_NE(dict.find(entry("font", "string", f.faces[i])), std::string::npos) << name << dict;
        EXPECT_NE(dict.find(entry("size", "integer", f.choices.styles[i].sizeText)), std::string::npos) << name;
    }
    // "Source List" is in none of the twelve rows and must come through unchanged.
    EXPECT_EQ(styleDict(out, "Source List"), styleDict(original, "Source List"));
    EXPECT_EQ(out.find("Full Face"), std::string::npos);
    EXPECT_EQ(readFile(f.backup()), original);
    struct stat st {};
    ASSERT_EQ(::stat(f.file().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0664u);
}

TEST(RewriteTextStyles, BackupKeepsTheFileAsItWasBeforeTheFirstRun) {
    StepFixture f;
    const std::string original = readFile(f.file());
    ASSERT_TRUE(patcher::rewriteTextStyles(f.folder, f.choices, f.faces));
    const std::string first = readFile(f.file());
    // A second run must change the file but leave the backup as it was before the first run, not
    // as the first run wrote it.
    f.choices.styles[0].nameRow = 5;
    ASSERT_TRUE(patcher::rewriteTextStyles(f.folder, f.choices, f.faces));
    EXPECT_NE(readFile(f.file()), first);
    EXPECT_EQ(readFile(f.backup()), original);
}

TEST(RewriteTextStyles, FailuresLeaveTheFileAsItWasAndNameTheStyle) {
    struct Case {
        const char* what;
        void (*spoil)(StepFixture&);
        const char* failure;
    };
    // Each case spoils its own fresh fixture; the step's failure must name the style, and neither
    // the file nor a backup may change.
    const Case cases[] = {
        {"a name menu without a selection",
         [](StepFixture& f) { f.choices.styles[model::styleIndex("artistFontL")].nameRow = -1; },
         "NoSelection Album List 2 (Large)"},
        {"a size menu without a selection",
         [](StepFixture& f) {
             // Both the row and the text are cleared, so this size menu has nothing selected in
             // any form.
             f.choices.styles[model::styleIndex("coverWinFont")].sizeRow = -1;
             f.choices.styles[model::styleIndex("coverWinFont")].sizeText.clear();
         },
         "NoSelection Album Display (Small)"},
        {"an index beyond the typefaces", [](StepFixture& f) { f.faces.resize(3); }, "NoSelection LCDText"},
        {"a style missing from the file",
         [](StepFixture& f) {
             std::string text = readFile(f.file());
             // 20 is the length of "Album List 2 (Large)", so only that name is renamed.
             text.replace(text.find("Album List 2 (Large)"), 20, "Album List 3 (Large)");
             writeFile(f.file(), text);
         },
         "StyleNotFound Album List 2 (Large)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StepFixture f;
        c.spoil(f);
        const std::string before = readFile(f.file());
        EXPECT_EQ(testutil::outcomeText(patcher::rewriteTextStyles(f.folder, f.choices, f.faces)), c.failure);
        EXPECT_EQ(readFile(f.file()), before);
        // No backup on failure: the step stops before anything is written.
        EXPECT_FALSE(fs::exists(f.backup()));
    }
}

TEST(RewriteTextStyles, UnreadableOrUnwritableFileFailsWithNothingLost) {
    {
        StepFixture f;  // a folder where the file belongs
        fs::remove(f.file());
        // A folder where the file should be cannot be read as the file, so the step fails before
        // making a backup.
        fs::create_directory(f.file());
        EXPECT_FALSE(patcher::rewriteTextStyles(f.folder, f.choices, f.faces));
        EXPECT_FALSE(fs::exists(f.backup()));
    }
    {
        StepFixture f;  // a language folder that is a regular file
        // The file is passed as the language folder.
        EXPECT_FALSE(patcher::rewriteTextStyles(f.file(), f.choices, f.faces));
    }
    {
        StepFixture f;  // the new file cannot be written, even as root
        // A backup from before the run must survive a failed write untouched.
        writeFile(f.backup(), "kept");
        const std::string before = readFile(f.file());
        const auto namesBefore = patchertest::namesIn(f.folder);
        {
            // The limit lasts only for this inner block, so the checks below run without it.
            patchertest::FileSizeLimit limit(64);
            EXPECT_FALSE(patcher::rewriteTextStyles(f.folder, f.choices, f.faces));
        }
        EXPECT_EQ(readFile(f.file()), before);
        EXPECT_EQ(readFile(f.backup()), "kept");
        // The same names as before means no temporary file is left behind in the folder.
        EXPECT_EQ(patchertest::namesIn(f.folder), namesBefore);
    }
}
