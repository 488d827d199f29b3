// The binary form and the strict XML form: values both ways, every root, the sizes Apple's
// writer uses, sharing, and a table of damaged files that must each be refused cleanly (by the
// codec, and by the document, which then leaves the file as it was).
#include "BinaryPlistBuilder.h"
#include "TextStream.h"
#include "plistCodec.h"
#include "plistConverter.h"
#include "plistDict.h"
#include "plistDocument.h"
#include "plist_test_util.h"

#include <gtest/gtest.h>

#include <bit>
#include <chrono>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// A reference to the shared opening text (XML declaration and the plist opening tag), so each XML
// input here ends with a body and its closing tag.
const std::string& kXmlHead = testutil::kPlistOpening;

// Reads XML into a holder and writes it as binary. Failures are reported with EXPECT rather than
// ASSERT, so the calling test goes on with whatever bytes were produced and fails later at its own
// comparisons.
std::string binaryOfXml(const std::string& xml) {
    plistDict holder;
    EXPECT_TRUE(plistcodec::readXml(xml, holder)) << xml;
    std::string out;
    EXPECT_TRUE(plistcodec::writeBinary(holder, out));
    return out;
}

// Writes the holder's tree as XML text through a LineWriter. A write failure is reported but the
// partial text is still returned, so comparisons show what came out.
std::string xmlOf(const plistDict& holder) {
    LineWriter w;
    EXPECT_TRUE(plistcodec::writeXml(holder, w));
    return w.str();
}

// ---- Hand-made binary files ----

using testutil::bigEndian;
using testutil::bplist;
using testutil::Trailer;

// Each int is narrowed to char, so values such as 0xFF end up as the matching byte and a 0 becomes
// a real NUL inside the string.
std::string bytes(std::initializer_list<int> b) {
    std::string s;
    for (const int c : b) s.push_back(static_cast<char>(c));
    return s;
}

// depth arrays, each holding the next; the innermost holds the string "x".
std::string nestedArrays(int depth) {
    std::vector<std::string> objects;
    // Object i is a one-element array whose two-byte reference points at object i+1. The string
    // comes last, at index depth. Two-byte references and offsets keep 512 or more objects
    // addressable.
    for (int i = 0; i < depth; ++i) objects.push_back(bytes({0xA1}) + bigEndian(static_cast<std::uint64_t>(i + 1), 2));
    objects.push_back("\x51x");
    Trailer t;
    t.offsetSize = 2;
    t.refSize = 2;
    return bplist(objects, t);
}

// True when the binary reader accepts the file. The tree it builds is discarded.
bool reads(const std::string& file) {
    plistDict holder;
    return plistcodec::readBinary(file, holder);
}

}  // namespace

