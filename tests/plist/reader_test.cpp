// The line-oriented reader: line ends, field cutting, the field rules and their quirks.
#include "TextStream.h"
#include "plistDict.h"
#include "plist_test_util.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

using testutil::loadText;

namespace {

// Collects each line readLine yields until atEnd. Only the LF or CRLF that ended a line is missing
// from these lists.
std::vector<std::string> allLines(LineReader& r) {
    std::vector<std::string> lines;
    while (!r.atEnd()) lines.emplace_back(r.readLine());
    return lines;
}

std::string scalar(plistDict& n, std::string_view key) {
    const auto v = n.values.lookup(key);
    return v ? std::string(*v) : "<none>";
}

}  // namespace

// Only LF and CRLF end a line. A lone CR stays in the text, even at the very end, and a NUL is an
// ordinary byte. The last line needs no end. Empty input gives no lines, while a single LF gives
// one empty line.
TEST(LineReader, LineEnds) {
    struct Case {
        std::string bytes;
        std::vector<std::string> lines;
    };
    const std::vector<Case> cases = {
        {"", {}},
        {"\n", {""}},
        {"a", {"a"}},
        {"a\n", {"a"}},
        {"a\nb", {"a", "b"}},
        {"a\r\nb\r\n", {"a", "b"}},
        {"a\rb\n", {"a\rb"}},  // a lone CR stays inside the line
        {"a\r", {"a\r"}},
        {"\n\n", {"", ""}},
        {std::string("a\0b\n", 4), {std::string("a\0b", 3)}},
    };
    for (const Case& c : cases) {
        LineReader r = LineReader::fromMemory(c.bytes);
        EXPECT_EQ(allLines(r), c.lines) << "bytes: " << c.bytes;
    }
}

TEST(LineReader, FileMatchesMemoryAcrossBlocks) {
    testutil::TempDir dir;
    // Lines that straddle the 1 MB block boundary, a CRLF split across it, and one line
    // longer than a block.
    std::string bytes;
    for (int i = 0; i < 40000; ++i) bytes += "\t<string>line " + std::to_string(i) + "</string>\r\n";
    // Three times a block long, so the reader must join several blocks into one line.
    bytes += std::string(3 << 20, 'x') + "\n";
    bytes += "last";
    testutil::writeFile(dir / "f", bytes);

    LineReader fromFile = LineReader::fromFile(dir / "f");
    ASSERT_TRUE(fromFile.ok());
    LineReader fromMemory = LineReader::fromMemory(bytes);
    const auto fileLines = allLines(fromFile);
    EXPECT_FALSE(fromFile.failed());
    EXPECT_EQ(fileLines, allLines(fromMemory));
    // 40,000 string lines, the long line, and "last", which has no line end but still counts.
    ASSERT_EQ(fileLines.size(), 40002u);
    EXPECT_EQ(fileLines[39999], "\t<string>line 39999</string>");
    EXPECT_EQ(fileLines.back(), "last");
}

// A limit holds for the size the file says it has and for what reading it actually gives (a file
// under /proc says it has no bytes at all).
TEST(LineReader, NoMoreThanTheLimitIsTaken) {
    testutil::TempDir dir;
    testutil::writeFile(dir / "f", std::string(100, 'x') + "\n");
    // The file is 101 bytes. A limit of 100 refuses it at opening, while 101 takes it whole, so a
    // size equal to the limit passes.
    EXPECT_FALSE(LineReader::fromFile(dir / "f", 100).ok());
    LineReader whole = LineReader::fromFile(dir / "f", 101);
    ASSERT_TRUE(whole.ok());
    EXPECT_EQ(allLines(whole), std::vector<std::string>{std::string(100, 'x')});
    EXPECT_FALSE(whole.failed());

    // Its reported size of 0 passes at opening. The mapping text read afterwards is longer than 16
    // bytes, so failed() turns true only once reading passes the limit.
    LineReader proc = LineReader::fromFile("/proc/self/maps", 16);
    ASSERT_TRUE(proc.ok());
    allLines(proc);
    EXPECT_TRUE(proc.failed());
}

