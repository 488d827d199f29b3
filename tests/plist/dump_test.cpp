// The debug dump: the writer's layout with a search mark after each key, CR line ends, on the
// clipboard (replaced by the document's dump, appended to by a node's).
#include "plistDict.h"
#include "plistDocument.h"
#include "plist_test_util.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

using testutil::MemoryClipboard;

namespace {

// The opening lines of the document dump: the same declaration, document type and plist lines the
// writer puts out, plus the root's "<dict>", but each ended with CR instead of LF.
const std::string kHeaders =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r"
    "<!DOCTYPE plist PUBLIC \"-//Apple Computer//DTD PLIST 1.0//EN\" "
    "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\r"
    "<plist version=\"1.0\">\r"
    "<dict>\r";
// The root's closing tag and the plist's closing tag, CR-ended; an empty document dumps as
// kHeaders followed directly by these two lines.
const std::string kClosing = "</dict>\r</plist>\r";

class Dump : public testutil::DocumentTest {
protected:
    // Keeps the last text set on it and counts the setText calls, so a test can tell replacing
    // from appending.
    MemoryClipboard clipboard;
};

}  // namespace

TEST_F(Dump, AnEmptyDocumentIsItsHeadersAndClosingLines) {
    // Pre-filled so that the expected text, which lacks "before", shows the document dump replaces
    // the clipboard rather than appending, and sets shows it does so in a single setText call.
    clipboard.contents = "before";
    doc->Dump(clipboard);
    EXPECT_EQ(clipboard.contents, kHeaders + kClosing);
    EXPECT_EQ(clipboard.sets, 1);
}

TEST_F(Dump, TheExampleOfAFlaggedStringAndAnUnflaggedEmptyDictionary) {
    plistDict node;
    // The reader gives no key a searched flag, so before the next line neither key has one.
    testutil::loadText(node, "\t<key>A</key>\n\t<string>x</string>\n\t<key>B</key>\n\t<dict/>\n");
    // The mark follows whether a flag exists, not its value: A, flagged false, dumps "<search/>",
    // and B, with no flag, dumps "<nosearch/>".
    node.searched.set("A", false);
    // Depth 1 puts one tab before each line, as under the root's "<dict>".
    node.Dump(clipboard, 1);
    EXPECT_EQ(clipboard.contents,
              "\t<key>A</key>\r\t<search/>\r\t<string>x</string>\r"
              "\t<key>B</key>\r\t<nosearch/>\r\t<dict/>\r");
}

TEST_F(Dump, NestedContainersAndEveryKindOfLine) {
    testutil::loadText(root(),
                       "\t<key>s</key>\n\t<string>a&lt;b</string>\n"
                       "\t<key>d</key>\n\t<dict>\n"
                       "\t\t<key>b</key>\n\t\t<true/>\n"
                       "\t\t<key>raw</key>\n\t\t<data>\n\t\tQUJD\n\t\t</data>\n"
                       "\t\t<key>list</key>\n\t\t<array>\n\t\t\t<integer>1</integer>\n\t\t\t<dict/>\n\t\t</array>\n"
                       "\t</dict>\n");
    // The setter writes a false flag for b, so b alone gets "<search/>"; s, d, raw and list come
    // from the reader and get "<nosearch/>".
    root().child("d").SetBoolean("b", false);  // a setter leaves a flag
    doc->Dump(clipboard);
    EXPECT_EQ(clipboard.contents, kHeaders +
                                      "\t<key>s</key>\r\t<nosearch/>\r\t<string>a&lt;b</string>\r"
                                      "\t<key>d</key>\r\t<nosearch/>\r\t<dict>\r"
                                      "\t\t<key>b</key>\r\t\t<search/>\r\t\t<false/>\r"
                                      "\t\t<key>raw</key>\r\t\t<nosearch/>\r\t\t<data>\r\t\tQUJD\r\t\t</data>\r"
                                      "\t\t<key>list</key>\r\t\t<nosearch/>\r\t\t<array>\r"
                                      "\t\t\t<integer>1</integer>\r\t\t\t<dict/>\r"
                                      "\t\t</array>\r"
                                      "\t</dict>\r" +
                                      kClosing);
    // Every LF is gone, including the line breaks inside the data value.
    EXPECT_EQ(clipboard.contents.find('\n'), std::string::npos);
}

