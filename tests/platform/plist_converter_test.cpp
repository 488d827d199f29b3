// The libplist converter: both conversions in place, and failures that leave the file alone.
#include "LibplistConverter.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "support/TestFiles.h"

namespace fs = std::filesystem;
using testutil::readFile;
using testutil::TempDir;
using testutil::writeFile;

namespace {

// The escaped ampersand and the integer check that entity escaping and number typing survive a
// round trip.
const std::string kXml =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n"
    "\t<key>name</key>\n\t<string>a &amp; b</string>\n\t<key>n</key>\n\t<integer>5</integer>\n"
    "</dict>\n</plist>\n";

}  // namespace

TEST(LibplistConverter, RoundTripInPlace) {
    TempDir dir;
    const fs::path file = dir / "f.plist";
    writeFile(file, kXml);
    platform::LibplistConverter conv;
    ASSERT_TRUE(conv.toBinary(file));
    // Both conversions rewrite the same file; a binary plist begins with the eight bytes bplist00.
    EXPECT_EQ(readFile(file).substr(0, 8), "bplist00");
    ASSERT_TRUE(conv.toXml(file));
    const std::string xml = readFile(file);
    // Converting back must restore the tab indentation and the &amp; escape.
    EXPECT_NE(xml.find("\t<key>name</key>\n\t<string>a &amp; b</string>\n"), std::string::npos) << xml;
    EXPECT_NE(xml.find("<integer>5</integer>"), std::string::npos);
}

TEST(LibplistConverter, FailuresLeaveTheFileAsItWas) {
    TempDir dir;
    platform::LibplistConverter conv;
    struct Case {
        const char* name;
        std::string bytes;
        bool toXml;
    };
    // Each case pairs bytes with the direction that must reject them. The cases are a broken
    // binary or XML given to toXml, an unescaped ampersand given to toBinary, and an empty file.
    const Case cases[] = {
        {"binary garbage", std::string("bplist00\xff\x01\0garbage", 18), true},
        {"XML given as binary", kXml, true},
        {"raw ampersand in XML", "<plist version=\"1.0\"><dict><key>a</key><string>a & b</string></dict></plist>",
         false},
        {"empty file", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path file = dir / "f";
        writeFile(file, c.bytes);
        EXPECT_FALSE(c.toXml ? conv.toXml(file) : conv.toBinary(file));
        // A failed conversion must leave the file byte for byte as it was.
        EXPECT_EQ(readFile(file), c.bytes);
    }
    EXPECT_FALSE(conv.toXml(dir / "missing"));
    EXPECT_FALSE(conv.toXml(dir.path()));  // a folder
    // After every failure the folder holds only f, so no temporary or backup file was left beside
    // it.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}