// One input covers escaping, line endings, non-ASCII text, integer limits, hexadecimal integers,
// reals, dates with and without fractions, data, booleans, a CF$UID dictionary, keys that differ
// only by case, and nested empty containers. It is converted to binary and read back.
TEST(BinaryCodec, ValuesAsTheNodeHoldsThemBothWays) {
    const std::string xml = kXmlHead +
                            "<dict>\n"
                            "\t<key>R&amp;B &lt;x&gt;</key>\n\t<string>a &amp; b &lt;c&gt; &#x65E5;&#26412;</string>\n"
                            "\t<key>lines</key>\n\t<string>one\ntwo\r\nthree\r</string>\n"
                            "\t<key>emoji</key>\n\t<string>\xF0\x9F\x98\x80 \xE6\x97\xA5</string>\n"
                            "\t<key>empty</key>\n\t<string></string>\n"
                            "\t<key>neg</key>\n\t<integer>-1</integer>\n"
                            "\t<key>min</key>\n\t<integer>-9223372036854775808</integer>\n"
                            "\t<key>max</key>\n\t<integer>18446744073709551615</integer>\n"
                            "\t<key>hex</key>\n\t<integer> 0x10 </integer>\n"
                            "\t<key>real</key>\n\t<real>0.1</real>\n"
                            "\t<key>big</key>\n\t<real>1e+300</real>\n"
                            "\t<key>inf</key>\n\t<real>-infinity</real>\n"
                            "\t<key>date</key>\n\t<date>2013-05-07T09:04:03Z</date>\n"
                            "\t<key>old</key>\n\t<date>0001-01-01T00:00:00Z</date>\n"
                            "\t<key>frac</key>\n\t<date>2000-12-31T23:59:59.25Z</date>\n"
                            "\t<key>data</key>\n\t<data>\n\tAAEC/w==\n\t</data>\n"
                            "\t<key>none</key>\n\t<data></data>\n"
                            "\t<key>yes</key>\n\t<true/>\n"
                            "\t<key>uid</key>\n\t<dict>\n\t\t<key>CF$UID</key>\n\t\t<integer>300</integer>\n\t</dict>\n"
                            "\t<key>Name</key>\n\t<string>upper</string>\n"
                            "\t<key>name</key>\n\t<string>lower</string>\n"
                            "\t<key>list</key>\n\t<array>\n\t\t<dict/>\n\t\t<array/>\n\t\t<false/>\n\t</array>\n"
                            "</dict>\n</plist>\n";
    // childAt(0) below is the single root value under the holder node.
    const std::string bin = binaryOfXml(xml);
    plistDict holder;
    ASSERT_TRUE(plistcodec::readBinary(bin, holder));
    const plistDict& root = holder.childAt(0);
    const auto value = [&root](const char* key) { return std::string(*root.values.lookup(key)); };
    // Keys keep every entity, strings keep "&" as one; the rest is plain.
    EXPECT_EQ(std::string(root.types.key(0)), "R&amp;B &lt;x&gt;");
    // The value's character references decode to real UTF-8 (two CJK characters) and "&lt;c&gt;"
    // becomes "<c>", while "&amp;" stays escaped as the node stores it.
    EXPECT_EQ(value("R&amp;B &lt;x&gt;"), "a &amp; b <c> \xE6\x97\xA5\xE6\x9C\xAC");
    EXPECT_EQ(value("lines"), "one\ntwo\r\nthree\r");
    EXPECT_EQ(value("emoji"), "\xF0\x9F\x98\x80 \xE6\x97\xA5");
    EXPECT_EQ(value("neg"), "-1");
    EXPECT_EQ(value("min"), "-9223372036854775808");
    EXPECT_EQ(value("max"), "18446744073709551615");
    // " 0x10 " is trimmed and read as hexadecimal, so the node holds the decimal text "16".
    EXPECT_EQ(value("hex"), "16");
    EXPECT_EQ(value("real"), "0.1");
    EXPECT_EQ(value("big"), "1e+300");
    EXPECT_EQ(value("inf"), "-infinity");
    EXPECT_EQ(value("date"), "2013-05-07T09:04:03Z");
    EXPECT_EQ(value("old"), "0001-01-01T00:00:00Z");
    EXPECT_EQ(value("frac"), "2000-12-31T23:59:59.25Z");
    EXPECT_EQ(value("data"), "AAEC/w==");
    EXPECT_EQ(value("none"), "");
    EXPECT_EQ(value("yes"), "true");
    EXPECT_EQ(root.types.value("uid"), "dict");
    // Keys equal but for letter case stay two entries.
    EXPECT_EQ(root.types.count(), 21);
    EXPECT_EQ(std::string(root.types.key(18)), "Name");
    EXPECT_EQ(std::string(root.types.key(19)), "name");

    // The sizes Apple's writer uses: -1 in eight bytes, 2^64-1 in sixteen with a zero high half,
    // 16 in one; the UID in two; "Name" (a key and, here, nothing else) once.
    EXPECT_NE(bin.find(bytes({0x13, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF})), std::string::npos);
    // 2^64-1 does not fit a signed eight-byte integer, so it takes the sixteen-byte form, whose
    // high eight bytes are zero.
    EXPECT_NE(bin.find(bytes({0x14, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF})),
              std::string::npos);
    // 16 fits one byte, so it is written with the smallest integer marker.
    EXPECT_NE(bin.find(bytes({0x10, 0x10})), std::string::npos);
    // A dictionary read from XML stays one, though it looks like a UID.
    EXPECT_EQ(bin.find(bytes({0x81, 0x01, 0x2C})), std::string::npos);
    // Text with characters beyond ASCII is stored as UTF-16. This searches for the emoji value in
    // that form, surrogate pair included.
    EXPECT_NE(bin.find(std::string("\x64\xD8\x3D\xDE\x00\x00\x20\x65\xE5", 9)), std::string::npos);

    // Binary again: the same bytes. XML written and read again, then binary again: the same
    // bytes but for the date's fraction of a second, which the XML form drops.
    std::string direct;
    // Writing the tree read from binary must reproduce the earlier output byte for byte.
    ASSERT_TRUE(plistcodec::writeBinary(holder, direct));
    EXPECT_EQ(direct, bin);
    // XML written from the tree keeps only whole seconds for dates, so the frac date comes out as
    // 23:59:59.
    const std::string again = xmlOf(holder);
    EXPECT_NE(again.find("\t<date>2000-12-31T23:59:59Z</date>\n"), std::string::npos) << again;
    std::string whole = xml;
    // "59.25Z" is six characters. Replacing it with "59Z" gives the input the XML round trip
    // should match once both are converted to binary.
    whole.replace(whole.find("59.25Z"), 6, "59Z");
    EXPECT_EQ(binaryOfXml(again), binaryOfXml(whole));
    EXPECT_NE(again.find("\t<key>R&amp;B &lt;x&gt;</key>\n\t<string>a &amp; b &lt;c&gt; "), std::string::npos) << again;
    EXPECT_NE(again.find("\t<key>uid</key>\n\t<dict>\n\t\t<key>CF$UID</key>\n\t\t<integer>300</integer>\n\t</dict>\n"),
              std::string::npos);
}

