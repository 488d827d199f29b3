// Tree edits: Remove (array elements renumbered), Move, Copy, Rename and AbsolutePath, with
// their messages and the cases where a move must not lose its source.
#include "plistDict.h"
#include "plistDocument.h"
#include "plist_test_util.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

using testutil::dumpTree;
using testutil::loadText;
using testutil::writeText;

namespace {

// Fixture for tree edits. Besides root(), doc and the error checks of the document test base, it
// adds a helper that builds a named array of string elements under the root.
class TreeEdit : public testutil::DocumentTest {
protected:
    // Adds the array under the root, then appends each text as a string, so texts[i] lands under
    // the key "i". Returns the node so the test can edit it and then inspect it.
    plistDict& array(const char* name, std::vector<std::string> texts) {
        root().AddArray(name);
        plistDict& a = root().child(name);
        for (const std::string& t : texts) a.AppendString(t);
        return a;
    }
};

// The texts of an array's elements under the keys 0, 1, ... as the writer puts them out.
std::vector<std::string> texts(plistDict& a) {
    std::vector<std::string> out;
    // Walks the keys 0 to count()-1 instead of the node's own key walk. A hole left by bad
    // renumbering then shows as a failed Exists, with the missing key streamed into the failure
    // message.
    for (int i = 0; i < a.count(); ++i) {
        const std::string key = std::to_string(i);
        EXPECT_TRUE(a.Exists(key)) << key;
        out.push_back(a.GetString(key));
    }
    return out;
}

}  // namespace

// ---- Remove ----

TEST_F(TreeEdit, RemoveByIndexRenumbersScalars) {
    // Each case pairs one removal with the texts expected to remain in order and the error message
    // expected, if any.
    struct Case {
        std::function<void(plistDict&)> remove;
        std::vector<std::string> left;
        const char* error;  // nullptr: none
    };
    const std::vector<std::string> abcd{"a", "b", "c", "d"};
    // Removal by int index and by a key that reads as a whole number renumber the elements after
    // the gap. Indices outside 0..3 record "Subscript out of range" and keep all four elements,
    // whether negative, too large, or too long for any integer. Texts that are not plain whole
    // numbers, such as "1.0" or " 1", are looked up as ordinary keys. No element has them, so
    // nothing changes and no error is recorded.
    const Case cases[] = {
        {[](plistDict& a) { a.Remove(1); }, {"a", "c", "d"}, nullptr},
        {[](plistDict& a) { a.Remove(0); }, {"b", "c", "d"}, nullptr},
        {[](plistDict& a) { a.Remove(3); }, {"a", "b", "c"}, nullptr},
        {[](plistDict& a) { a.Remove("2"); }, {"a", "b", "d"}, nullptr},
        {[](plistDict& a) { a.Remove(4); }, abcd, "Subscript out of range"},
        {[](plistDict& a) { a.Remove(-1); }, abcd, "Subscript out of range"},
        {[](plistDict& a) { a.Remove("-1"); }, abcd, "Subscript out of range"},
        {[](plistDict& a) { a.Remove("99999999999"); }, abcd, "Subscript out of range"},
        // Not a whole number: a key, and no element has it.
        {[](plistDict& a) { a.Remove("1.0"); }, abcd, nullptr},
        {[](plistDict& a) { a.Remove(" 1"); }, abcd, nullptr},
    };
    // The counter names each case's array list0, list1 and so on, so every case starts from its
    // own four-element array.
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(n);
        plistDict& a = array(("list" + std::to_string(n++)).c_str(), abcd);
        c.remove(a);
        // Cases without a message must leave the error state clear, so a successful removal that
        // recorded something would fail here.
        if (c.error)
            expectError(c.error);
        else
            expectNoError();
        // A removal that succeeds drops exactly one element; a refused one keeps all four.
        EXPECT_EQ(a.count(), static_cast<int>(c.left.size()));
        EXPECT_EQ(texts(a), c.left);
        // No key is left past the end.
        EXPECT_FALSE(a.Exists(std::to_string(c.left.size())));
    }
}

