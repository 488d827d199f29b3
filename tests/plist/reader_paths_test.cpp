// The reader takes the two everyday line shapes ("<key>K</key>", "<T>V</T>") without cutting
// fields. Whatever it is given, that shortcut must build the very tree the field rules build.
#include "NodeTestAccess.h"
#include "plistDict.h"
#include "plist_test_util.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

std::string treeOf(std::string_view text, bool shortcut, bool isArray = false) {
    plistDict root;
    plistDictTestAccess::loadText(root, text, isArray, shortcut);
    return testutil::dumpTree(root);
}

void expectSameTree(std::string_view text, const std::string& what, bool isArray = false) {
    EXPECT_EQ(treeOf(text, true, isArray), treeOf(text, false, isArray)) << what;
}

}  // namespace

TEST(ReaderPaths, LineShapesNearTheShortcutGiveTheFieldRulesTree) {
    // Each line is read on its own after a key, inside and outside open values, in a
    // dictionary and in an array.
    const std::vector<std::string> lines = {
        "<key>Name</key>",
        "<KEY>Name</key>",
        "<key></key>",
        "<key>a>b</key>",
        "<key>a</KEY>",
        "<key>k</string>",
        "<string>x</string>",
        "<STRING>x</string>",
        "<string></string>",
        "<string>a&lt;b&gt;&amp;c</string>",
        "<string>x</strinG>",
        "<string>x</str>",
        "<string>x</string> ",
        "<string>x</string><key>y</key>",
        "<string>a\rb</string>",
        "<integer>-3</integer>",
        "<date>2013-05-07T09:04:03Z</date>",
        "<data>QUJD</data>",
        "<dict>x</dict>",
        "<array>x</array>",
        "<dict></dict>",
        "<true>x</true>",
        "<true/>",
        "<my-type>v</my-type>",
        "<a1>v</a1>",
        "<string>x<y</string>",
        "<string>x>y</string>",
        "<string>open",
        "close</string>",
        "</dict>",
        "<key>K</key><string>v</string>",
        "<string/>",
        "<s>x</s>",
    };
    for (const std::string& line : lines) {
        for (const std::string& before :
             {std::string("<key>k</key>\n"), std::string("<key>k</key>\n<string>open\n"), std::string()}) {
            const std::string text = before + line + "\n<key>after</key>\n<string>v</string>\n</dict>\n";
            expectSameTree(text, "dict: " + before + line);
            const std::string arrayText = before + line + "\n<string>v</string>\n</array>\n";
            expectSameTree(arrayText, "array: " + before + line, true);
        }
    }
}

TEST(ReaderPaths, FilesNobodyHereWroteGiveTheFieldRulesTree) {
    std::vector<std::filesystem::path> files;
    for (const auto& dir :
         {std::filesystem::path(VELARION_CORPUS_DIR), std::filesystem::path(VELARION_TEST_DATA_DIR) / "fuzz"}) {
        if (!std::filesystem::is_directory(dir)) continue;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(dir))
            if (entry.is_regular_file()) files.push_back(entry.path());
    }
    if (files.empty()) GTEST_SKIP() << "no inputs under " << VELARION_CORPUS_DIR;
    for (const auto& file : files) {
        const std::string bytes = testutil::readFile(file);
        // The reader starts after the root's "<dict>" line; feed it the whole file as well.
        expectSameTree(bytes, file.string());
        const auto open = bytes.find("<dict>\n");
        if (open != std::string::npos)
            expectSameTree(std::string_view(bytes).substr(open + 7), file.string() + " (after <dict>)");
    }
}