// Forty identical dictionaries in one array. The binary writer must share equal keys and values,
// so each string, integer, real and date object appears once in the output.
TEST(BinaryCodec, EqualValuesAreWrittenOnce) {
    std::string xml = kXmlHead + "<array>\n";
    for (int i = 0; i < 40; ++i) {
        xml +=
            "<dict><key>Kind</key><string>AAC audio file</string><key>Bit Rate</key><integer>256</integer>"
            "<key>Rate</key><real>0.5</real><key>When</key><date>2013-01-01T00:00:00Z</date></dict>\n";
    }
    xml += "</array>\n</plist>\n";
    const std::string bin = binaryOfXml(xml);
    const auto occurrences = [&bin](const std::string& needle) {
        int n = 0;
        // Counts overlapping matches as well, since the search resumes one byte after each hit.
        for (std::size_t at = bin.find(needle); at != std::string::npos; at = bin.find(needle, at + 1)) ++n;
        return n;
    };
    EXPECT_EQ(occurrences("\x5E"
                          "AAC audio file"),
              1);
    EXPECT_EQ(occurrences("\x54Kind"), 1);
    // 256 does not fit one byte, so it is written as a two-byte integer. Only one such object may
    // exist across all forty dictionaries.
    EXPECT_EQ(occurrences(bytes({0x11, 0x01, 0x00})), 1);
    EXPECT_EQ(occurrences(std::string("\x23\x3F\xE0\0\0\0\0\0\0", 9)), 1);
    // 40 dictionaries, an array, four keys and four values.
    EXPECT_EQ(static_cast<unsigned char>(bin[bin.size() - 24 + 7]), 49);
}