TEST_F(Dump, AfterFindEveryScalarOfADictionaryIsMarked) {
    testutil::loadText(root(),
                       "\t<key>a</key>\n\t<string>x</string>\n\t<key>d</key>\n\t<dict>\n"
                       "\t\t<key>b</key>\n\t\t<integer>2</integer>\n\t</dict>\n");
    doc->Dump(clipboard);
    // There are 7 content lines (a, string, d, dict, b, integer, /dict) and 3 marks (a, d, b),
    // giving 10, plus the 2 closing lines.
    EXPECT_EQ(std::count(clipboard.contents.begin(), clipboard.contents.end(), '\r'),
              static_cast<long>(std::count(kHeaders.begin(), kHeaders.end(), '\r') + 10 + 2));
    // Nothing loaded by the reader has a flag yet.
    EXPECT_EQ(clipboard.contents.find("<search/>"), std::string::npos);
    doc->Find("x");
    doc->Dump(clipboard);
    // Scalars now hold a flag; the container entry d made by the reader still has none.
    EXPECT_NE(clipboard.contents.find("\t<key>a</key>\r\t<search/>\r"), std::string::npos);
    EXPECT_NE(clipboard.contents.find("\t\t<key>b</key>\r\t\t<search/>\r"), std::string::npos);
    EXPECT_NE(clipboard.contents.find("\t<key>d</key>\r\t<nosearch/>\r"), std::string::npos);
}

// List elements are dumped with no key line and no mark; only the key k inside the appended
// dictionary has one, and it is "<search/>" because SetString left a flag.
TEST_F(Dump, ANodeDumpAppendsAndAnArrayHasNoKeysOrMarks) {
    root().AddArray("list");
    plistDict& list = root().child("list");
    list.AppendString("one");
    list.AppendDict();
    list.index(1)->SetString("k", "v");
    clipboard.contents = "kept\r";
    // Depth 0 leaves the array's own elements unindented; the text goes after the "kept\r" already
    // there.
    list.Dump(clipboard, 0);
    EXPECT_EQ(clipboard.contents,
              "kept\r<string>one</string>\r<dict>\r\t<key>k</key>\r\t<search/>\r\t<string>v</string>\r</dict>\r");
    // The dump changes nothing in the tree.
    EXPECT_EQ(testutil::writeText(list, 0),
              "<string>one</string>\n<dict>\n\t<key>k</key>\n\t<string>v</string>\n</dict>\n");
}

TEST_F(Dump, DeepTreesAreDumpedWithoutRecursion) {
    constexpr int kDepth = 4000;
    plistDict* n = &root();
    // Each child call makes an empty dictionary under the key "d", so the chain is 4000
    // dictionaries below the root.
    for (int i = 0; i < kDepth; ++i) n = &n->child("d");
    n->SetString("bottom", "x");
    // A 128 KiB stack, which one frame per level over 4000 levels would be likely to exhaust.
    testutil::onSmallStack([&] { doc->Dump(clipboard); });
    const std::string& text = clipboard.contents;
    ASSERT_GT(text.size(), kClosing.size());
    EXPECT_EQ(text.compare(text.size() - kClosing.size(), kClosing.size(), kClosing), 0);
    // The leaf sits one level below the deepest dictionary, which is at depth 4000, so its line is
    // indented by 4001 tabs.
    EXPECT_NE(text.find(std::string(kDepth + 1, '\t') + "<string>x</string>\r"), std::string::npos);
}
