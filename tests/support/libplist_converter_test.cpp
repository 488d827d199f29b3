// The libplist converter the tests and benchmarks compare against: both conversions, and
// failures that are reported rather than crash.
#include "LibplistConverter.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using Form = platform::PlistConverter::Form;

// A small dictionary whose string holds an escaped ampersand, so the round trip also checks that
// escaping survives.
const std::string kXml =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n"
    "\t<key>name</key>\n\t<string>a &amp; b</string>\n\t<key>n</key>\n\t<integer>5</integer>\n"
    "</dict>\n</plist>\n";

}  // namespace

// XML to binary and back: the binary must begin with the "bplist00" magic, and the XML written
// back must keep the entity escaped and the tab-indented layout.
TEST(LibplistConverter, RoundTrip) {
    platform::LibplistConverter conv;
    const platform::Outcome<std::string> binary = conv.convert(kXml, Form::Binary);
    ASSERT_TRUE(binary);
    EXPECT_EQ(binary->substr(0, 8), "bplist00");
    const platform::Outcome<std::string> xml = conv.convert(*binary, Form::Xml);
    ASSERT_TRUE(xml);
    EXPECT_NE(xml->find("\t<key>name</key>\n\t<string>a &amp; b</string>\n"), std::string::npos) << *xml;
    EXPECT_NE(xml->find("<integer>5</integer>"), std::string::npos);
}

TEST(LibplistConverter, FailuresAreNotAPropertyList) {
    platform::LibplistConverter conv;
    struct Case {
        const char* name;
        std::string bytes;
        Form to;
    };
    // The explicit length 18 keeps the NUL byte and the bytes after it. XML asked to become XML
    // fails because only binary is read for that form.
    const Case cases[] = {
        {"binary garbage", std::string("bplist00\xff\x01\0garbage", 18), Form::Xml},
        {"XML given as binary", kXml, Form::Xml},
        {"raw ampersand in XML", "<plist version=\"1.0\"><dict><key>a</key><string>a & b</string></dict></plist>",
         Form::Binary},
        {"empty bytes", "", Form::Binary},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A failed or crashed parse happens in the child, so it comes back here as
        // NotAPropertyList.
        const platform::Outcome<std::string> out = conv.convert(c.bytes, c.to);
        ASSERT_FALSE(out);
        EXPECT_EQ(out.failure().kind, platform::FailureKind::NotAPropertyList);
    }
}
