// What the XML writers put in a file is read by every other reader as we meant it: keys that
// differ only in letter case each with their own container, carriage returns kept, and no
// file at all for text XML cannot hold (the program's own in-memory conversions still take it).
#include "TextStream.h"
#include "platform/ChildProcess.h"
#include "plistCodec.h"
#include "plistConverter.h"
#include "plistDict.h"
#include "plistDocument.h"
#include "plist_test_util.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::string xmlOf(const plistDict& holder) {
    LineWriter w;
    EXPECT_TRUE(plistcodec::writeXml(holder, w));
    return w.str();
}

// plistlib's reading of a file, as Python's repr of the value.
std::string plistlibRepr(const fs::path& file) {
    const platform::RunResult r = platform::runProcess(
        "python3", {"-c", "import plistlib, sys\nprint(repr(plistlib.load(open(sys.argv[1], 'rb'))))", file.string()});
    EXPECT_TRUE(r.status.succeeded()) << r.errors;
    return r.output;
}

std::string binaryOf(const std::string& xml) {
    plistDict holder;
    EXPECT_TRUE(plistcodec::readXml(xml, holder)) << xml;
    std::string out;
    EXPECT_TRUE(plistcodec::writeBinary(holder, out));
    return out;
}

}  // namespace

TEST(XmlForm, KeysDifferingInCaseKeepTheirOwnContainers) {
    // Made binary first: the binary form keeps both keys as two entries.
    const std::string source = testutil::kPlistOpening +
                               "<dict><key>a</key><dict><key>x</key><integer>1</integer></dict>"
                               "<key>A</key><array><string>y</string></array>"
                               "<key>b</key><dict/><key>B</key><dict><key>z</key><true/></dict></dict></plist>\n";
    plistDict holder;
    ASSERT_TRUE(plistcodec::readBinary(binaryOf(source), holder));
    const std::string xml = xmlOf(holder);
    EXPECT_NE(
        xml.find("\t<key>a</key>\n\t<dict>\n\t\t<key>x</key>\n\t\t<integer>1</integer>\n\t</dict>\n"
                 "\t<key>A</key>\n\t<array>\n\t\t<string>y</string>\n\t</array>\n"
                 "\t<key>b</key>\n\t<dict/>\n\t<key>B</key>\n\t<dict>\n\t\t<key>z</key>\n\t\t<true/>\n\t</dict>\n"),
        std::string::npos)
        << xml;
    testutil::TempDir dir;
    testutil::writeFile(dir / "keys.plist", xml);
    EXPECT_EQ(plistlibRepr(dir / "keys.plist"), "{'a': {'x': 1}, 'A': ['y'], 'b': {}, 'B': {'z': True}}\n");
    // Lookups by name still ignore case: the first of the two.
    const plistDict& root = holder.childAt(0);
    ASSERT_NE(root.firstChildNamed("A"), -1);
    EXPECT_EQ(root.childNameAt(static_cast<std::size_t>(root.firstChildNamed("A"))), "a");

    // One key twice with a container each: the later is kept, in the place of the first, so the
    // one key is written once.
    const std::string twice = testutil::kPlistOpening +
                              "<dict><key>a</key><dict><key>x</key><integer>1</integer></dict>"
                              "<key>a</key><dict><key>y</key><integer>2</integer></dict></dict></plist>\n";
    plistDict repeated;
    ASSERT_TRUE(plistcodec::readXml(twice, repeated));
    EXPECT_NE(xmlOf(repeated).find("<dict>\n\t<key>a</key>\n\t<dict>\n\t\t<key>y</key>\n\t\t<integer>2</integer>\n"
                                   "\t</dict>\n</dict>\n"),
              std::string::npos)
        << xmlOf(repeated);
}

TEST(XmlForm, CarriageReturnsAreWrittenAsReferencesAndReadBack) {
    const std::string source =
        testutil::kPlistOpening + "<dict><key>cr</key><string>one&#13;two&#xD;\nthree</string></dict></plist>\n";
    plistDict holder;
    ASSERT_TRUE(plistcodec::readXml(source, holder));
    ASSERT_EQ(holder.childAt(0).values.value("cr"), "one\rtwo\r\nthree");
    const std::string xml = xmlOf(holder);
    EXPECT_NE(xml.find("<string>one&#13;two&#13;\nthree</string>"), std::string::npos) << xml;

    testutil::TempDir dir;
    const fs::path file = dir / "cr.plist";
    testutil::writeFile(file, xml);
    EXPECT_EQ(plistlibRepr(file), "{'cr': 'one\\rtwo\\r\\nthree'}\n");
    // The document's reader takes the reference back as a carriage return, and its writer
    // writes it as it came.
    plist doc(file, testutil::messages());
    EXPECT_EQ(doc.root->values.value("cr").substr(0, 8), "one\rtwo\r");
    doc.root->SetString("typed", "a\rb");
    doc.Save();
    EXPECT_FALSE(doc.error) << doc.errorMessage;
    EXPECT_NE(testutil::readFile(file).find("<string>a&#13;b</string>"), std::string::npos);
    EXPECT_NE(plistlibRepr(file).find("'typed': 'a\\rb'"), std::string::npos);
}

TEST(XmlForm, TextXmlCannotHoldIsNeverSavedToAFileInXml) {
    struct Case {
        const char* what;
        std::string text;
        std::string shown;  // in the message, when it is in the key
    };
    const std::vector<Case> cases = {
        {"a control character", std::string("bell\x07"), "bell\\x07"},
        {"a NUL", std::string("nul\0x", 5), "nul\\x00x"},
        {"U+FFFF", "\xEF\xBF\xBF", "\\uFFFF"},
        {"U+FFFE", "\xEF\xBF\xBE", "\\uFFFE"},
    };
    testutil::TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const bool inKey : {false, true}) {
            const fs::path file = dir / "Velarion.plist";
            testutil::writeFile(file, testutil::kPlistOpening + "<dict>\n</dict>\n</plist>\n");
            const std::string before = testutil::readFile(file);
            plist doc(file, testutil::messages());
            doc.root->SetString("fine", "text");
            doc.root->SetString(inKey ? "k" + c.text : "k", inKey ? "v" : c.text);
            doc.Save();
            EXPECT_TRUE(doc.error);
            // The message names the entry, with what XML cannot hold shown as an escape.
            EXPECT_EQ(doc.errorMessage, "Could not save " + file.string() + ": " +
                                            (inKey ? "the key k" + c.shown : std::string("the value of k")) +
                                            " holds a character XML cannot hold");
            EXPECT_EQ(testutil::readFile(file), before);
        }

        // The binary form holds it, and the program's own conversion in memory reads back what it wrote.
        const std::string xml = testutil::kPlistOpening + "<dict><key>k</key><string>&amp;</string></dict></plist>\n";
        plistDict holder;
        ASSERT_TRUE(plistcodec::readXml(xml, holder));
        holder.childAt(0).values.set("k", c.text);
        std::string binary;
        ASSERT_TRUE(plistcodec::writeBinary(holder, binary));
        plistConverter converter;
        const auto asXml = converter.convert(binary, platform::PlistConverter::Form::Xml);
        ASSERT_TRUE(asXml.ok());
        const auto back = converter.convert(*asXml, platform::PlistConverter::Form::Binary);
        ASSERT_TRUE(back.ok());
        EXPECT_TRUE(*back == binary);
    }
}