TEST(LineReader, SmallFilesAndFilesThatGrowAfterOpening) {
    // The block is sized by the file when it is opened: sizes around the smallest block, a
    // CRLF across its end, and more bytes appended after opening, which must all be read.
    testutil::TempDir dir;
    // 255 and 256 bytes sit on either side of the smallest block. The 254-byte case puts CR and LF
    // at bytes 254 and 255, with "z" at 256.
    std::vector<std::string> contents = {"",
                                         "x",
                                         "a\r\n",
                                         std::string(255, 'y'),
                                         std::string(256, 'y'),
                                         std::string(254, 'y') + "\r\nz",
                                         std::string(300, 'q') + "\n" + std::string(900, 'r')};
    for (const std::string& first : contents) {
        // Each content is tried alone, and with 5011 bytes appended after opening.
        for (const std::string& later : {std::string(), std::string("\nmore\r\n") + std::string(5000, 'm') + "\nend"}) {
            const auto file = dir / "f";
            testutil::writeFile(file, first);
            LineReader fromFile = LineReader::fromFile(file);
            ASSERT_TRUE(fromFile.ok());
            {
                // The reader has already sized its block from the shorter file. The memory reader
                // gets every byte and serves as the reference.
                std::ofstream more(file, std::ios::binary | std::ios::app);
                more << later;
            }
            const std::string all = first + later;
            LineReader fromMemory = LineReader::fromMemory(all);
            EXPECT_EQ(allLines(fromFile), allLines(fromMemory)) << first.size() << " + " << later.size() << " bytes";
        }
    }
}

TEST(LineReader, FolderIsNotReadable) {
    testutil::TempDir dir;
    // A folder and a missing path both fail at opening, not while reading.
    EXPECT_FALSE(LineReader::fromFile(dir.path()).ok());
    EXPECT_FALSE(LineReader::fromFile(dir / "missing").ok());
}

