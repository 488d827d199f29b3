// One budget for every read: what the whole read holds (the input, the tree and, for a
// conversion, its text), at most 8 times the file plus 64 MiB. Files that share values or
// containers the way real writers do read; files whose sharing unfolds past it are refused, by
// the codec and by the document.
#include "BinaryPlistBuilder.h"
#include "ReadBudget.h"
#include "TreeAccess.h"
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
using plistdetail::TreeAccess;

namespace {

// The bytes plistlib's binary writer makes of a Python expression.
std::string plistlibBinary(const std::string& expression) {
    testutil::TempDir dir;
    const fs::path out = dir / "out.bplist";
    const std::string script = "import plistlib, sys\nopen(sys.argv[1], 'wb').write(plistlib.dumps(" + expression +
                               ", fmt=plistlib.FMT_BINARY))\n";
    const platform::RunResult r = platform::runProcess("python3", {"-c", script, out.string()});
    EXPECT_TRUE(r.status.succeeded()) << r.errors;
    return testutil::readFile(out);
}

using testutil::arrayOf;
using testutil::bigEndian;
using testutil::bplist;

// levels arrays, each holding the next one `width` times; the last holds the string "x".
std::string sharedLevels(int levels, int width) {
    std::vector<std::string> objects;
    for (int i = 0; i < levels; ++i) objects.push_back(arrayOf(width) + std::string(width, static_cast<char>(i + 1)));
    objects.push_back("\x51x");
    return bplist(objects);
}

// One array of `count` entries, every one the same string.
std::string sharedEntries(std::uint64_t count) {
    return bplist({arrayOf(count) + std::string(count, '\x01'), "\x51x"}, {.offsetSize = 4});
}

std::size_t entriesBelow(const plistDict& node) {
    std::size_t n = 0;
    std::vector<const plistDict*> todo{&node};
    while (!todo.empty()) {
        const plistDict& d = *todo.back();
        todo.pop_back();
        n += TreeAccess::entryCount(d);
        for (std::size_t i = 0; i < d.childCount(); ++i) todo.push_back(&d.childAt(i));
    }
    return n;
}

}  // namespace

TEST(ReadBudget, SharedValuesAndContainersOfRealWritersRead) {
    struct Case {
        const char* expression;
        std::size_t entries;  // below the holder
    };
    const Case cases[] = {
        // One string of 1 MiB shared 40 times: 40 MiB once unfolded, held once.
        {"['x' * 2**20] * 40", 1 + 40},
        // One small array shared 3000 times: 300,000 entries.
        {"[['x'] * 100] * 3000", 1 + 3000 + 300000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expression);
        const std::string file = plistlibBinary(c.expression);
        plistDict holder;
        ASSERT_TRUE(plistcodec::readBinary(file, holder));
        EXPECT_EQ(entriesBelow(holder), c.entries);
    }
    plistDict holder;
    ASSERT_TRUE(plistcodec::readBinary(plistlibBinary("['x' * 2**20] * 40"), holder));
    EXPECT_EQ(holder.childAt(0).values.value("39"), std::string(std::size_t{1} << 20, 'x'));
}

TEST(ReadBudget, SharingThatUnfoldsPastTheBudgetIsRefused) {
    struct Case {
        const char* what;
        std::string file;
    };
    const Case cases[] = {
        {"containers unfolding to 14^12 entries", sharedLevels(12, 14)},
        {"8 million entries sharing one value", sharedEntries(8'000'000)},
    };
    testutil::TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        plistDict holder;
        EXPECT_FALSE(plistcodec::readBinary(c.file, holder));
        // The document reads binary files through the codec: refused there too, and the
        // file is kept as it was.
        const fs::path path = dir / "Localizable.strings";
        testutil::writeFile(path, c.file);
        {
            plist doc(path, testutil::messages());
            EXPECT_EQ(doc.errorMessage, "Not a plist file");
            doc.Save(true);
        }
        EXPECT_TRUE(testutil::readFile(path) == c.file);
    }
    // Below the budget the same shapes read.
    plistDict holder;
    EXPECT_TRUE(plistcodec::readBinary(sharedLevels(4, 14), holder));
    EXPECT_EQ(entriesBelow(holder), std::size_t{1 + 14 + 14 * 14 + 14 * 14 * 14 + 14 * 14 * 14 * 14});
    plistDict wide;
    EXPECT_TRUE(plistcodec::readBinary(sharedEntries(1'000'000), wide));
}