// The dictionary's entries reach key string 1 twice and reach "b" through two separate string
// objects (2 and 9). Each reader must merge both kinds of repeat, while the differently cased "A"
// survives as its own key.
TEST(BinaryCodec, ARepeatedKeyKeepsItsLastEntryInEveryReader) {
    // a=1, b=2, a={x=true}, A=4, then b=5 under a second string object of the same text: each
    // key once, in the place it first had, with what it had last; "A" differs in case and stays.
    const std::string binary = bplist({
        bytes({0xD5, 1, 2, 1, 3, 9, 4, 5, 6, 8, 10}),
        "\x51"
        "a",
        "\x51"
        "b",
        "\x51"
        "A",
        bytes({0x10, 1}),
        bytes({0x10, 2}),
        bytes({0xD1, 7, 11}),
        "\x51x",
        bytes({0x10, 4}),
        "\x51"
        "b",
        bytes({0x10, 5}),
        bytes({0x09}),
    });
    const std::string xml = kXmlHead +
                            "<dict><key>a</key><integer>1</integer><key>b</key><integer>2</integer>"
                            "<key>a</key><dict><key>x</key><true/></dict><key>A</key><integer>4</integer>"
                            "<key>b</key><integer>5</integer></dict></plist>\n";
    const std::string kept = kXmlHead +
                             "<dict>\n\t<key>a</key>\n\t<dict>\n\t\t<key>x</key>\n\t\t<true/>\n\t</dict>\n"
                             "\t<key>b</key>\n\t<integer>5</integer>\n\t<key>A</key>\n\t<integer>4</integer>\n"
                             "</dict>\n</plist>\n";
    // The same expectation applies to both inputs, read through readEither, which detects the form
    // itself.
    for (const std::string* input : {&binary, &xml}) {
        SCOPED_TRACE(input == &binary ? "binary" : "XML");
        plistDict holder;
        ASSERT_TRUE(plistcodec::readEither(*input, holder));
        EXPECT_EQ(xmlOf(holder), kept);
    }
    // A container given up for a later value goes with its entry.
    plistDict holder;
    // Key c first gets a dictionary and then a string. The dictionary must leave with the entry,
    // not linger as a child of the root.
    ASSERT_TRUE(plistcodec::readXml(kXmlHead + "<dict><key>c</key><dict><key>y</key><true/></dict><key>d</key><array/>"
                                               "<key>c</key><string>z</string></dict></plist>\n",
                                    holder));
    EXPECT_EQ(xmlOf(holder), kXmlHead +
                                 "<dict>\n\t<key>c</key>\n\t<string>z</string>\n\t<key>d</key>\n\t<array/>\n"
                                 "</dict>\n</plist>\n");
    // Only d's empty array remains as a child node once c's dictionary has been replaced.
    EXPECT_EQ(holder.childAt(0).childCount(), 1u);

    // The document's binary reading, straight into its root, keeps it so too.
    testutil::TempDir dir;
    testutil::writeFile(dir / "repeated.plist", binary);
    // Opening through the document reads the binary file directly into doc.root. That path must
    // resolve the repeated keys the same way, leaving three entries: a, b and A.
    plist doc(dir / "repeated.plist", testutil::messages());
    ASSERT_FALSE(doc.error) << doc.errorMessage;
    EXPECT_EQ(doc.root->count(), 3);
    EXPECT_EQ(doc.root->GetType("a"), "dict");
    EXPECT_TRUE(doc.root->child("a").GetBoolean("x", false));
    EXPECT_EQ(doc.root->GetInteger("b", 0), 5);
}

// Every kind of root value, read back from binary and written as XML, keeps its kind and layout.
// The CF$UID dictionary stays a dictionary.
TEST(BinaryCodec, EveryKindOfRoot) {
    struct Case {
        std::string body;  // between the plist tags
        std::string written;
    };
    const std::vector<Case> cases = {
        {"<array><string>a</string><integer>1</integer></array>",
         "<array>\n\t<string>a</string>\n\t<integer>1</integer>\n</array>\n"},
        {"<array/>", "<array/>\n"},
        {"<string>just text</string>", "<string>just text</string>\n"},
        {"<integer>-5</integer>", "<integer>-5</integer>\n"},
        {"<true/>", "<true/>\n"},
        {"<dict><key>CF$UID</key><integer>7</integer></dict>",
         "<dict>\n\t<key>CF$UID</key>\n\t<integer>7</integer>\n</dict>\n"},
    };
    // Every expected text starts with the same opening as the input.
    const std::string three = kXmlHead;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        const std::string bin = binaryOfXml(kXmlHead + c.body + "</plist>");
        plistDict holder;
        ASSERT_TRUE(plistcodec::readBinary(bin, holder));
        EXPECT_EQ(xmlOf(holder), three + c.written + "</plist>\n");
    }
    // A dictionary root is written in the document's own frame, empty or not.
    plistDict holder;
    ASSERT_TRUE(plistcodec::readBinary(binaryOfXml(kXmlHead + "<dict/></plist>"), holder));
    // Unlike an empty array root, which is written as "<array/>", an empty dictionary root is
    // written as an open and a close tag on separate lines.
    EXPECT_EQ(xmlOf(holder), kXmlHead + "<dict>\n</dict>\n</plist>\n");
}