// Dictionary elements are child nodes as well as entries. Removing one must renumber the entry
// keys and also rename the surviving child nodes. For example, removing 0 from first, second,
// third leaves children named "0" and "1" that hold second and third.
TEST_F(TreeEdit, RemoveByIndexRenumbersDictionariesAndTheirNodes) {
    root().AddArray("list");
    plistDict& a = root().child("list");
    for (const char* who : {"first", "second", "third"}) {
        a.AppendDict();
        // After AppendDict, indexOf is the index just used (0, 1, 2 in turn), so index(indexOf) is
        // the dictionary just appended.
        a.index(a.indexOf)->SetString("who", who);
    }
    a.Remove(0);
    expectNoError();
    ASSERT_EQ(a.count(), 2);
    // All elements are dictionaries, so the number of child nodes must equal the number of
    // entries.
    EXPECT_EQ(a.childCount(), 2u);
    for (int i = 0; i < 2; ++i) {
        const std::string key = std::to_string(i);
        const char* who = i == 0 ? "second" : "third";
        ASSERT_NE(a.index(i), nullptr);
        EXPECT_EQ(a.index(i)->name, key);
        EXPECT_EQ(a.index(i)->GetString("who"), who);
        // Lookup by name must find the same node as lookup by index, so the name index has to
        // follow the renaming.
        EXPECT_EQ(&a.child(key), a.index(i));
        EXPECT_EQ(a.GetType(key), "dict");
    }
    // Nothing is left at the old last index.
    EXPECT_EQ(a.index(2), nullptr);
    EXPECT_EQ(writeText(a, 0),
              "<dict>\n\t<key>who</key>\n\t<string>second</string>\n</dict>\n"
              "<dict>\n\t<key>who</key>\n\t<string>third</string>\n</dict>\n");
    // The path is built from node names, so it shows the new name "0" and not the old "1".
    EXPECT_EQ(a.child("0").AbsolutePath(), ":root:list:0");
}

// An integer, an array holding a string, a string, an empty dict and a boolean. Removing the
// integer shifts containers and scalars down together.
TEST_F(TreeEdit, RemoveRenumbersAMixedArrayAndReadsBackAsWritten) {
    root().AddArray("m");
    plistDict& a = root().child("m");
    a.AppendInteger(1);
    a.AppendArray();
    a.index(1)->AppendString("inner");
    a.AppendString("s");
    a.AppendDict();
    a.AppendBoolean(true);
    // After this, the inner array is element 0, "s" is 1, the empty dict is 2 and is written as
    // <dict/>, and true is 3.
    a.Remove(0);
    EXPECT_EQ(writeText(a, 0),
              "<array>\n\t<string>inner</string>\n</array>\n"
              "<string>s</string>\n"
              "<dict/>\n"
              "<true/>\n");
    // Reads the written text back into a fresh node and compares the dumps. The renumbered keys
    // and names must therefore match what a reader assigns to the same elements.
    plistDict again;
    loadText(again, writeText(a, 0), true);
    EXPECT_EQ(dumpTree(again), dumpTree(a));
    // The renumbered array takes appends at the end as before.
    a.AppendString("next");
    // Before the removal indexOf was 4 (five elements, 0 to 4). Remove brought it to 3, so the
    // next append uses 4 and not 5.
    EXPECT_EQ(a.indexOf, 4);
    EXPECT_EQ(a.GetString("4"), "next");
}

TEST_F(TreeEdit, RemoveByIndexOnADictionaryRecordsItsName) {
    root().SetString("0", "zero");
    // Index removal on a dictionary records the node's name in the message and leaves the key "0"
    // in place.
    root().Remove(0);
    expectError("root is not an array");
    EXPECT_TRUE(root().Exists("0"));
}

TEST_F(TreeEdit, RemoveByKey) {
    plistDict& d = root().child("sub");
    d.SetString("inside", "x");
    root().SetString("s", "text");
    // Key lookup ignores letter case. Removing a dictionary entry also drops its child node, as
    // the childCount of 0 below shows.
    root().Remove("SUB");  // ignoring letter case
    EXPECT_FALSE(root().Exists("sub"));
    EXPECT_EQ(root().childCount(), 0u);
    // child() of a name that no longer exists makes a new empty dictionary, not the removed one.
    EXPECT_EQ(root().child("sub").count(), 0);  // a new, empty dictionary

    root().Remove("s");
    EXPECT_FALSE(root().Exists("s"));
    // Removing a scalar drops its text from the values map as well as the entry.
    EXPECT_FALSE(root().values.hasKey("s"));

    // Cleared first so that a Remove of an absent key that set the flag would show up.
    doc->error = false;
    const std::string before = dumpTree(root());
    root().Remove("absent");
    EXPECT_EQ(dumpTree(root()), before);
    EXPECT_FALSE(doc->error);
}

