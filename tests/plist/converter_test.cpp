// The program's converter: both conversions, either form taken as input, exact both ways (line
// ends, keys equal but for case), and failures.
#include "plistCodec.h"
#include "plistConverter.h"
#include "plist_test_util.h"

#include <gtest/gtest.h>
#include <plist/plist.h>

#include <string>

using Form = platform::PlistConverter::Form;

namespace {

const std::string& kHeaders = testutil::kPlistOpening;

// In the writer's layout, with what a strings file holds: line ends inside values (a carriage
// return as the reference XML needs for it to stay one), keys that
// differ only in letter case, entities, text beyond ASCII.
const std::string kLayout = kHeaders +
                            "<dict>\n"
                            "\t<key>Dialog.Sure</key>\n\t<string>Are you sure?\nThis cannot be undone.&#13;</string>\n"
                            "\t<key>OK</key>\n\t<string>OK</string>\n"
                            "\t<key>Ok</key>\n\t<string>Ok</string>\n"
                            "\t<key>Songs &amp; Videos</key>\n\t<string>ミュージック &amp; ビデオ &lt;%@&gt;</string>\n"
                            "\t<key>list</key>\n\t<array>\n\t\t<integer>-3</integer>\n\t\t<dict/>\n\t</array>\n"
                            "</dict>\n</plist>\n";

bool isBinary(const std::string& bytes) { return bytes.rfind("bplist00", 0) == 0; }

// A binary file without its last byte.
std::string ourBinaryCut() {
    plistDict holder;
    std::string out;
    EXPECT_TRUE(plistcodec::readXml(kLayout, holder) && plistcodec::writeBinary(holder, out));
    out.pop_back();
    return out;
}

}  // namespace

TEST(Converter, BothWaysExact) {
    plistConverter conv;
    const platform::Outcome<std::string> binary = conv.convert(kLayout, Form::Binary);
    ASSERT_TRUE(binary);
    EXPECT_TRUE(isBinary(*binary));
    const platform::Outcome<std::string> xml = conv.convert(*binary, Form::Xml);
    ASSERT_TRUE(xml);
    EXPECT_EQ(*xml, kLayout);
    const platform::Outcome<std::string> again = conv.convert(*xml, Form::Binary);
    ASSERT_TRUE(again);
    EXPECT_TRUE(*again == *binary);

    // libplist reads the strings of our binary form as written.
    plist_t node = nullptr;
    plist_from_bin(binary->data(), static_cast<uint32_t>(binary->size()), &node);
    ASSERT_NE(node, nullptr);
    char* s = nullptr;
    plist_get_string_val(plist_dict_get_item(node, "Dialog.Sure"), &s);
    EXPECT_STREQ(s, "Are you sure?\nThis cannot be undone.\r");
    free(s);
    plist_get_string_val(plist_dict_get_item(node, "Songs & Videos"), &s);
    EXPECT_STREQ(s, "ミュージック & ビデオ <%@>");
    free(s);
    EXPECT_EQ(plist_dict_get_size(node), 5u);
    plist_free(node);
}

TEST(Converter, EitherFormIsTaken) {
    plistConverter conv;
    // XML in another layout becomes the writer's layout; binary asked to be binary stays as it
    // is, byte for byte.
    std::string oneLine = kLayout;
    std::erase(oneLine, '\t');
    const platform::Outcome<std::string> xml = conv.convert("<!-- hand-written -->" + oneLine, Form::Xml);
    ASSERT_TRUE(xml);
    EXPECT_EQ(*xml, kLayout);
    const platform::Outcome<std::string> binary = conv.convert(*xml, Form::Binary);
    ASSERT_TRUE(binary);
    const platform::Outcome<std::string> binaryAgain = conv.convert(*binary, Form::Binary);
    ASSERT_TRUE(binaryAgain);
    EXPECT_TRUE(*binaryAgain == *binary);
    const platform::Outcome<std::string> xmlAgain = conv.convert(*xml, Form::Xml);
    ASSERT_TRUE(xmlAgain);
    EXPECT_EQ(*xmlAgain, kLayout);
}

TEST(Converter, FailuresAreNotAPropertyList) {
    plistConverter conv;
    struct Case {
        const char* what;
        std::string bytes;
        Form to;
        bool readRefused = true;  // the reader's refusal says why; the XML writer's says nothing
    };
    const Case cases[] = {
        {"binary garbage", std::string("bplist00\xff\x01\0garbage", 18), Form::Xml},
        {"binary garbage asked to be binary", std::string("bplist00\xff\x01\0garbage", 18), Form::Binary},
        {"a cut binary file", ourBinaryCut(), Form::Xml},
        {"a cut binary file asked to be binary", ourBinaryCut(), Form::Binary},
        {"text that is no property list", "hello\n", Form::Xml},
        {"text that is no property list, to binary", "hello\n", Form::Binary},
        {"a raw ampersand", kHeaders + "<dict><key>a</key><string>a & b</string></dict></plist>", Form::Binary},
        {"an element the format does not have", kHeaders + "<dict><key>a</key><color>red</color></dict></plist>",
         Form::Binary},
        {"an element the format does not have, to XML",
         kHeaders + "<dict><key>a</key><color>red</color></dict></plist>", Form::Xml},
        {"empty bytes", "", Form::Binary},
        {"empty bytes to XML", "", Form::Xml},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const platform::Outcome<std::string> out = conv.convert(c.bytes, c.to);
        ASSERT_FALSE(out);
        EXPECT_EQ(out.failure().kind, platform::FailureKind::NotAPropertyList);
        EXPECT_TRUE(out.failure().item.empty());
        EXPECT_EQ(out.failure().reason.empty(), !c.readRefused) << out.failure().reason;
    }
    // A key twice in one dictionary is one entry, the later one: nothing to refuse.
    const platform::Outcome<std::string> once =
        conv.convert(kHeaders + "<dict><key>a</key><dict/><key>a</key><array/></dict></plist>", Form::Xml);
    ASSERT_TRUE(once);
    EXPECT_NE(once->find("<dict>\n\t<key>a</key>\n\t<array/>\n</dict>\n"), std::string::npos) << *once;
}