// Each input breaks one rule of the XML form: a missing or extra root, bad escapes, a key without
// a value, out-of-range or malformed numbers, an impossible date, bad base64, unknown elements, an
// unclosed container, or trailing text.
TEST(BinaryCodec, XmlThatIsNoPropertyListIsRefused) {
    const std::vector<std::string> bad = {
        "",
        "<plist version=\"1.0\"></plist>",
        "<plist><string>a & b</string></plist>",
        "<plist><string>&bogus;</string></plist>",
        "<plist><string>a<b</string></plist>",
        "<plist><dict><string>no key</string></dict></plist>",
        "<plist><dict><key>k</key></dict></plist>",
        "<plist><integer>12.5</integer></plist>",
        "<plist><integer>18446744073709551616</integer></plist>",
        "<plist><integer>-9223372036854775809</integer></plist>",
        "<plist><real>1,5</real></plist>",
        "<plist><date>2013-02-30T00:00:00Z</date></plist>",
        "<plist><data>not base64!</data></plist>",
        "<plist><true>x</true></plist>",
        "<plist><set/></plist>",
        "<plist><array><string>a</string></plist>",
        "<plist><string>a</string><string>b</string></plist>",
        "<plist><string>a</string></plist> trailing",
    };
    for (const std::string& text : bad) {
        SCOPED_TRACE(text);
        plistDict holder;
        EXPECT_FALSE(plistcodec::readXml(text, holder));
    }
    // What a conversion tool accepts besides the usual layout.
    const std::string fine =
        "\xEF\xBB\xBF<?xml version=\"1.0\"?><!-- a --><!DOCTYPE plist [ <!ENTITY x \"y\"> ]>"
        "<plist version='1.0'><dict><key>a<![CDATA[<&>]]></key><STRING>x<!-- c -->y</STRING></dict></plist>\n";
    plistDict holder;
    ASSERT_TRUE(plistcodec::readXml(fine, holder));
    // CDATA text in a key is stored escaped like any other key text. The comment inside the string
    // is dropped, joining "x" and "y".
    EXPECT_EQ(std::string(holder.childAt(0).types.key(0)), "a&lt;&amp;&gt;");
    EXPECT_EQ(holder.childAt(0).values.value("a&lt;&amp;&gt;"), "xy");
}