// Scalar text is kept as written (042, 1.50). Data lines are joined with their indentation
// dropped. Each line of a multi-line string ends with a CR, the last one included. A container
// gets an entry typed dict or array with no value, plus a child node.
TEST(Reader, UsualLayoutEntries) {
    plistDict n;
    loadText(n,
             "\t<key>s</key>\n\t<string>T</string>\n"
             "\t<key>i</key>\n\t<integer>042</integer>\n"
             "\t<key>r</key>\n\t<real>1.50</real>\n"
             "\t<key>d</key>\n\t<date>2013-05-07T09:04:03Z</date>\n"
             "\t<key>t</key>\n\t<true/>\n"
             "\t<key>f</key>\n\t<false/>\n"
             "\t<key>data</key>\n\t<data>\n\tAB\n\tCD\n\t</data>\n"
             "\t<key>multi</key>\n\t<string>A\nB</string>\n"
             "\t<key>empty</key>\n\t<string></string>\n"
             "\t<key>sub</key>\n\t<dict>\n\t\t<key>x</key>\n\t\t<integer>1</integer>\n\t</dict>\n"
             "\t<key>arr</key>\n\t<array>\n\t\t<string>a</string>\n\t\t<dict/>\n\t\t<integer>3</integer>\n\t</array>\n"
             "\t<key>ed</key>\n\t<dict/>\n"
             "\t<key>ea</key>\n\t<array/>\n"
             "</dict>\n");
    struct Expect {
        const char* key;
        const char* type;
        const char* value;
    };
    const Expect expected[] = {
        {"s", "string", "T"},       {"i", "integer", "042"},
        {"r", "real", "1.50"},      {"d", "date", "2013-05-07T09:04:03Z"},
        {"t", "boolean", "true"},   {"f", "boolean", "false"},
        {"data", "data", "ABCD"},   {"multi", "string", "A\rB\r"},
        {"empty", "string", ""},    {"sub", "dict", "<none>"},
        {"arr", "array", "<none>"}, {"ed", "dict", "<none>"},
        {"ea", "array", "<none>"},
    };
    // 13 entries, containers included, in the order they were read, as types.key shows.
    ASSERT_EQ(n.count(), static_cast<int>(std::size(expected)));
    for (int i = 0; i < n.count(); ++i) {
        SCOPED_TRACE(expected[i].key);
        EXPECT_EQ(n.types.key(i), expected[i].key);
        EXPECT_EQ(n.GetType(expected[i].key), expected[i].type);
        EXPECT_EQ(scalar(n, expected[i].key), expected[i].value);
    }
    // Only the containers in n itself count here: sub, arr, ed and ea. The <dict/> inside arr is a
    // child of arr.
    ASSERT_EQ(n.childCount(), 4u);
    plistDict& sub = n.childAt(0);
    EXPECT_EQ(n.childNameAt(0), "sub");
    EXPECT_FALSE(sub.isArray);
    EXPECT_EQ(sub.parent, &n);
    EXPECT_EQ(sub.name, "sub");
    EXPECT_EQ(scalar(sub, "x"), "1");

    plistDict& arr = n.childAt(1);
    EXPECT_TRUE(arr.isArray);
    ASSERT_EQ(arr.count(), 3);
    // Array entries are keyed by their decimal index.
    EXPECT_EQ(arr.types.key(0), "0");
    EXPECT_EQ(scalar(arr, "0"), "a");
    EXPECT_EQ(arr.GetType("1"), "dict");
    EXPECT_EQ(scalar(arr, "2"), "3");
    EXPECT_EQ(arr.indexOf, 3);  // the closing line took the index after the last element
    ASSERT_EQ(arr.childCount(), 1u);
    EXPECT_EQ(arr.childNameAt(0), "1");
    EXPECT_EQ(arr.childAt(0).count(), 0);

    EXPECT_EQ(n.childNameAt(2), "ed");
    EXPECT_TRUE(n.childAt(3).isArray);
    // The dictionary n takes no index, so indexOf stays -1.
    EXPECT_EQ(n.indexOf, -1);
}

// Reading halts at the node's own "</dict>", leaving the next line for the caller.
TEST(Reader, StopsAfterItsClosingLine) {
    plistDict n;
    LineReader r = LineReader::fromMemory("\t<key>a</key>\n\t<dict>\n\t</dict>\n</dict>\n</plist>\nafter\n");
    n.Load(&r, "root", false, nullptr, nullptr, true);
    ASSERT_FALSE(r.atEnd());
    EXPECT_EQ(r.readLine(), "</plist>");
    EXPECT_EQ(n.count(), 1);
    EXPECT_EQ(n.childAt(0).count(), 0);
}

