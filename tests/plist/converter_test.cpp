// The program's converter: both conversions in place, either form taken as input, exact both
// ways (line ends, keys equal but for case), and failures that leave the file as it was.
#include "plistCodec.h"
#include "plistConverter.h"
#include "plist_test_util.h"

#include <gtest/gtest.h>
#include <plist/plist.h>

#include <sys/stat.h>

#include <filesystem>
#include <string>

namespace fs = std::filesystem;
using testutil::readFile;
using testutil::TempDir;
using testutil::writeFile;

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

TEST(Converter, BothWaysInPlaceAndExact) {
    TempDir dir;
    const fs::path file = dir / "Localizable.strings";
    writeFile(file, kLayout);
    ASSERT_EQ(::chmod(file.c_str(), 0640), 0);
    plistConverter conv;
    ASSERT_TRUE(conv.toBinary(file));
    const std::string binary = readFile(file);
    EXPECT_TRUE(isBinary(binary));
    ASSERT_TRUE(conv.toXml(file));
    EXPECT_EQ(readFile(file), kLayout);
    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    ASSERT_TRUE(conv.toBinary(file));
    EXPECT_TRUE(readFile(file) == binary);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);

    // libplist reads the strings of our binary form as written.
    plist_t node = nullptr;
    plist_from_bin(binary.data(), static_cast<uint32_t>(binary.size()), &node);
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
    TempDir dir;
    const fs::path file = dir / "f.plist";
    plistConverter conv;
    // XML in another layout becomes the writer's layout; a binary file asked to be binary stays
    // as it is, byte for byte.
    std::string oneLine = kLayout;
    std::erase(oneLine, '\t');
    writeFile(file, "<!-- hand-written -->" + oneLine);
    ASSERT_TRUE(conv.toXml(file));
    EXPECT_EQ(readFile(file), kLayout);
    ASSERT_TRUE(conv.toBinary(file));
    const std::string binary = readFile(file);
    ASSERT_TRUE(conv.toBinary(file));
    EXPECT_TRUE(readFile(file) == binary);
    ASSERT_TRUE(conv.toXml(file));
    ASSERT_TRUE(conv.toXml(file));
    EXPECT_EQ(readFile(file), kLayout);
}

TEST(Converter, FailuresLeaveTheFileAsItWas) {
    TempDir dir;
    plistConverter conv;
    struct Case {
        const char* what;
        std::string bytes;
        bool toXml;
    };
    const Case cases[] = {
        {"binary garbage", std::string("bplist00\xff\x01\0garbage", 18), true},
        {"binary garbage asked to be binary", std::string("bplist00\xff\x01\0garbage", 18), false},
        {"a cut binary file", ourBinaryCut(), true},
        {"text that is no property list", "hello\n", true},
        {"a raw ampersand", kHeaders + "<dict><key>a</key><string>a & b</string></dict></plist>", false},
        {"an element the format does not have", kHeaders + "<dict><key>a</key><color>red</color></dict></plist>",
         false},
        {"an empty file", "", false},
        {"two dictionaries under one key", kHeaders + "<dict><key>a</key><dict/><key>a</key><dict/></dict></plist>",
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path file = dir / "f";
        writeFile(file, c.bytes);
        EXPECT_FALSE(c.toXml ? conv.toXml(file) : conv.toBinary(file));
        EXPECT_TRUE(readFile(file) == c.bytes);
    }
    EXPECT_FALSE(conv.toXml(dir / "missing"));
    EXPECT_FALSE(conv.toBinary(dir.path()));  // a folder
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

// In memory the converter does exactly what it does to a file, and makes no file at all.
TEST(Converter, InMemoryAsOnFiles) {
    TempDir dir;
    const fs::path scratchFolder = dir / "scratch";
    fs::create_directories(scratchFolder);
    plistConverter conv;
    plistDict holder;
    std::string binary;
    ASSERT_TRUE(plistcodec::readXml(kLayout, holder) && plistcodec::writeBinary(holder, binary));
    std::string oneLine = kLayout;
    std::erase(oneLine, '\t');
    const std::string inputs[] = {kLayout,
                                  binary,
                                  "<!-- hand-written -->" + oneLine,
                                  ourBinaryCut(),
                                  "hello\n",
                                  "",
                                  kHeaders + "<dict><key>a</key><color>red</color></dict></plist>"};
    using Form = platform::PlistConverter::Form;
    for (const std::string& bytes : inputs) {
        for (const Form to : {Form::Xml, Form::Binary}) {
            SCOPED_TRACE(bytes.substr(0, 40) + (to == Form::Xml ? " to XML" : " to binary"));
            const fs::path file = dir / "f";
            writeFile(file, bytes);
            const bool onFile = to == Form::Xml ? conv.toXml(file) : conv.toBinary(file);
            const platform::Outcome<std::string> inMemory = conv.convert(bytes, to, scratchFolder / "f");
            ASSERT_EQ(inMemory.ok(), onFile);
            if (onFile) {
                EXPECT_TRUE(*inMemory == readFile(file));
            } else {
                EXPECT_EQ(inMemory.failure().kind, platform::FailureKind::NotAPropertyList);
            }
        }
    }
    EXPECT_TRUE(fs::is_empty(scratchFolder));
}
