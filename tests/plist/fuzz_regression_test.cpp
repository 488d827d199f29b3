// Inputs kept from fuzzing the library, replayed through the fuzz target's own steps (reader,
// writer, document, and the operations the input's first bytes choose), and the reader's round
// trip checked on the whole input as text.
#include "PlistFuzzInput.h"
#include "TextStream.h"
#include "platform/Platform.h"
#include "plistDocument.h"
#include "plist_test_util.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;

namespace {

// tests/plist/data -> tests/data/fuzz
const fs::path kFindings = fs::path(VELARION_TEST_DATA_DIR).parent_path().parent_path() / "data" / "fuzz";

}  // namespace

TEST(FuzzFindings, ReplayEveryInput) {
    ASSERT_TRUE(fs::is_directory(kFindings)) << kFindings;
    int replayed = 0;
    for (const auto& item : fs::directory_iterator(kFindings)) {
        if (!item.is_regular_file() || item.path().filename() == "README.md") continue;
        SCOPED_TRACE(item.path().string());
        const std::string bytes = testutil::readFile(item.path());
        for (const bool isArray : {false, true}) {
            LineReader in = LineReader::fromMemory(bytes);
            plistDict node;
            node.Load(&in, "root", isArray, nullptr, nullptr, true);
            const std::string written = testutil::writeText(node);
            plistDict second;
            testutil::loadText(second, written, isArray);
            // What the writer wrote reads back and writes the same way from then on.
            plistDict third;
            testutil::loadText(third, testutil::writeText(second), isArray);
            EXPECT_TRUE(testutil::writeText(third) == testutil::writeText(second));
        }
        testutil::TempDir dir;
        const fs::path file = dir / "input.plist";
        fs::copy_file(item.path(), file);
        {
            plist doc(file, testutil::messages());
            doc.root->SetString("fuzz", "x");
            doc.Save(true);
        }
        plist reread(file, testutil::messages());
        EXPECT_TRUE(reread.root->Exists("fuzz") || reread.error);
        plistfuzz::runInput(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
        ++replayed;
    }
    EXPECT_GT(replayed, 0);
}