// Each damaged file must fail in the codec within five seconds and on a small stack. Opened as a
// document, it must report "Not a plist file", and a save attempt must leave the file and the
// directory untouched.
TEST(BinaryCodec, DamagedFilesAreRefusedEverywhere) {
    const std::string str = "\x51x";
    const std::string good = bplist({bytes({0xA1, 1}), str});
    ASSERT_TRUE(reads(good));
    const auto withTrailer = [&](Trailer t) { return bplist({bytes({0xA1, 1}), str}, t); };
    struct Case {
        const char* what;
        std::string file;
    };
    std::string truncated = good;
    truncated.pop_back();
    std::string badMagic = good;
    // Index 7 is the last character of the "bplist00" header.
    badMagic[7] = '1';
    Trailer farTable;
    // An offset table start of one megabyte lies far past the end of this small file.
    farTable.table = 1 << 20;
    Trailer noObjects;
    noObjects.objects = 0;
    Trailer topOutside;
    topOutside.top = 2;
    Trailer manyObjects;
    // 2^62 objects could never fit in the file, so the count must be refused before anything is
    // sized from it.
    manyObjects.objects = std::int64_t{1} << 62;
    Trailer wideOffsets;
    wideOffsets.offsetSize = 9;
    Trailer noRefs;
    noRefs.refSize = 0;
    // Later cases reach the object parser. Each targets one check: reference range, cycles, depth,
    // length overflow, unknown or unsupported markers, integer and real widths, date range, UTF-16
    // and ASCII validity, key kind and UID width.
    const std::vector<Case> cases = {
        {"bad header", badMagic},
        {"truncated trailer", truncated},
        {"too short for a trailer", "bplist00" + std::string(20, '\0')},
        {"offset table outside the file", withTrailer(farTable)},
        {"no objects", withTrailer(noObjects)},
        {"root outside the object table", withTrailer(topOutside)},
        {"object count past the file", withTrailer(manyObjects)},
        {"offsets of nine bytes", withTrailer(wideOffsets)},
        {"references of no bytes", withTrailer(noRefs)},
        {"an offset outside the objects", bplist({bytes({0xA1, 1}), str}).replace(13, 1, "\x7F")},
        {"a reference out of range", bplist({bytes({0xA1, 5}), str})},
        {"an array that holds itself", bplist({bytes({0xA1, 0})})},
        {"a cycle two levels deep", bplist({bytes({0xA1, 1}), bytes({0xD1, 2, 0}), "\x51k"})},
        {"513 levels", nestedArrays(513)},
        {"a count that overflows", bplist({bytes({0x5F, 0x13, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xF0})})},
        {"a count past the offset table", bplist({bytes({0x5F, 0x10, 0x40}) + "abc"})},
        {"an array count past the file", bplist({bytes({0xAF, 0x12, 0x7F, 0xFF, 0xFF, 0xFF, 1})})},
        {"object type 0x70", bplist({bytes({0x71, 'x'})})},
        {"object type 0x90", bplist({bytes({0x90})})},
        {"object type 0xB0 (ordered set)", bplist({bytes({0xB0})})},
        {"object type 0xC0 (set)", bplist({bytes({0xC0})})},
        {"object type 0xE0", bplist({bytes({0xE0})})},
        {"null", bplist({bytes({0x00})})},
        {"fill byte", bplist({bytes({0x0F})})},
        {"an integer of 32 bytes", bplist({bytes({0x15}) + std::string(32, '\0')})},
        {"a real of 2 bytes", bplist({bytes({0x21, 0, 0})})},
        {"a 16-byte integer beyond 64 bits", bplist({bytes({0x14, 0, 0, 0, 0, 0, 0, 0, 1}) + std::string(8, '\0')})},
        {"a date past the year 9999", bplist({bytes({0x33, 0x7F, 0xE0, 0, 0, 0, 0, 0, 0})})},
        {"a date that is no number", bplist({bytes({0x33, 0x7F, 0xF8, 0, 0, 0, 0, 0, 0})})},
        {"odd UTF-16: a lone high surrogate", bplist({bytes({0x61, 0xD8, 0x00})})},
        {"odd UTF-16: a lone low surrogate", bplist({bytes({0x62, 0x00, 0x41, 0xDC, 0x00})})},
        {"odd UTF-16: a unit cut by the table", bplist({bytes({0x62, 0x00, 0x41, 0x00})})},
        {"ASCII with a byte above 127", bplist({bytes({0x52, 'a', 0xE9})})},
        {"a key that is no string", bplist({bytes({0xD1, 1, 1}), bytes({0x10, 1})})},
        {"a UID of three bytes", bplist({bytes({0x82, 0, 0, 1})})},
    };
    // Sharing unfolds: each array holds the next one twice, 40 levels deep.
    std::vector<std::string> laughs;
    // Array i holds two references to array i+1. Unfolded, forty levels reach 2^40 copies of the
    // string, although the file stays a few hundred bytes.
    for (int i = 0; i < 40; ++i) laughs.push_back(bytes({0xA2, i + 1, i + 1}));
    laughs.push_back(str);
    std::vector<Case> all = cases;
    all.push_back({"shared containers that unfold past what the file could hold", bplist(laughs)});

    testutil::TempDir dir;
    for (const Case& c : all) {
        SCOPED_TRACE(c.what);
        const auto start = std::chrono::steady_clock::now();
        // The timing check below catches a reader that tries to unfold the sharing or follow a
        // cycle instead of refusing.
        testutil::onSmallStack([&] { EXPECT_FALSE(reads(c.file)); });
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
        // The document: "Not a plist file", and nothing saved over the file.
        const fs::path file = dir / "damaged.plist";
        testutil::writeFile(file, c.file);
        {
            plist doc(file, testutil::messages());
            EXPECT_EQ(doc.errorMessage, "Not a plist file");
            doc.root->SetString("k", "v");
            // The edit marks the document changed before the save. The checks after the block show
            // that the save neither touched the file nor left a second entry in the directory.
            doc.Save(true);
        }
        EXPECT_TRUE(testutil::readFile(file) == c.file);
        // The directory must hold exactly the one file written above.
        EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
    }
    // The limits themselves are fine: 512 levels, and sharing that a real file has.
    EXPECT_TRUE(reads(nestedArrays(512)));
    // Dropping the first 34 arrays leaves six arrays and the string. Renumbering their references
    // to i+1 gives six levels of doubling, so 2^6 = 64 copies, which must be accepted.
    laughs.erase(laughs.begin(), laughs.begin() + 34);
    for (int i = 0; i < 6; ++i) laughs[static_cast<std::size_t>(i)] = bytes({0xA2, i + 1, i + 1});
    EXPECT_TRUE(reads(bplist(laughs)));
}