// Search flags live in their own map keyed by entry name, and Remove leaves that map alone.
TEST_F(TreeEdit, RemoveLeavesTheSearchFlagsWithTheirKeys) {
    root().SetString("k", "v");  // flag false
    root().Remove("k");
    // The flag outlives the entry it described.
    EXPECT_TRUE(root().searched.hasKey("k"));
    plistDict& a = array("a", {"x", "y", "z"});
    a.searched.set("0", true);
    a.Remove(0);
    // Array renumbering moves values and not flags, so the true flag set on "0" for "x" now sits
    // beside "y".
    EXPECT_TRUE(a.searched.value("0"));  // now "y", the flag stayed with the key
    EXPECT_FALSE(a.searched.hasKey("1"));
    EXPECT_EQ(texts(a), (std::vector<std::string>{"y", "z"}));
}

// The array is big enough that removal has to keep the hashed lookups of both the entries and the
// child nodes correct.
TEST_F(TreeEdit, RemovingElementsOfALargeArrayOneByOne) {
    // Large enough for the hashed indexes of entries and children.
    root().AddArray("big");
    plistDict& a = root().child("big");
    // Every third element (i % 3 == 0) is a dictionary holding its original index; the others are
    // plain integers.
    for (int i = 0; i < 300; ++i) {
        if (i % 3 == 0) {
            a.AppendDict();
            a.index(i)->SetInteger("i", i);
        } else {
            a.AppendInteger(i);
        }
    }
    // Each removal shifts the rest down by one, so Remove(k) after k earlier removals drops
    // original 2k. Remove(0) drops 0, Remove(1) drops 2, Remove(2) drops 4, and the odd originals
    // survive.
    for (int removed = 0; removed < 150; ++removed) a.Remove(removed);  // every other one
    ASSERT_EQ(a.count(), 150);
    for (int k = 0; k < 150; ++k) {
        // Index k now holds original 2k+1. For k=1 that is 3, a dictionary holding 3; for k=0 it
        // is 1, an integer.
        const int original = 2 * k + 1;
        const std::string key = std::to_string(k);
        if (original % 3 == 0) {
            ASSERT_NE(a.index(k), nullptr) << k;
            EXPECT_EQ(a.index(k)->GetInteger("i"), original);
        } else {
            EXPECT_EQ(a.GetInteger(key), original);
        }
    }
}

// ---- Move and Copy ----

