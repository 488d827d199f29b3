/*
 * Tests the font list code: the shell command that yields the system font report, the joining of
 * each typeface line with its full-name line, the parsing of joined lines into faces, the menu
 * order that faces from any source are put in, line splitting, and finding menu rows by name. The
 * helpers `typeface` and `pairs` let each parse case feed one list of faces both as report text
 * and as a plain list and check both against one expectation. That shared expectation is what ties
 * the report path and the list path to the same order.
 */
#include "core/FontList.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <string>
#include <vector>

namespace {

using platform::FontFace;

// What the report's filter lets through for one typeface: its line (eight spaces, the
// PostScript name, a colon) and its full-name line (ten spaces, "Full Name: ", the name).
std::string typeface(const std::string& postScript, const std::string& fullName,
                     const std::string& label = "Full Name: ") {
    // For example, `typeface("A", "Alpha")` gives "        A:\n          Full Name: Alpha\n";
    // `label` lets a test change the letter case of "Full Name: ".
    return "        " + postScript + ":\n          " + label + fullName + "\n";
}

// Full name first, then PostScript name, the order every expectation below is written in.
std::vector<std::pair<std::string, std::string>> pairs(const std::vector<FontFace>& faces) {
    std::vector<std::pair<std::string, std::string>> out;
    for (const FontFace& f : faces) out.emplace_back(f.fullName, f.postScriptName);
    return out;
}

using Pairs = std::vector<std::pair<std::string, std::string>>;

// The command is pinned to the byte, so any change to its filters must be made here too.
TEST(FontReportCommand, IsTheSystemReportWithItsFilters) {
    EXPECT_EQ(
        fontlist::kReportCommand,
        R"(system_profiler SPFontsDataType | grep '\(:$\)\|\(Full Name:\)' | grep -v 'Typefaces:' | grep -v '^    \w')");
}

TEST(FontReportJoin, JoinsTypefaceAndFullNameLinesIgnoringCase) {
    const std::string report = "Fonts:\n" + typeface("A", "Alpha") + typeface("B", "Beta", "FULL NAME: ") +
                               typeface("C", "Gamma", "full name: ");
    // The colon ending each typeface line is dropped and "<>" plus the full name takes its place;
    // the "Fonts:" header passes through untouched.
    EXPECT_EQ(fontlist::joinFullNameLines(report), "Fonts:\n        A<>Alpha\n        B<>Beta\n        C<>Gamma\n");
}

TEST(FontReportJoin, NeedsExactlyTenSpacesBeforeFullName) {
    // With nine or eleven spaces the pair is not joined and the text comes back as it went in.
    const std::string nine = "        X:\n         Full Name: Nine\n";
    const std::string eleven = "        Y:\n           Full Name: Eleven\n";
    EXPECT_EQ(fontlist::joinFullNameLines(nine), nine);
    EXPECT_EQ(fontlist::joinFullNameLines(eleven), eleven);
    // Neither yields a typeface: no line carries "<>".
    EXPECT_TRUE(fontlist::typefacesFromReport(nine + eleven).empty());
}

// Each case's faces, in the order they come: as the report's text gives them (their lines after
// `reportHead`) and as fontconfig's rows give them (the faces themselves); both give the same
// menu order.
TEST(FontReportParse, Cases) {
    // `reportHead` defaults to empty, so a case without one tests a report with no header lines.
    struct Case {
        const char* what;
        std::vector<FontFace> faces;
        Pairs expected;
        std::string reportHead = {};
    };
    const Case cases[] = {
        {"full names and PostScript names side by side",
         {{"Lucida Grande", "LucidaGrande"}},
         {{"Lucida Grande", "LucidaGrande"}},
         "Fonts:\n\n"},
        // "-" sorts before "<", so the bold face comes before its regular sibling.
        {"ordered by whole line whatever the full names",
         {{"Aardvark", "Zeta"},
          {"Zebra", "Alpha"},
          {"DejaVu Sans", "DejaVuSans"},
          {"DejaVu Sans Bold", "DejaVuSans-Bold"}},
         {{"Zebra", "Alpha"},
          {"DejaVu Sans Bold", "DejaVuSans-Bold"},
          {"DejaVu Sans", "DejaVuSans"},
          {"Aardvark", "Zeta"}},
         "Fonts:\n"},
        {"letter case orders by byte value",
         {{"small", "abc"}, {"capital", "ABD"}, {"mixed", "Abc"}},
         {{"capital", "ABD"}, {"mixed", "Abc"}, {"small", "abc"}}},
        {"duplicates kept",
         {{"Same Face", "Same"}, {"Same Face", "Same"}},
         {{"Same Face", "Same"}, {"Same Face", "Same"}}},
        {"full names keep their spaces, PostScript names are trimmed",
         {{" Spaced Name  ", "\tPadded \t"}},
         {{" Spaced Name  ", "Padded"}}},
        {"an empty full name is listed", {{"", "NoName"}}, {{"", "NoName"}}},
        {"lines without the separator skipped, the second field taken",
         {{"First<>Second", "Odd"}},
         {{"First", "Odd"}},
         "Fonts:\n    Orphan:\n"},
        {"an empty report, no faces: nothing", {}, {}},
    };
    // In the separator case, the joined line is "        Odd<>First<>Second": the text after the
    // first "<>" is cut at the next one, giving "First". The four-space "Orphan:" line has no "<>"
    // and is skipped. The list path must give "First" too.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string report = c.reportHead;
        for (const FontFace& f : c.faces) report += typeface(f.postScriptName, f.fullName);
        // The report path and the list path must agree, order and duplicates included.
        EXPECT_EQ(pairs(fontlist::typefacesFromReport(report)), c.expected) << report;
        EXPECT_EQ(pairs(fontlist::typefacesInMenuOrder(c.faces)), c.expected);
    }
}