// The tree keeps a date's fraction of a second, which the binary form holds; every XML form is
// written in whole seconds, rounded down, as other readers refuse a fraction. A time no text
// holds exactly reads as the nearest one that does.
TEST(BinaryCodec, DatesKeepTheirFractionInBinaryAndAreWholeSecondsInXml) {
    struct Case {
        const char* what;
        double seconds;
        const char* node;
        const char* xml;
    };
    const Case cases[] = {
        {"a quarter second before 2001", -0.75, "2000-12-31T23:59:59.25Z", "2000-12-31T23:59:59Z"},
        {"just under a whole second", 3.999, "2001-01-01T00:00:03.999Z", "2001-01-01T00:00:03Z"},
        {"a whole second", 3600, "2001-01-01T01:00:00Z", "2001-01-01T01:00:00Z"},
        {"1e-300 s after 2001", 1e-300, "2001-01-01T00:00:00Z", "2001-01-01T00:00:00Z"},
        {"1e-300 s before 2001", -1e-300, "2001-01-01T00:00:00Z", "2001-01-01T00:00:00Z"},
    };
    testutil::TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A one-entry dictionary whose "when" value is a binary date holding c.seconds as the raw
        // bits of an eight-byte double. For example, -0.75 counts back from 2001-01-01T00:00:00Z
        // to 2000-12-31T23:59:59.25Z.
        const std::string file = bplist(
            {bytes({0xD1, 1, 2}), "\x54when", bytes({0x33}) + bigEndian(std::bit_cast<std::uint64_t>(c.seconds), 8)});
        plistDict holder;
        ASSERT_TRUE(plistcodec::readBinary(file, holder));
        EXPECT_EQ(holder.childAt(0).values.value("when"), c.node);
        const std::string xml = xmlOf(holder);
        EXPECT_NE(xml.find(std::string("\t<date>") + c.xml + "</date>\n"), std::string::npos) << xml;
        std::string again;
        ASSERT_TRUE(plistcodec::writeBinary(holder, again));
        plistDict back;
        ASSERT_TRUE(plistcodec::readBinary(again, back));
        EXPECT_EQ(back.childAt(0).values.value("when"), c.node);

        // The document's own writer too.
        const fs::path path = dir / "dates.plist";
        // The document is loaded from the XML and its date is set to the fractional node text. Its
        // own save must write the whole-second text as well.
        testutil::writeFile(path, xml);
        plist doc(path, testutil::messages());
        doc.root->values.set("when", c.node);
        doc.Save();
        EXPECT_NE(testutil::readFile(path).find(std::string("\t<date>") + c.xml + "</date>\n"), std::string::npos);
    }
}

// A UID is a kind of its own: read from binary as one, written to XML as the one-key
// dictionary, back to binary as a UID of the size its number needs. A dictionary that looks
// like one stays a dictionary.
TEST(BinaryCodec, UidIsAKindOfItsOwnAndADictionaryStaysOne) {
    // Root dictionary of three entries: u holds a one-byte UID 5, big holds an eight-byte UID
    // 2^40, and d holds a dictionary with the single key CF$UID and integer 5.
    const std::string file =
        bplist({bytes({0xD3, 1, 2, 3, 4, 5, 6}), "\x51u",
                "\x53"
                "big",
                "\x51"
                "d",
                bytes({0x80, 5}), bytes({0x87}) + bigEndian(std::uint64_t{1} << 40, 8), bytes({0xD1, 7, 8}),
                "\x56"
                "CF$UID",
                bytes({0x10, 5})});
    std::string again;
    {
        plistDict first;
        ASSERT_TRUE(plistcodec::readBinary(file, first));
        ASSERT_TRUE(plistcodec::writeBinary(first, again));
    }
    // The hand-made file and its binary rewrite must both read as the same tree and write the same
    // XML and binary.
    for (const std::string* bytesRead : std::initializer_list<const std::string*>{&file, &again}) {
        SCOPED_TRACE(bytesRead == &file ? "as read" : "after a binary round trip");
        plistDict holder;
        ASSERT_TRUE(plistcodec::readBinary(*bytesRead, holder));
        const plistDict& root = holder.childAt(0);
        EXPECT_EQ(root.types.value("u"), "uid");
        EXPECT_EQ(root.values.value("u"), "5");
        EXPECT_EQ(root.types.value("big"), "uid");
        // 2^40 is 1099511627776, stored in the node as decimal text.
        EXPECT_EQ(root.values.value("big"), "1099511627776");
        EXPECT_EQ(root.types.value("d"), "dict");
        ASSERT_EQ(root.childCount(), 1u);
        EXPECT_EQ(root.childAt(0).types.value("CF$UID"), "integer");
        const std::string xml = xmlOf(holder);
        EXPECT_NE(xml.find("\t<key>u</key>\n\t<dict>\n\t\t<key>CF$UID</key>\n\t\t<integer>5</integer>\n\t</dict>\n"),
                  std::string::npos)
            << xml;
        std::string out;
        ASSERT_TRUE(plistcodec::writeBinary(holder, out));
        // UID 5 is rewritten in one byte. 2^40 needs more than four bytes, so it takes the
        // eight-byte form.
        EXPECT_NE(out.find(bytes({0x80, 5})), std::string::npos);
        EXPECT_NE(out.find(bytes({0x87, 0, 0, 1, 0, 0, 0, 0, 0})), std::string::npos);
    }
}

