// The writer: the line layout, escaping, containers found by name, and the round trip with the
// reader.
#include "NodeTestAccess.h"
#include "TextStream.h"
#include "plistDict.h"
#include "plist_test_util.h"

#include <gtest/gtest.h>

#include <string>

using testutil::loadText;
using testutil::writeText;

TEST(Writer, LayoutOfTheExample) {
    plistDict root;
    root.SetString("A", "x");
    plistDict& b = root.child("B");
    b.SetInteger("C", 5);
    b.AddArray("D");
    EXPECT_EQ(writeText(root),
              "\t<key>A</key>\n"
              "\t<string>x</string>\n"
              "\t<key>B</key>\n"
              "\t<dict>\n"
              "\t\t<key>C</key>\n"
              "\t\t<integer>5</integer>\n"
              "\t\t<key>D</key>\n"
              "\t\t<array/>\n"
              "\t</dict>\n");
}

TEST(Writer, ScalarsByType) {
    struct Case {
        const char* type;
        const char* value;
        const char* lines;  // at depth 2, after the key line
    };
    const Case cases[] = {
        {"boolean", "TRUE", "\t\t<true/>\n"},
        {"boolean", "yes", "\t\t<false/>\n"},
        {"boolean", "", "\t\t<false/>\n"},
        {"data", "QU<J>D", "\t\t<data>\n\t\tQU&lt;J&gt;D\n\t\t</data>\n"},
        {"double", "1.5", "\t\t<double>1.5</double>\n"},
        {"Integer", "7", "\t\t<Integer>7</Integer>\n"},
        {"string", "a<b>&amp;\"'", "\t\t<string>a&lt;b&gt;&amp;\"'</string>\n"},
        // A carriage return as a reference: raw, other readers would take it for a line feed.
        {"string", "two\rlines", "\t\t<string>two&#13;lines</string>\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " " + c.value);
        plistDict n;
        n.types.set("k<", c.type);
        n.values.set("k<", c.value);
        EXPECT_EQ(writeText(n, 2), std::string("\t\t<key>k<</key>\n") + c.lines);
    }
}

TEST(Writer, TypeWithoutValueIsWrittenEmpty) {
    plistDict n;
    n.types.set("k", "string");
    EXPECT_EQ(writeText(n, 0), "<key>k</key>\n<string></string>\n");
}

TEST(Writer, ArrayWritesNoKeyLines) {
    plistDict n;
    n.Load(nullptr, "a", true, nullptr, nullptr, false);
    n.AppendString("x");
    n.AppendString("y");
    n.AppendDict();
    n.AppendString("z");
    EXPECT_EQ(writeText(n), "\t<string>x</string>\n\t<string>y</string>\n\t<dict/>\n\t<string>z</string>\n");
    EXPECT_EQ(writeText(plistDict()), "");
}

TEST(Writer, ContainersFoundByName) {
    plistDict n;
    // No child of that name: only the key line.
    n.types.set("lonely", "dict");
    // Two children whose names differ only in case: two elements after one key line.
    n.types.set("twice", "array");
    plistDictTestAccess::attachChild(n, "twice", true).AppendInteger(1);
    plistDictTestAccess::attachChild(n, "TWICE", true);
    EXPECT_EQ(writeText(n, 0),
              "<key>lonely</key>\n"
              "<key>twice</key>\n"
              "<array>\n\t<integer>1</integer>\n</array>\n"
              "<array/>\n");
}

TEST(Writer, ManyChildrenUseTheIndexInListOrder) {
    // Enough children for the hashed index; the entry written first has its children last.
    plistDict n;
    for (int i = 0; i < 200; ++i) n.child("k" + std::to_string(i)).SetInteger("v", i);
    plistDictTestAccess::attachChild(n, "K0", false).SetString("second", "yes");
    const std::string text = writeText(n, 0);
    EXPECT_EQ(text.substr(0, text.find("<key>k1</key>")),
              "<key>k0</key>\n<dict>\n\t<key>v</key>\n\t<integer>0</integer>\n</dict>\n"
              "<dict>\n\t<key>second</key>\n\t<string>yes</string>\n</dict>\n");
    EXPECT_NE(text.find("<key>k199</key>\n<dict>\n\t<key>v</key>\n\t<integer>199</integer>\n</dict>\n"),
              std::string::npos);
}

TEST(Writer, RoundTripWithTheReader) {
    const std::string text =
        "\t<key>s</key>\n\t<string>a &lt;b&gt; &amp; c</string>\n"
        "\t<key>n</key>\n\t<dict>\n"
        "\t\t<key>arr</key>\n\t\t<array>\n"
        "\t\t\t<integer>1</integer>\n\t\t\t<dict>\n\t\t\t\t<key>d</key>\n\t\t\t\t<date>2013-05-07T09:04:03Z</"
        "date>\n\t\t\t</dict>\n"
        "\t\t\t<array/>\n\t\t\t<true/>\n"
        "\t\t</array>\n"
        "\t\t<key>e</key>\n\t\t<dict/>\n"
        "\t</dict>\n"
        "\t<key>data</key>\n\t<data>\n\tQUJD\n\t</data>\n"
        "\t<key>dbl</key>\n\t<double>2.5</double>\n";
    plistDict n;
    loadText(n, text + "</dict>\n");
    EXPECT_EQ(writeText(n), text);

    // Values with line breaks come back with carriage returns and a final one, then stay.
    plistDict m;
    m.SetString("multi", "a\nb");
    plistDict once;
    loadText(once, writeText(m) + "</dict>\n");
    EXPECT_EQ(once.GetString("multi"), "a\rb\r");
    plistDict twice;
    loadText(twice, writeText(once) + "</dict>\n");
    EXPECT_EQ(writeText(twice), writeText(once));
    EXPECT_EQ(testutil::dumpTree(twice), testutil::dumpTree(once));
}

TEST(Writer, BracketsToCode) {
    EXPECT_EQ(plistDict::BracketsToCode("<a>&b\"'"), "&lt;a&gt;&b\"'");
    EXPECT_EQ(plistDict::BracketsToCode(""), "");
    EXPECT_EQ(plistDict::CodeToBrackets(plistDict::BracketsToCode("x<y>z")), "x<y>z");
}

TEST(Writer, TreesBuiltDeeperThanTheReaderTakesAreWrittenWithoutRecursion) {
    // Through the API a tree nests as deep as it likes; the writer's frames live on the heap, so
    // a stack far too small for one call per level is enough.
    constexpr int kDepth = 3000;
    plistDict root;
    plistDict* n = &root;
    for (int i = 0; i < kDepth; ++i) {
        if (n->isArray) {
            n->AppendDict();
            n = n->index(0);
        } else {
            n->AddArray("k");
            n = &n->child("k");
        }
    }
    n->SetString("x", "bottom");  // kDepth is even: the innermost node is a dictionary
    std::string text;
    testutil::onSmallStack([&] { text = writeText(root); });
    EXPECT_NE(text.find(std::string(kDepth + 1, '\t') + "<string>bottom</string>\n"), std::string::npos);
    EXPECT_EQ(text.substr(0, 22), "\t<key>k</key>\n\t<array>");
    EXPECT_EQ(text.substr(text.size() - 10), "\t</array>\n");
}