// dumpTree writes one line per entry as "/path : type = [value]". A typed entry with no value
// shows "-", and "#n" gives a child's position. These cases pin the reader's quirks on text that
// is not well-formed.
TEST(Reader, EdgeCases) {
    struct Case {
        const char* name;
        std::string text;
        std::string dump;  // dumpTree of the result
    };
    const std::vector<Case> cases = {
        {"empty root", "</dict>\n\t<key>x</key>\n\t<string>y</string>\n", ""},
        {"later entry of another type replaces the earlier",
         "\t<key>a</key>\n\t<string>x</string>\n\t<key>A</key>\n\t<integer>5</integer>\n</dict>\n",
         "/a : integer = [5]\n"},
        {"entities: &lt; and &gt; in any case, &amp; kept",
         "\t<key>a&lt;</key>\n\t<string>&lt;b&GT; &amp; &Lt;</string>\n</dict>\n", "/a&lt; : string = [<b> &amp; <]\n"},
        {"key tags in capitals", "\t<KEY>k</KEY>\n\t<STRING>v</STRING>\n</DICT>\n", "/k : STRING = [v]\n"},
        {"space indentation is not stripped", "  <key>a</key>\n\t<key>b</key>\n\t<string>v</string>\n</dict>\n",
         // The spaced line opens a value of the type "  <key" that swallows the rest.
         "/ :   <key = -\n"},
        {"one-line data equals three-line data",
         "\t<key>a</key>\n\t<data>QUJD</data>\n\t<key>b</key>\n\t<data>\n\tQUJD\n\t</data>\n</dict>\n",
         "/a : data = [QUJD]\n/b : data = [QUJD]\n"},
        {"first line with a '>' but no closing tag is lost", "\t<key>a</key>\n\t<string>x>y\n\tz</string>\n</dict>\n",
         "/a : string = [z\r]\n"},
        {"a stray word is ignored", "\tword\n\t<key>a</key>\n\t<true/>\n</dict>\n", "/a : boolean = [true]\n"},
        {"unclosed value swallows the rest: a type without a value",
         "\t<key>a</key>\n\t<string>x\n\t<key>b</key>\n\t<true/>\n", "/a : string = -\n"},
        {"a closing line ends the node even inside an open value",
         "\t<key>a</key>\n\t<string>x\n</dict>\n\t<key>b</key>\n\t<true/>\n", "/a : string = -\n"},
        {"a key inside an open value moves the value (b gets a value, no type)",
         "\t<key>a</key>\n\t<string>x\n\t<key>b</key>\n\ty</string>\n</dict>\n", "/a : string = -\n"},
        {"missing container end reads to the end", "\t<key>a</key>\n\t<dict>\n\t\t<key>b</key>\n\t\t<true/>\n",
         "/a : dict = -\n/a#0/b : boolean = [true]\n"},
        {"lone CR separates fields", "\t<key>a</key>\r<string>v</string>\r\n</dict>\n", "/a : string = [v]\n"},
        {"CR between a tag and a closing tag is dropped", "\t<key>a</key>\n\t<string>v>\r</string>\n</dict>\n",
         "/a : string = [v>]\n"},
        {"tag and key on one line: the key belongs to the level read after the child",
         "\t<key>a</key>\n\t<dict><key>b</key>\n\t\t<key>c</key>\n\t\t<true/>\n\t</dict>\n"
         "\t<string>v</string>\n</dict>\n",
         "/a : dict = -\n/b : string = [v]\n/a#0/c : boolean = [true]\n"},
        {"self-closing scalar is an empty value", "\t<key>a</key>\n\t<string/>\n\t<key>b</key>\n\t<true/>\n</dict>\n",
         "/a : string = []\n/b : boolean = [true]\n"},
        {"container opened and closed on one line is empty",
         "\t<key>a</key>\n\t<dict></dict>\n\t<key>b</key>\n\t<array></array>\n\t<key>c</key>\n\t<true/>\n</dict>\n",
         "/a : dict = -\n/b : array = -\n/c : boolean = [true]\n/a#0\n/b#1\n"},
        {"unknown element kept as written", "\t<key>a</key>\n\t<uid>7</uid>\n</dict>\n", "/a : uid = [7]\n"},
        {"empty line in a multi-line value adds a line break", "\t<key>a</key>\n\t<string>x\n\n\ty</string>\n</dict>\n",
         "/a : string = [x\r\ry\r]\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        plistDict n;
        // loadText starts the reader on the text as if the root's opening line had already been
        // read.
        loadText(n, c.text);
        std::string dump = testutil::dumpTree(n);
        // Children without entries show only through their entry line; list them for the
        // container cases.
        if (std::string(c.name).find("one line is empty") != std::string::npos) {
            for (std::size_t i = 0; i < n.childCount(); ++i)
                dump += "/" + n.childNameAt(i) + "#" + std::to_string(i) + "\n";
        }
        EXPECT_EQ(dump, c.dump);
    }
}

TEST(Reader, AlikeSiblingsKeepTheirOwnEntries) {
    // Each case: a first dictionary {a, b, c} and a second one read after it; the second must
    // come out as if read alone, however its keys line up with the first.
    const std::string first =
        "<key>one</key>\n<dict>\n<key>a</key>\n<string>1</string>\n<key>b</key>\n"
        "<string>2</string>\n<key>c</key>\n<string>3</string>\n</dict>\n";
    struct Case {
        const char* name;
        std::string second;
    };
    const std::vector<Case> cases = {
        {"the same",
         "<key>a</key>\n<string>1</string>\n<key>b</key>\n<string>2</string>\n<key>c</key>\n<string>3</string>\n"},
        {"other values", "<key>a</key>\n<string>x</string>\n<key>b</key>\n<integer>2</integer>\n"},
        {"a later key first, then again",
         "<key>a</key>\n<string>1</string>\n<key>c</key><string>x</string>\n"
         "<key>c</key>\n<string>3</string>\n"},
        {"a key twice",
         "<key>a</key>\n<string>1</string>\n<key>a</key>\n<string>2</string>\n<key>b</key>\n<string>2</string>\n"},
        {"other spelling",
         "<key>A</key>\n<string>1</string>\n<key>a</key>\n<string>9</string>\n<key>b</key>\n<true/>\n"
         "<key>c</key>\n<string>3</string>\n"},
        {"more keys",
         "<key>a</key>\n<string>1</string>\n<key>b</key>\n<string>2</string>\n<key>c</key>\n<string>3</string>\n"
         "<key>d</key>\n<string>4</string>\n<key>b</key>\n<string>5</string>\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        plistDict both;
        // Both dictionaries are children of one root, so the second is read right after a first
        // that has the same keys.
        loadText(both, first + "<key>two</key>\n<dict>\n" + c.second + "</dict>\n</dict>\n");
        plistDict alone;
        // The same text read on its own gives the tree the second child must match.
        loadText(alone, c.second + "</dict>\n");
        ASSERT_EQ(both.childCount(), 2u);
        EXPECT_EQ(testutil::dumpTree(both.child("two")), testutil::dumpTree(alone));
        EXPECT_EQ(testutil::dumpTree(both.child("one")), "/a : string = [1]\n/b : string = [2]\n/c : string = [3]\n");
        // A change to one sibling leaves the other as it was.
        both.child("two").SetString("a", "changed");
        EXPECT_EQ(both.child("one").GetString("a"), "1");
        both.child("one").SetString("b", "also");
        EXPECT_EQ(both.child("two").values.value("b"), alone.values.value("b"));
    }
}

// The open value's text moves to b. That leaves a with a type and no value, and b with a value but
// no type, which Exists reports as absent. The text keeps a CR after each line: "x\ry\r".
TEST(Reader, KeyInsideOpenValueStoresUnderTheNewKey) {
    plistDict n;
    loadText(n, "\t<key>a</key>\n\t<string>x\n\t<key>b</key>\n\ty</string>\n</dict>\n");
    EXPECT_EQ(n.GetType("a"), "string");
    EXPECT_FALSE(n.values.hasKey("a"));
    EXPECT_FALSE(n.Exists("b"));
    EXPECT_EQ(scalar(n, "b"), "x\ry\r");
}

// Each line read in an array takes the next index, whether or not it holds an element. Two
// elements on one line share an index, so the later replaces the earlier. Continuation lines of a
// value take none.
TEST(Reader, ArrayIndexes) {
    struct Case {
        const char* name;
        std::string text;
        std::string dump;
        int indexOf;
    };
    const std::vector<Case> cases = {
        {"two elements on one line share an index",
         "\t<string>a</string><string>b</string>\n\t<string>c</string>\n</array>\n",
         "/0 : string = [b]\n/1 : string = [c]\n", 2},
        {"a tab-only line takes an index", "\t<string>a</string>\n\t\t\n\t<string>c</string>\n</array>\n",
         "/0 : string = [a]\n/2 : string = [c]\n", 3},
        {"continuation lines take none", "\t<string>a\n\tb</string>\n\t<true/>\n</array>\n",
         "/0 : string = [a\rb\r]\n/1 : boolean = [true]\n", 2},
        {"empty array", "</array>\n", "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        plistDict n;
        loadText(n, c.text, true);
        EXPECT_EQ(testutil::dumpTree(n), c.dump);
        // indexOf is the index the closing line took. It is 2 for a and b on one line then c, 3
        // when a tab-only line takes index 1, and 0 for an empty array.
        EXPECT_EQ(n.indexOf, c.indexOf);
    }
}

// Load clears types and values, but searched keeps its earlier flag for a, and reading b adds no
// flag.
TEST(Reader, LoadStartsTypesAndValuesAfreshButKeepsSearchFlags) {
    plistDict n;
    loadText(n, "\t<key>a</key>\n\t<string>x</string>\n</dict>\n");
    // The flag is set on a key that the next load removes.
    n.searched.set("a", true);
    loadText(n, "\t<key>b</key>\n\t<string>y</string>\n</dict>\n");
    EXPECT_FALSE(n.Exists("a"));
    EXPECT_FALSE(n.values.hasKey("a"));
    EXPECT_EQ(scalar(n, "b"), "y");
    EXPECT_TRUE(n.searched.value("a"));
    EXPECT_FALSE(n.searched.hasKey("b"));
}

// With no reader, Load reads nothing: it drops the entries read before and takes the new name and
// array flag.
TEST(Reader, NoContentWithoutReading) {
    plistDict n;
    loadText(n, "\t<key>a</key>\n\t<string>x</string>\n</dict>\n");
    n.Load(nullptr, "named", true, nullptr, nullptr, false);
    EXPECT_EQ(n.count(), 0);
    EXPECT_EQ(n.name, "named");
    EXPECT_TRUE(n.isArray);
}

TEST(Reader, TextFunctions) {
    // Control codes at the front are removed. A space stops the stripping, and an inner tab stays.
    EXPECT_EQ(plistDict::StripAll("\t\r\n\x01 a\tb"), " a\tb");
    EXPECT_EQ(plistDict::StripAll("\t\t"), "");
    EXPECT_EQ(plistDict::StripAll(""), "");
    EXPECT_EQ(plistDict::StripAll("\xc3\xa9"), "\xc3\xa9");  // UTF-8 bytes are not control codes
    // &lt; and &gt; become brackets in any letter case. &amp; stays, so "&amp;lt;" yields no
    // bracket, and "&lt" without its semicolon is left.
    EXPECT_EQ(plistDict::CodeToBrackets("&lt;a&GT;&amp;lt;&lt"), "<a>&amp;lt;&lt");
    // One pass: the "&" before &lt; stays, and the "lt;" after the new "<" is not read again.
    EXPECT_EQ(plistDict::CodeToBrackets("&&lt;lt;"), "&<lt;");
}

TEST(Reader, TextNestedDeeperThanTheLimitLeavesTheNodeEmpty) {
    // 512 levels in all, the node itself the first; one more and nothing of the text stays.
    const auto nested = [](int containers) {
        std::string text;
        for (int i = 0; i < containers; ++i) text += "<key>k</key>\n<dict>\n";
        text += "<key>x</key>\n<true/>\n";
        for (int i = 0; i < containers; ++i) text += "</dict>\n";
        return text + "</dict>\n";
    };
    // 511 containers under the node make 512 levels, the most that fit; the deepest child still
    // holds x.
    plistDict fits;
    testutil::loadText(fits, nested(511));
    EXPECT_EQ(fits.count(), 1);
    const plistDict* n = &fits;
    for (int i = 0; i < 511; ++i) n = &n->childAt(0);
    EXPECT_EQ(n->types.value("x"), "boolean");

    plistDict refused;
    // One more container passes the limit, and the whole read is dropped, not just the deepest
    // level.
    testutil::loadText(refused, nested(512));
    EXPECT_EQ(refused.count(), 0);
    EXPECT_EQ(refused.childCount(), 0u);
}