// A refusal says why and where, for the user's dialog and for triage.
TEST(BinaryCodec, RefusalsSayWhyAndWhere) {
    using plistcodec::Fault;
    const std::string str = "\x51x";
    std::string truncated = bplist({bytes({0xA1, 1}), str});
    // Twenty bytes cannot hold the eight-byte header plus the trailer, and the fault is reported
    // at offset 20, the length of the input.
    truncated.resize(20);
    std::vector<std::string> laughs;
    for (int i = 0; i < 40; ++i) laughs.push_back(bytes({0xA2, i + 1, i + 1}));
    laughs.push_back(str);
    struct Case {
        const char* what;
        std::string input;
        Fault fault;
        std::uint64_t offset;
        std::string_view text;
    };
    // For 513 levels, each array takes three bytes after the eight-byte header. The 513th array
    // starts at 8 + 3 × 512 = 1544, and the fault is placed one byte further on, at 1545. The XML
    // offsets count from the start of the whole text, opening included.
    const Case cases[] = {
        {"too short for a trailer", truncated, Fault::Truncated, 20, "truncated"},
        {"a reference out of range", bplist({bytes({0xA1, 5}), str}), Fault::OutsideFile, 12,
         "offset outside the file"},
        {"a string past the offset table", bplist({bytes({0x5F, 0x10, 0x40}) + "abc"}), Fault::Truncated, 8,
         "truncated"},
        {"an array that holds itself", bplist({bytes({0xA1, 0})}), Fault::Cycle, 9, "cycle"},
        {"513 levels", nestedArrays(513), Fault::TooDeep, 8 + 3 * 512 + 1, "too deep"},
        {"sharing that unfolds", bplist(laughs), Fault::TooLarge, 0, "too large after expansion"},
        {"a lone surrogate", bplist({bytes({0x61, 0xD8, 0x00})}), Fault::BadText, 9, "bad text"},
        {"object type 0x70", bplist({bytes({0x71, 'x'})}), Fault::UnknownMarker, 8, "unknown marker"},
        {"XML cut short", kXmlHead + "<dict><key>a</key>", Fault::BadText, kXmlHead.size() + 18, "bad text"},
        {"an XML element no list has", kXmlHead + "<dict><key>a</key><colour>red</colour></dict></plist>",
         Fault::UnknownMarker, kXmlHead.size() + 38, "unknown marker"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        plistDict holder;
        plistcodec::ReadError error;
        // readEither picks the reader by the input's form, so both binary and XML faults arrive
        // through the same ReadError.
        EXPECT_FALSE(plistcodec::readEither(c.input, holder, &error));
        EXPECT_EQ(error.fault, c.fault);
        // Only the TooLarge fault's offset is left unchecked.
        if (c.fault != Fault::TooLarge) {
            EXPECT_EQ(error.offset, c.offset);
        }
        EXPECT_EQ(plistcodec::faultText(error.fault), c.text);
    }
    // The conversion in memory passes the reason on.
    plistConverter converter;
    // The array at byte 8 references itself, so the cycle is reported at byte 9, where its
    // reference lies. The converter joins the fault text and that offset into its reason.
    const auto converted = converter.convert(bplist({bytes({0xA1, 0})}), platform::PlistConverter::Form::Xml);
    ASSERT_FALSE(converted.ok());
    EXPECT_EQ(converted.failure().kind, platform::FailureKind::NotAPropertyList);
    EXPECT_EQ(converted.failure().reason, "cycle at byte 9");

    // Writing: a value the binary form cannot hold.
    plistDict holder;
    ASSERT_TRUE(plistcodec::readXml(kXmlHead + "<dict><key>n</key><integer>1</integer></dict></plist>\n", holder));
    // The integer entry is given text that is no number, so the binary writer cannot encode it and
    // reports BadText through the out parameter.
    holder.childAt(0).values.set("n", "twelve");
    std::string out;
    Fault fault = Fault::None;
    EXPECT_FALSE(plistcodec::writeBinary(holder, out, &fault));
    EXPECT_EQ(fault, Fault::BadText);
}