TEST_F(TreeEdit, CopyAndMoveOfScalarsByType) {
    // Each case has a scalar type, a setter that stores "k" with that type, and the type the entry
    // carries once moved into an array.
    struct Case {
        const char* type;
        std::function<void(plistDict&)> make;  // stores "k"
        const char* intoArrayType;
    };
    // A real becomes "double" when moved into an array. Every other type keeps its name.
    const Case cases[] = {
        {"string", [](plistDict& n) { n.SetString("k", "a<b"); }, "string"},
        {"boolean", [](plistDict& n) { n.SetBoolean("k", true); }, "boolean"},
        {"real", [](plistDict& n) { n.SetReal("k", 2.5); }, "double"},
        {"integer", [](plistDict& n) { n.SetInteger("k", -7); }, "integer"},
        {"data", [](plistDict& n) { n.SetData("k", "QUJD"); }, "data"},
        {"date",
         [](plistDict& n) {
             n.SetDate("k", plistDate{2013, 5, 7, 9, 4, 3});
         },
         "date"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        // Each type gets its own source, destination and array, so the cases cannot disturb each
        // other.
        plistDict& from = root().child(std::string("from-") + c.type);
        plistDict& to = root().child(std::string("to-") + c.type);
        root().AddArray((std::string("list-") + c.type).c_str());
        plistDict& list = root().child(std::string("list-") + c.type);
        c.make(from);
        // The stored text is taken as it is, so the copy and the move can be compared with it
        // exactly.
        const std::string value = from.values.value("k");

        // Copy keeps the source and gives the destination the same type and text. The
        // destination's search flag starts false.
        from.Copy("k", &to);
        expectNoError();
        EXPECT_EQ(from.GetType("k"), c.type);
        EXPECT_EQ(to.GetType("k"), c.type);
        EXPECT_EQ(to.values.value("k"), value);
        EXPECT_FALSE(to.searched.value("k"));

        // Move into an array appends the entry as element "0" and removes it from the source.
        from.Move("k", &list);
        EXPECT_FALSE(from.Exists("k"));
        EXPECT_EQ(list.count(), 1);
        EXPECT_EQ(list.GetType("0"), c.intoArrayType);
        EXPECT_EQ(list.values.value("0"), value);
    }
}

// Moving into an array that already has one element appends at index 1 and advances indexOf to 1.
TEST_F(TreeEdit, MoveOfAnIntegerAppendsToAnArray) {
    plistDict& a = array("list", {"x"});
    root().SetInteger("n", 42);
    root().Move("n", &a);
    EXPECT_FALSE(root().Exists("n"));
    EXPECT_EQ(a.count(), 2);
    EXPECT_EQ(a.indexOf, 1);
    EXPECT_EQ(a.GetType("1"), "integer");
    EXPECT_EQ(a.GetInteger("1"), 42);
}

// A dictionary moved into an empty array becomes element 0. It stays a dictionary node, its parent
// becomes the array, and its own entries and nested array go with it.
TEST_F(TreeEdit, MoveOfADictionaryIntoAnEmptyArray) {
    plistDict& d = root().child("d");
    d.SetString("s", "text");
    d.SetInteger("i", 3);
    d.AddArray("a");
    d.child("a").AppendString("e");
    root().AddArray("list");
    plistDict& list = root().child("list");
    root().Move("d", &list);
    expectNoError();
    EXPECT_FALSE(root().Exists("d"));
    ASSERT_EQ(list.count(), 1);
    ASSERT_NE(list.index(0), nullptr);
    plistDict& moved = *list.index(0);
    EXPECT_FALSE(moved.isArray);
    EXPECT_EQ(moved.parent, &list);
    // The writer puts the keys out in their original order s, i, a, so the move keeps the entry
    // order.
    EXPECT_EQ(writeText(moved, 0),
              "<key>s</key>\n<string>text</string>\n"
              "<key>i</key>\n<integer>3</integer>\n"
              "<key>a</key>\n<array>\n\t<string>e</string>\n</array>\n");
}

// An array moved into a dictionary keeps its key and elements. Its path follows the new parent.
TEST_F(TreeEdit, MoveOfAnArrayIntoADictionary) {
    array("list", {"a", "b", "c"});
    plistDict& to = root().child("to");
    root().Move("list", &to);
    EXPECT_FALSE(root().Exists("list"));
    EXPECT_EQ(to.GetType("list"), "array");
    plistDict& moved = to.child("list");
    EXPECT_TRUE(moved.isArray);
    EXPECT_EQ(texts(moved), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(moved.AbsolutePath(), ":root:to:list");
}

// Copy of an empty dictionary makes an empty dictionary at the destination and records no error.
TEST_F(TreeEdit, CopyOfAnEmptyDictionaryRecordsNothing) {
    root().AddChild("empty");
    plistDict& to = root().child("to");
    root().Copy("empty", &to);
    expectNoError();
    EXPECT_EQ(to.GetType("empty"), "dict");
    EXPECT_EQ(to.child("empty").count(), 0);
    EXPECT_TRUE(root().Exists("empty"));
    // The walk of the source ends at its end.
    EXPECT_TRUE(root().child("empty").eof);
}

// Moving a dictionary onto a dictionary of the same name merges the two. Keys only in the
// destination stay, new ones are added, and a key in both takes the source's value. No second
// child is made.
TEST_F(TreeEdit, ADictionaryMovedOntoOneOfTheSameNameMergesIntoIt) {
    plistDict& from = root().child("from");
    from.child("d").SetString("new", "1");
    from.child("d").SetString("both", "from");
    plistDict& to = root().child("to");
    to.child("d").SetString("old", "0");
    to.child("d").SetString("both", "to");
    from.Move("d", &to);
    EXPECT_FALSE(from.Exists("d"));
    plistDict& merged = to.child("d");
    EXPECT_EQ(merged.GetString("old"), "0");
    EXPECT_EQ(merged.GetString("new"), "1");
    EXPECT_EQ(merged.GetString("both"), "from");
    EXPECT_EQ(to.childCount(), 1u);
}

// A null destination records "Destination is nil" and a missing source records "Source does not
// exist.". Neither changes the tree.
TEST_F(TreeEdit, MoveFailures) {
    root().SetString("s", "x");
    root().Move("s", nullptr);
    expectError("Destination is nil");
    root().Copy("absent", &root().child("d"));
    expectError("Source does not exist.");
    EXPECT_TRUE(root().Exists("s"));
    EXPECT_FALSE(root().child("d").Exists("absent"));
}

// When the destination already holds "k" in a form that cannot take the source, the move must fail
// as a whole. The source stays exactly as it was, the message names the key, and the destination
// keeps its "k".
TEST_F(TreeEdit, TheSourceStaysWhenTheDestinationRefusesIt) {
    struct Case {
        const char* name;
        std::function<void(plistDict& from, plistDict& to)> make;  // "k" in both
    };
    // The clash can be between two scalar types, a dictionary onto a scalar, or nested inside a
    // merge. In the nested case "ok" alone could merge, but "clash" cannot, so the whole move is
    // refused. The last case is a type no setter produces.
    const Case cases[] = {
        {"scalar onto another type",
         [](plistDict& f, plistDict& t) {
             f.SetString("k", "text");
             t.SetInteger("k", 1);
         }},
        {"dictionary onto a scalar",
         [](plistDict& f, plistDict& t) {
             f.child("k").SetString("x", "y");
             t.SetString("k", "held");
         }},
        {"an entry inside refused",
         [](plistDict& f, plistDict& t) {
             f.child("k").SetString("ok", "1");
             f.child("k").SetString("clash", "text");
             t.child("k").SetBoolean("clash", true);
         }},
        {"unknown type onto another type",
         [](plistDict& f, plistDict& t) {
             // Writing the maps directly makes an entry of a type the setters never produce.
             f.types.set("k", "custom");
             f.values.set("k", "c");
             t.SetInteger("k", 1);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        plistDict& from = root().child(std::string("from ") + c.name);
        plistDict& to = root().child(std::string("to ") + c.name);
        c.make(from, to);
        // The dump taken before the move is compared afterwards, so any partial removal from the
        // source shows.
        const std::string source = dumpTree(from);
        from.Move("k", &to);
        EXPECT_EQ(dumpTree(from), source);
        expectError("k was not moved: the destination refused part of it");
        EXPECT_NE(to.GetType("k"), "");
    }
}

// Moving an entry onto its own node, by the same name, another letter case, or a new name that
// differs only in case, leaves the tree unchanged and records no error.
TEST_F(TreeEdit, MoveOntoItselfLeavesTheEntry) {
    root().SetString("k", "v");
    root().child("d").SetInteger("i", 1);
    const std::string before = dumpTree(root());
    root().Move("k", &root());
    root().Move("K", &root());
    root().Move("d", &root(), true, "D");
    EXPECT_EQ(dumpTree(root()), before);
    expectNoError();
}

// An entry of an unknown type moves by its type name and text. A double moved out of an array
// under a new name keeps the type "double" and the text "1.5", and the array is left empty.
TEST_F(TreeEdit, AnEntryOfAnotherTypeMovesByItsText) {
    plistDict list;
    // A free-standing node, made an array by setting the flag directly.
    list.isArray = true;
    list.AppendDouble(1.5);
    root().types.set("u", "custom");
    root().values.set("u", "a<b");
    plistDict& to = root().child("to");
    root().Move("u", &to);
    EXPECT_FALSE(root().Exists("u"));
    EXPECT_EQ(to.GetType("u"), "custom");
    EXPECT_EQ(to.values.value("u"), "a<b");
    list.Move("0", &to, true, "d");
    EXPECT_EQ(to.GetType("d"), "double");
    EXPECT_EQ(to.values.value("d"), "1.5");
    EXPECT_EQ(list.count(), 0);
}

// Moving a into itself, or copying it into its child b, records "Destination is inside a" and
// changes nothing.
TEST_F(TreeEdit, AContainerCannotGoInsideItself) {
    plistDict& a = root().child("a");
    plistDict& b = a.child("b");
    b.SetString("leaf", "x");
    const std::string before = dumpTree(root());
    root().Move("a", &a);
    expectError("Destination is inside a");
    root().Copy("a", &b);
    expectError("Destination is inside a");
    EXPECT_EQ(dumpTree(root()), before);

    // A merge that would land in the source itself: a's own child "a" merged into p.a.
    plistDict& p = root().child("p");
    // p.a has its own child named a.
    p.child("a").child("a").SetInteger("z", 1);
    // Moving p's "a" to the root under the name "p" merges it into root.p, which is p itself. Its
    // child a would then be merged into p.a, the source. The move is refused, and p.a and its
    // child survive.
    p.Move("a", &root(), true, "p");
    expectError("a was not moved: the destination refused part of it");
    EXPECT_TRUE(p.Exists("a"));
    EXPECT_EQ(p.child("a").child("a").GetInteger("z"), 1);
    // The root still has only a and p.
    EXPECT_EQ(root().childCount(), 2u);
}

// Moving element 1 out of the array closes the gap (a, c). Moving element 0 within the same array
// appends it at the end (c, a). In a dictionary, "5" is only a key and moves like any other.
TEST_F(TreeEdit, MoveFromAnArrayClosesTheGapAndMoveOfANumberKeyInADictionary) {
    plistDict& a = array("list", {"a", "b", "c"});
    plistDict& to = root().child("to");
    a.Move("1", &to, true, "moved");
    EXPECT_EQ(to.GetString("moved"), "b");
    EXPECT_EQ(texts(a), (std::vector<std::string>{"a", "c"}));
    // Within the same array: to the end.
    a.Move("0", &a);
    EXPECT_EQ(texts(a), (std::vector<std::string>{"c", "a"}));

    to.SetString("5", "five");
    to.Move("5", &root());
    EXPECT_FALSE(to.Exists("5"));
    EXPECT_EQ(root().GetString("5"), "five");
}

// ---- Rename ----

TEST_F(TreeEdit, Rename) {
    // Rename keeps the type and value under the new key.
    root().SetInteger("a", 7);
    root().Rename("a", "b");
    expectNoError();
    EXPECT_FALSE(root().Exists("a"));
    EXPECT_EQ(root().GetType("b"), "integer");
    EXPECT_EQ(root().GetInteger("b"), 7);

    root().SetString("c", "c");
    // Renaming onto an existing key records "Key b already exists." and leaves both entries as
    // they were.
    root().Rename("c", "b");
    expectError("Key b already exists.");
    EXPECT_EQ(root().GetString("c"), "c");
    EXPECT_EQ(root().GetInteger("b"), 7);

    root().child("d").SetString("x", "y");
    // Renaming a dictionary renames its child node too, so its path changes and no second child
    // appears.
    root().Rename("d", "e");
    EXPECT_FALSE(root().Exists("d"));
    EXPECT_EQ(root().child("e").GetString("x"), "y");
    EXPECT_EQ(root().child("e").AbsolutePath(), ":root:e");
    EXPECT_EQ(root().childCount(), 1u);

    root().Rename("absent", "f");
    expectError("Source does not exist.");
}

// ---- AbsolutePath ----

TEST_F(TreeEdit, AbsolutePath) {
    // Paths join node names with ":" from the top down.
    plistDict& c = root().child("a").child("b").child("c");
    EXPECT_EQ(root().AbsolutePath(), ":root");
    EXPECT_EQ(c.AbsolutePath(), ":root:a:b:c");
    // The climb stops at the first node named root, in any letter case.
    plistDict& below = root().child("x").child("ROOT").child("y");
    // The climb stops at the first node named root in any letter case, here the one under x, so x
    // itself is left out of the path.
    EXPECT_EQ(below.AbsolutePath(), ":root:y");
    // A node with no parent gives ":" and its own name.
    plistDict alone;
    alone.name = "alone";
    EXPECT_EQ(alone.AbsolutePath(), ":alone");
}

// ---- Deep trees: no recursion on the machine stack ----

TEST_F(TreeEdit, DeepTreesAreCopiedMovedAndRemoved) {
    // A chain of 100000 nested dictionaries is copied, moved and removed. This depth is meant to
    // show the tree edits do not recurse on the machine stack.
    constexpr int kDepth = 100000;
    plistDict* n = &root().child("deep");
    for (int i = 0; i < kDepth; ++i) n = &n->child("d");
    n->SetString("bottom", "here");
    plistDict& to = root().child("to");
    root().Copy("deep", &to);
    root().Move("deep", &root().child("other"));
    EXPECT_FALSE(root().Exists("deep"));
    int depth = 0;
    plistDict* m = &to.child("deep");
    // Follows single children down the copy to count its depth and reach the bottom node.
    while (m->childCount() == 1) {
        m = &m->childAt(0);
        ++depth;
    }
    EXPECT_EQ(depth, kDepth);
    EXPECT_EQ(m->GetString("bottom"), "here");
    // Each level adds ":d", two characters, to ":root:to:deep". 100000 levels add 200000.
    EXPECT_EQ(m->AbsolutePath().size(), std::string(":root:to:deep").size() + 2 * kDepth);
    // Removing both deep chains must leave the root with no children.
    root().Remove("other");
    root().Remove("to");
    EXPECT_EQ(root().childCount(), 0u);
}
