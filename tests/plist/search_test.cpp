// The search over a document: walk order, flags in the nodes, changed entries, new texts, and
// the found fields.
#include "plistDict.h"
#include "plistDocument.h"
#include "plist_test_util.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

struct Match {
    std::string path;  // AbsolutePath of the node, then ":" and the key
    std::string value;
    std::string type;
    bool operator==(const Match&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Match& m) {
    return os << m.path << " = " << m.value << " (" << m.type << ")";
}

class Search : public testutil::DocumentTest {
protected:
    Match found() {
        if (!doc->foundDict) return {};
        return {doc->foundDict->AbsolutePath() + ":" + doc->foundKey, doc->foundValue, doc->foundType};
    }
    // Find, then FindNext until it gives false: every match in the order reported.
    std::vector<Match> all(const std::string& text) {
        std::vector<Match> out;
        for (bool more = doc->Find(text); more; more = doc->FindNext(text)) out.push_back(found());
        return out;
    }
    // a, n{b, m[x-string, {d}], e}, f, g, with the text "x" in the scalars named below.
    void buildNested() {
        root().SetString("a", "xa");
        plistDict& n = root().child("n");
        n.SetString("b", "Xb");
        n.AddArray("m");
        plistDict& m = n.child("m");
        m.AppendString("no");
        m.AppendString("xc");
        m.AppendDict();
        m.index(2)->SetString("d", "dx");
        m.AppendArray();  // empty
        n.SetBoolean("e", false);
        root().SetString("f", "fx");
        root().SetInteger("g", 5);
        root().SetString("xkey", "value without it");
    }
};

}  // namespace

TEST_F(Search, MatchesComeInWalkOrderThroughNestedContainers) {
    buildNested();
    const std::vector<Match> expected = {
        {":root:a", "xa", "string"},       {":root:n:b", "Xb", "string"}, {":root:n:m:1", "xc", "string"},
        {":root:n:m:2:d", "dx", "string"}, {":root:f", "fx", "string"},
    };
    EXPECT_EQ(all("x"), expected);
    // Past the last match the fields still name it.
    EXPECT_FALSE(doc->FindNext("x"));
    EXPECT_EQ(found(), expected.back());
    // Find starts over.
    ASSERT_TRUE(doc->Find("x"));
    EXPECT_EQ(found(), expected.front());
}

TEST_F(Search, WhatMatchesAndWhatDoesNot) {
    buildNested();
    struct Case {
        const char* text;
        std::vector<Match> matches;
    };
    const Case cases[] = {
        {"XB", {{":root:n:b", "Xb", "string"}}},         // letter case ignored
        {"false", {{":root:n:e", "false", "boolean"}}},  // a boolean by its text
        {"5", {{":root:g", "5", "integer"}}},
        {"xkey", {}},  // keys are not searched
        {"m", {}},     // nor containers
        {"", {}},      // an empty text matches nothing
        {"without it", {{":root:xkey", "value without it", "string"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(all(c.text), c.matches);
    }
}

TEST_F(Search, NoMatchLeavesTheFoundFieldsEmpty) {
    buildNested();
    ASSERT_TRUE(doc->Find("xa"));
    EXPECT_FALSE(doc->Find("nowhere"));
    EXPECT_EQ(doc->foundDict, nullptr);
    EXPECT_EQ(doc->foundKey, "");
    EXPECT_EQ(doc->foundValue, "");
    EXPECT_EQ(doc->foundType, "");
}

TEST_F(Search, AChangedEntryIsReportedAgain) {
    root().SetString("a", "x1");
    root().SetString("b", "x2");
    ASSERT_TRUE(doc->Find("x"));
    ASSERT_TRUE(doc->FindNext("x"));
    EXPECT_EQ(doc->foundKey, "b");
    EXPECT_FALSE(doc->FindNext("x"));
    root().SetString("a", "x3");
    ASSERT_TRUE(doc->FindNext("x"));
    EXPECT_EQ(found(), (Match{":root:a", "x3", "string"}));
    EXPECT_FALSE(doc->FindNext("x"));
}

TEST_F(Search, FindNextWithANewTextStartsOverAndKeepsIt) {
    root().SetString("a", "x y");
    root().SetString("b", "x");
    root().SetString("c", "y");
    ASSERT_TRUE(doc->Find("x"));
    ASSERT_TRUE(doc->FindNext("y"));
    EXPECT_EQ(doc->foundKey, "a");
    ASSERT_TRUE(doc->FindNext("y"));
    EXPECT_EQ(doc->foundKey, "c");
    EXPECT_FALSE(doc->FindNext("y"));
}

TEST_F(Search, FlagsLiveInTheNodesAndClearSearchResetsASubtree) {
    buildNested();
    plistDict& n = root().child("n");
    EXPECT_FALSE(n.searched.hasKey("e") && n.searched.value("e"));
    ASSERT_TRUE(doc->Find("Xb"));
    EXPECT_TRUE(n.searched.value("b"));
    // Find clears every scalar's flag, so every scalar has one now; the match's is true.
    EXPECT_TRUE(n.searched.hasKey("e"));
    EXPECT_FALSE(n.searched.value("e"));
    doc->ClearSearch(n);
    EXPECT_FALSE(n.searched.value("b"));
    ASSERT_TRUE(doc->FindNext("Xb"));
    EXPECT_EQ(doc->foundDict, &n);
}

TEST_F(Search, EmptyContainersAreSearchedUnchanged) {
    root().AddChild("d");
    root().AddArray("a");
    const std::string before = testutil::writeText(root());
    EXPECT_FALSE(doc->Find("x"));
    EXPECT_EQ(testutil::writeText(root()), before);
    EXPECT_EQ(root().child("d").count(), 0);
    EXPECT_EQ(root().child("a").count(), 0);
}

TEST_F(Search, TheMatchIsForgottenWhenItsNodeGoes) {
    buildNested();
    ASSERT_TRUE(doc->Find("dx"));
    ASSERT_NE(doc->foundDict, nullptr);
    root().Remove("f");  // elsewhere: the match stays
    EXPECT_NE(doc->foundDict, nullptr);
    root().Remove("n");  // an ancestor of the match
    EXPECT_EQ(doc->foundDict, nullptr);
    EXPECT_EQ(doc->foundKey, "d");

    ASSERT_TRUE(doc->Find("xa"));
    doc->Load(doc->savePath, doc->savePath);
    EXPECT_EQ(doc->foundDict, nullptr);
}

TEST_F(Search, DeepTreesAreSearchedWithoutRecursion) {
    constexpr int kDepth = 200000;
    plistDict* n = &root();
    for (int i = 0; i < kDepth; ++i) n = &n->child("d");
    n->SetString("bottom", "needle");
    root().SetString("after", "needle too");
    ASSERT_TRUE(doc->Find("NEEDLE"));
    EXPECT_EQ(doc->foundDict, n);
    ASSERT_TRUE(doc->FindNext("needle"));
    EXPECT_EQ(doc->foundKey, "after");
    EXPECT_FALSE(doc->FindNext("needle"));
}