TEST(FontLines, SplitAtLineFeedsOnly) {
    // Only '\n' splits, so "\r" stays on its line and the empty line between two line feeds is
    // kept.
    EXPECT_EQ(fontlist::splitLines("a\r\nb\n\nc"), (std::vector<std::string>{"a\r", "b", "", "c"}));
}

TEST(FontMenuOrder, FacesFromAnotherSourceOrderLikeTheReport) {
    const std::vector<FontFace> faces{{"DejaVu Sans", "DejaVuSans"},
                                      {"DejaVu Sans Bold", "DejaVuSans-Bold"},
                                      {"IPAGothic", "IPAGothic"},
                                      {"IPAGothic", "IPAGothic"},
                                      {" Spaced ", "Spaced"}};
    const std::string report = typeface("DejaVuSans", "DejaVu Sans") + typeface("IPAGothic", "IPAGothic") +
                               typeface("Spaced", " Spaced ") + typeface("DejaVuSans-Bold", "DejaVu Sans Bold") +
                               typeface("IPAGothic", "IPAGothic");
    // Whole lines are compared byte by byte: "DejaVuSans-Bold<>" comes before "DejaVuSans<>"
    // because '-' is below '<', and "Spaced<>" comes last because 'S' is above 'D' and 'I'. Both
    // IPAGothic faces are kept.
    const Pairs expected{{"DejaVu Sans Bold", "DejaVuSans-Bold"},
                         {"DejaVu Sans", "DejaVuSans"},
                         {"IPAGothic", "IPAGothic"},
                         {"IPAGothic", "IPAGothic"},
                         {" Spaced ", "Spaced"}};
    EXPECT_EQ(pairs(fontlist::typefacesInMenuOrder(faces)), expected);
    EXPECT_EQ(pairs(fontlist::typefacesFromReport(report)), expected);
}

TEST(FontRowLookup, FirstAndLastRowIgnoringCaseOrMinusOne) {
    // Rows are numbered from 0. `first` and `last` give the lowest and highest row whose whole
    // name matches ignoring case, so "Lucida" alone finds nothing and gives -1. "ärger" finds
    // "Ärger", so case folding goes beyond ASCII. `nameAt(-1)` gives an empty string.
    const fontlist::FontRows rows({"Helvetica", "Lucida Grande", "Lucida Grande", "Ärger"});
    EXPECT_EQ(rows.first("lucida grande"), 1);
    EXPECT_EQ(rows.last("LUCIDA GRANDE"), 2);
    EXPECT_EQ(rows.first("ärger"), 3);
    EXPECT_EQ(rows.first("Lucida"), -1);
    EXPECT_EQ(rows.last("Lucida"), -1);
    EXPECT_EQ(fontlist::FontRows().first("Helvetica"), -1);
    EXPECT_EQ(rows.nameAt(-1), "");
    EXPECT_EQ(rows.nameAt(3), "Ärger");
    // Letters outside ASCII that fold into it meet the same ASCII names: the Kelvin sign is k,
    // the long s is s.
    const fontlist::FontRows folding({"\u212Aelvin Sans", "Long \u017Fans"});
    EXPECT_EQ(folding.first("KELVIN SANS"), 0);
    EXPECT_EQ(folding.first("kelvin sans"), 0);
    EXPECT_EQ(folding.first("long sans"), 1);
    EXPECT_EQ(folding.first("Long \u017Fans"), 1);
    EXPECT_EQ(folding.first("Kelvin"), -1);
}

}  // namespace