// An array announcing more members than the budget could hold is refused where it starts, before
// any member is built: whether its bare entries pass the budget, or only its entries with their
// index keys.
TEST(ReadBudget, AnArrayTooLargeForItsMembersIsRefusedBeforeItIsFilled) {
    for (const std::uint64_t count : {8'000'000, 2'000'000}) {
        SCOPED_TRACE(count);
        plistDict holder;
        plistcodec::ReadError error;
        EXPECT_FALSE(plistcodec::readBinary(sharedEntries(count), holder, &error));
        EXPECT_EQ(error.fault, plistcodec::Fault::TooLarge);
        EXPECT_EQ(holder.childCount(), 0u);
        // The array's marker, then its count as an 8-byte integer.
        EXPECT_EQ(error.offset, 8u + 1 + 9);
    }
}

// XML shares nothing, but an empty container costs a node far larger than its tag: a file of
// them is refused once it passes the budget, by both XML readers, while a file of ordinary
// entries of the same size reads.
TEST(ReadBudget, XmlOfEmptyContainersPastTheBudgetIsRefused) {
    const auto arrayOfLines = [](const std::string& line, std::size_t count) {
        std::string text = testutil::kPlistOpening + "<dict>\n\t<key>a</key>\n\t<array>\n";
        text.reserve(text.size() + count * (line.size() + 1) + 64);
        for (std::size_t i = 0; i < count; ++i) text += line + "\n";
        return text + "\t</array>\n</dict>\n</plist>\n";
    };
    using plistdetail::ReadBudget;
    static_assert(ReadBudget::kContainerBytes > 2 * ReadBudget::kPerInputByte * 8);
    // "<dict/>\n" adds 8 bytes to the budget and costs a container.
    const std::size_t count = 2 * ReadBudget::kFloor / (ReadBudget::kContainerBytes - 8 * ReadBudget::kPerInputByte);
    const std::string containers = arrayOfLines("<dict/>", count);
    const std::string scalars = arrayOfLines("<true/>", count);

    plistDict strict;
    EXPECT_FALSE(plistcodec::readXml(containers, strict));
    plistDict strictScalars;
    EXPECT_TRUE(plistcodec::readXml(scalars, strictScalars));

    testutil::TempDir dir;
    const fs::path path = dir / "Velarion.plist";
    for (const auto& [text, readable] : {std::pair{&containers, false}, std::pair{&scalars, true}}) {
        testutil::writeFile(path, *text);
        plist doc(path, testutil::messages());
        EXPECT_EQ(doc.error, !readable);
        if (!readable) {
            EXPECT_EQ(doc.errorMessage, "Not a plist file");
        } else {
            EXPECT_EQ(doc.root->childAt(0).count(), static_cast<std::int32_t>(count));
        }
    }
}

// The budget covers the whole read: the input held whole, and for a conversion the text it
// converts to. 400,000 entries sharing one string of 300 bytes make a tree that fits in the
// budget of their 400 KB file, and an XML text of 128 MB that does not.
TEST(ReadBudget, AConversionsTextIsPartOfItsRead) {
    const auto sharingOneString = [](std::uint64_t count) {
        return bplist({arrayOf(count) + std::string(count, '\x01'), "\x5F\x11\x01\x2C" + std::string(300, 'x')},
                      {.offsetSize = 4});
    };
    const std::string file = sharingOneString(400'000);
    plistDict holder;
    plistcodec::ReadStats held;
    ASSERT_TRUE(plistcodec::readBinary(file, holder, nullptr, &held));
    EXPECT_GE(held.spent, file.size());
    EXPECT_LE(held.spent + held.left, 8 * file.size() + (std::uint64_t{64} << 20));

    plistConverter converter;
    const platform::Outcome<std::string> xml = converter.convert(file, platform::PlistConverter::Form::Xml);
    ASSERT_FALSE(xml.ok());
    EXPECT_EQ(xml.failure().kind, platform::FailureKind::NotAPropertyList);
    EXPECT_EQ(xml.failure().reason, "too large after expansion");
    // Fewer of them convert.
    const platform::Outcome<std::string> small =
        converter.convert(sharingOneString(1000), platform::PlistConverter::Form::Xml);
    ASSERT_TRUE(small.ok());
    EXPECT_GT(small->size(), 1000u * 300u);
}
