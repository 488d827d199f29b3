// The node of a property-list tree: entries, child lookup, container adds, type tests, the key
// walk and how failures reach the document.
#include "NodeTestAccess.h"
#include "platform/Platform.h"
#include "plistDict.h"
#include "plistDocument.h"
#include "plist_test_util.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using Access = plistDictTestAccess;

using testutil::emptyDocument;
using testutil::RecordingMessageBoxes;

namespace {

// Collects the keys in cursor order. MoveFirst, CurrentKey and MoveNext share the node's
// currentIndex and eof, so a walk changes the node's cursor state.
std::vector<std::string> walkKeys(plistDict& n) {
    std::vector<std::string> keys;
    n.MoveFirst();
    while (!n.eof) {
        std::string key = n.CurrentKey();
        // CurrentKey sets eof when the position holds no key and returns "". Without this check,
        // an empty node would add one "" to the list.
        if (n.eof) break;
        keys.push_back(key);
        n.MoveNext();
    }
    return keys;
}

using NodeModel = testutil::DocumentTest;

}  // namespace

TEST(NodeModelStandalone, ConstructorGivesAnEmptyDictionaryWithoutDocument) {
    plistDict n;
    EXPECT_EQ(n.count(), 0);
    EXPECT_FALSE(n.types.hasKey("x"));
    EXPECT_FALSE(n.values.hasKey("x"));
    EXPECT_FALSE(n.searched.hasKey("x"));
    EXPECT_EQ(n.childCount(), 0u);
    EXPECT_EQ(n.name, "");
    // A node built alone is at no position in any array.
    EXPECT_EQ(n.indexOf, -1);
    EXPECT_FALSE(n.isArray);
    EXPECT_EQ(n.parent, nullptr);
    EXPECT_EQ(n.document(), nullptr);
    // The key cursor starts at the first position with eof clear.
    EXPECT_EQ(n.currentIndex, 0);
    EXPECT_FALSE(n.eof);
}

TEST_F(NodeModel, DocumentRootIsNamedRootAndBelongsToTheDocument) {
    EXPECT_EQ(root().name, "root");
    EXPECT_EQ(root().parent, nullptr);
    EXPECT_EQ(root().document(), doc.get());
    EXPECT_EQ(root().count(), 0);
}

TEST_F(NodeModel, AddChildAndAddArrayAttachAContainerOfTheirKind) {
    root().AddChild("Prefs");
    EXPECT_TRUE(root().AddArray("List"));
    expectNoError();

    EXPECT_EQ(root().GetType("prefs"), "dict");
    EXPECT_EQ(root().GetType("LIST"), "array");
    // A container has a type entry and a false searched flag, but no value text.
    EXPECT_FALSE(root().values.hasKey("Prefs"));  // containers have no value text
    EXPECT_TRUE(root().searched.hasKey("Prefs"));
    EXPECT_FALSE(root().searched.value("Prefs"));
    EXPECT_TRUE(root().searched.hasKey("List"));
    // childCount counts only container children, in the order they were added; scalars count
    // toward count() only.
    ASSERT_EQ(root().childCount(), 2u);

    struct Row {
        std::size_t pos;
        const char* name;
        bool isArray;
    };
    for (const Row& r : {Row{0, "Prefs", false}, Row{1, "List", true}}) {
        SCOPED_TRACE(r.name);
        plistDict& c = root().childAt(r.pos);
        EXPECT_EQ(root().childNameAt(r.pos), r.name);
        EXPECT_EQ(c.name, r.name);
        EXPECT_EQ(c.isArray, r.isArray);
        EXPECT_EQ(c.parent, &root());
        EXPECT_EQ(c.document(), doc.get());
        EXPECT_EQ(c.count(), 0);
    }
}

// Each row tries to add a container under a key that is already taken, whatever case it is spelled
// in. The message repeats the key as asked, for example "NAME" or "Box", not as it is stored.
TEST_F(NodeModel, AddingUnderATakenKeyChangesNothingAndSaysWhy) {
    root().SetString("name", "text");
    root().AddChild("box");

    struct Row {
        const char* label;
        std::function<bool(plistDict&)> op;  // false when refused
        const char* message;
    };
    const std::vector<Row> rows = {
        {"AddChild over scalar",
         [](plistDict& n) {
             // The row reports false itself because AddChild's result is not checked here; the
             // refusal shows in the recorded message and the unchanged node.
             n.AddChild("NAME");
             return false;
         },
         "Child exists: NAME already exists"},
        {"AddChild over dict",
         [](plistDict& n) {
             n.AddChild("box");
             return false;
         },
         "Child exists: box already exists"},
        {"AddArray over scalar", [](plistDict& n) { return n.AddArray("name"); }, "Array exists: name already exists"},
        {"AddArray over dict", [](plistDict& n) { return n.AddArray("Box"); }, "Array exists: Box already exists"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.label);
        EXPECT_FALSE(r.op(root()));
        expectError(r.message);
        // Checked after every row: no attempt added an entry or a child, and neither existing
        // entry changed its type or value.
        EXPECT_EQ(root().count(), 2);
        EXPECT_EQ(root().childCount(), 1u);
        EXPECT_EQ(root().GetType("name"), "string");
        EXPECT_EQ(root().values.value("name"), "text");
        EXPECT_EQ(root().GetType("box"), "dict");
    }
}

// When the key is absent, child adds a dictionary entry under the asked spelling and returns the
// new node without recording an error.
TEST_F(NodeModel, ChildFindsIgnoringCaseAndCreatesADictWhenAbsent) {
    plistDict& made = root().child("Fonts");
    expectNoError();
    EXPECT_EQ(root().GetType("fonts"), "dict");
    EXPECT_FALSE(root().values.hasKey("Fonts"));
    EXPECT_EQ(made.name, "Fonts");
    EXPECT_EQ(made.parent, &root());
    EXPECT_EQ(made.document(), doc.get());

    // Any spelling of the key returns the same node, and no second entry is made.
    EXPECT_EQ(&root().child("FONTS"), &made);
    EXPECT_EQ(&root().child("fonts"), &made);
    EXPECT_EQ(root().count(), 1);
    EXPECT_EQ(root().childCount(), 1u);

    // An array child is found too, not replaced by a dictionary.
    ASSERT_TRUE(root().AddArray("Rows"));
    EXPECT_TRUE(root().child("rows").isArray);
    EXPECT_EQ(root().GetType("Rows"), "array");
}

// 100 children, enough that each lookup must find its node among many, in any case spelling.
TEST_F(NodeModel, ChildFindsItsNodeAmongManyChildren) {
    // Enough children that lookups go through the index rather than a scan.
    for (int i = 0; i < 100; ++i) root().AddChild("Key" + std::to_string(i));
    for (int i = 0; i < 100; ++i) {
        plistDict& c = root().child("KEY" + std::to_string(i));
        ASSERT_EQ(c.name, "Key" + std::to_string(i));
    }
    EXPECT_EQ(root().count(), 100);
    EXPECT_EQ(root().childCount(), 100u);
}

// Asking for a child under a scalar key records "Child exists" and returns a node that is not in
// the tree; the scalar entry stays as it was.
TEST_F(NodeModel, ChildOnAScalarKeyHandsBackAUsableNodeOutsideTheTree) {
    root().SetInteger("langageIndex", 3);
    plistDict& stray = root().child("langageIndex");
    expectError("Child exists: langageIndex already exists");

    // The entry is untouched and nothing joined the tree.
    EXPECT_EQ(root().GetType("langageIndex"), "integer");
    EXPECT_EQ(root().values.value("langageIndex"), "3");
    EXPECT_EQ(root().count(), 1);
    EXPECT_EQ(root().childCount(), 0u);

    // Usable like any node; what is written into it stays out of the tree.
    stray.SetString("font", "Osaka");
    EXPECT_EQ(stray.GetString("font"), "Osaka");
    // The stray node still reaches the document, so its failures are recorded there.
    EXPECT_EQ(stray.document(), doc.get());
    EXPECT_EQ(stray.child("deeper").count(), 0);
    EXPECT_EQ(root().count(), 1);

    // Asking again neither crashes nor piles up new nodes.
    EXPECT_EQ(&root().child("LANGAGEINDEX"), &stray);
    EXPECT_EQ(root().count(), 1);
}

// The test accessor attaches a second child under a key that differs only in case. The node then
// has two children but one entry, and child returns the one added first.
TEST_F(NodeModel, TwoChildrenUnderOneKeyChildGivesTheFirst) {
    plistDict& first = root().child("Dup");
    first.SetString("which", "first");
    plistDict& second = Access::attachChild(root(), "DUP", false);
    second.SetString("which", "second");

    ASSERT_EQ(root().childCount(), 2u);
    EXPECT_EQ(root().count(), 1);
    EXPECT_EQ(root().child("dup").GetString("which"), "first");

    const std::int64_t a = root().firstChildNamed("dUp");
    ASSERT_EQ(a, 0);
    // nextChildNamed goes on from a child's position to the next child with the same name, and
    // gives -1 when there is none.
    EXPECT_EQ(root().nextChildNamed(static_cast<std::size_t>(a)), 1);
    EXPECT_EQ(root().nextChildNamed(1), -1);
}

// index counts positions over all elements, scalars included: position 2 is the second container,
// childAt(1). A scalar position, a position past the end, or a negative one gives nullptr, and the
// "earlier" error is left alone.
TEST_F(NodeModel, IndexFindsContainerElementsOnlyAndRecordsNothing) {
    ASSERT_TRUE(root().AddArray("arr"));
    plistDict& arr = root().child("arr");
    arr.AppendDict();
    arr.AppendString("scalar");
    arr.AppendArray();
    ASSERT_EQ(arr.count(), 3);

    doc->error = true;
    doc->errorMessage = "earlier";
    EXPECT_EQ(arr.index(0), &arr.childAt(0));
    EXPECT_EQ(arr.index(1), nullptr);  // element 1 is a scalar
    EXPECT_EQ(arr.index(2), &arr.childAt(1));
    EXPECT_TRUE(arr.index(2)->isArray);
    EXPECT_EQ(arr.index(3), nullptr);
    EXPECT_EQ(arr.index(-1), nullptr);
    expectError("earlier");
}

TEST_F(NodeModel, ExistsCountAndGetTypeSeeScalarsAndContainers) {
    EXPECT_FALSE(root().Exists("a"));
    EXPECT_EQ(root().GetType("a"), "");
    root().SetString("a", "x");
    root().AddChild("b");
    root().AddArray("c");
    // Setting a boolean over a string key records a mismatch, and nothing is added or changed.
    root().SetBoolean("A", true);  // same key as "a", a mismatch, nothing added
    EXPECT_EQ(root().count(), 3);
    EXPECT_TRUE(root().Exists("A"));
    EXPECT_TRUE(root().Exists("B"));
    EXPECT_EQ(root().GetType("C"), "array");
    EXPECT_EQ(root().GetType("missing"), "");
}

// Setting a key that already exists in another case replaces the value but keeps the first
// spelling and its place in the walk.
TEST_F(NodeModel, KeysIgnoreCaseAndKeepTheirFirstSpellingAndPlace) {
    root().SetString("Font", "a");
    root().SetInteger("size", 1);
    root().SetString("FONT", "b");
    EXPECT_EQ(root().count(), 2);
    EXPECT_EQ(root().values.value("font"), "b");
    EXPECT_EQ(walkKeys(root()), (std::vector<std::string>{"Font", "size"}));

    // The same with enough keys that lookups go through the index.
    plistDict& big = root().child("big");
    std::vector<std::string> expected;
    for (int i = 0; i < 100; ++i) {
        expected.push_back("Key" + std::to_string(i));
        big.SetInteger(expected.back(), i);
    }
    // The second spelling of each key overwrites its value, so key42 now reads -42.
    for (int i = 0; i < 100; ++i) big.SetInteger("KEY" + std::to_string(i), -i);
    EXPECT_EQ(big.count(), 100);
    EXPECT_EQ(walkKeys(big), expected);
    EXPECT_EQ(big.GetInteger("key42"), -42);
    EXPECT_FALSE(big.Exists("Key100"));
}

// "String" is stored directly, bypassing the setters, to show that the type comparison ignores
// case.
TEST_F(NodeModel, CheckTypeComparesIgnoringCase) {
    root().types.set("s", "String");
    root().values.set("s", "v");
    root().SetInteger("n", 1);

    struct Row {
        const char* key;
        const char* asked;
        int expected;
        const char* message;  // empty: no error
    };
    // CheckType gives 2 for an absent key, 1 for a match and 0 for a mismatch. Only a mismatch
    // records an error, naming the key as asked and the type as stored; in the other cases the
    // earlier error is cleared.
    const Row rows[] = {
        {"absent", "string", 2, ""},
        {"s", "string", 1, ""},
        {"S", "STRING", 1, ""},
        {"n", "string", 0, "Type Mismatch: n is a integer"},
        {"s", "integer", 0, "Type Mismatch: s is a String"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.key) + " as " + r.asked);
        doc->error = true;
        doc->errorMessage = "earlier";
        EXPECT_EQ(Access::CheckType(root(), r.key, r.asked), r.expected);
        EXPECT_EQ(doc->error, *r.message != '\0');
        EXPECT_EQ(doc->errorMessage, r.message);
    }
    // Checking an absent key does not create it.
    EXPECT_FALSE(root().Exists("absent"));
}

// TypeOK refuses a key whose type is dict or array in any case, as "DICT" shows. For a scalar or
// an absent key it returns true and leaves the earlier error untouched.
TEST_F(NodeModel, TypeOKRefusesContainersOnly) {
    root().AddChild("d");
    root().AddArray("a");
    root().types.set("Up", "DICT");
    root().SetString("s", "x");

    struct Row {
        const char* key;
        bool ok;
        const char* message;  // what is recorded; "earlier" when nothing is
    };
    const Row rows[] = {
        {"d", false, "Illegal Type: d is a dict"},
        {"A", false, "Illegal Type: A is a array"},
        {"up", false, "Illegal Type: up is a DICT"},
        {"s", true, "earlier"},
        {"absent", true, "earlier"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.key);
        doc->error = true;
        doc->errorMessage = "earlier";
        EXPECT_EQ(Access::TypeOK(root(), r.key), r.ok);
        EXPECT_TRUE(doc->error);
        EXPECT_EQ(doc->errorMessage, r.message);
    }
}

// The message names the node that is not an array; a successful check clears the earlier error.
TEST_F(NodeModel, CheckArrayNamesTheDictionary) {
    plistDict& prefs = root().child("Prefs");
    doc->error = true;
    EXPECT_FALSE(prefs.CheckArray());
    expectError("Prefs is not an array");

    ASSERT_TRUE(root().AddArray("List"));
    doc->error = true;
    doc->errorMessage = "earlier";
    EXPECT_TRUE(root().child("List").CheckArray());
    expectNoError();
}

// Zero-pads numbers below 10 to two digits; larger numbers, 2013 included, are given as they are.
TEST(NodeModelStandalone, MakeTwoPadsSingleDigits) {
    struct Row {
        int n;
        const char* text;
    };
    for (const Row& r : {Row{0, "00"}, Row{7, "07"}, Row{9, "09"}, Row{10, "10"}, Row{59, "59"}, Row{2013, "2013"}}) {
        EXPECT_EQ(Access::MakeTwo(r.n), r.text) << r.n;
    }
}

// Scalars and containers come out in one sequence, in the order their keys were added.
TEST_F(NodeModel, KeyWalkFollowsInsertionOrder) {
    root().SetString("z", "1");
    root().AddChild("m");
    root().SetInteger("a", 2);
    root().AddArray("k");
    EXPECT_EQ(walkKeys(root()), (std::vector<std::string>{"z", "m", "a", "k"}));

    // MoveNext past the last key wraps to 0 and ends the walk.
    root().MoveFirst();
    root().MoveLast();
    // MoveLast puts the cursor at count minus 1, which is 3 for the four keys here.
    EXPECT_EQ(root().currentIndex, 3);
    EXPECT_FALSE(root().eof);
    EXPECT_EQ(root().CurrentKey(), "k");
    root().MoveNext();
    EXPECT_TRUE(root().eof);
    EXPECT_EQ(root().currentIndex, 0);

    // MoveLast leaves eof alone.
    root().MoveLast();
    EXPECT_TRUE(root().eof);

    // A position that is no key ends the walk.
    for (int bad : {-1, 4, 100}) {
        root().MoveFirst();
        root().currentIndex = bad;
        EXPECT_EQ(root().CurrentKey(), "") << bad;
        EXPECT_TRUE(root().eof);
        EXPECT_EQ(root().currentIndex, 0);
    }
}

// MoveFirst clears eof even with no keys; it is CurrentKey that then sets it.
TEST_F(NodeModel, KeyWalkOnAnEmptyNodeEndsAtOnce) {
    root().MoveFirst();
    EXPECT_FALSE(root().eof);
    EXPECT_EQ(root().CurrentKey(), "");
    EXPECT_TRUE(root().eof);
    EXPECT_EQ(walkKeys(root()), std::vector<std::string>{});

    root().MoveLast();
    // With no keys, MoveLast gives 0 minus 1, which is -1.
    EXPECT_EQ(root().currentIndex, -1);
    EXPECT_EQ(root().CurrentKey(), "");
    EXPECT_EQ(root().currentIndex, 0);
}

TEST_F(NodeModel, ScalarWithoutValueTextIsNotEmptyText) {
    // The reader can leave a scalar without its value text.
    root().types.set("bare", "string");
    root().types.set("empty", "string");
    root().values.set("empty", "");
    ASSERT_FALSE(root().values.hasKey("bare"));
    ASSERT_TRUE(root().values.hasKey("empty"));

    // A scalar with no value text reads as "" but records that the key does not exist.
    EXPECT_EQ(root().GetValue("bare"), "");
    expectError("Key bare does not exist");
    EXPECT_EQ(root().GetValue("empty"), "");
    // A successful read clears the previous call's error.
    expectNoError();

    // The other reads work on empty text.
    root().types.set("flag", "boolean");
    EXPECT_FALSE(root().GetBoolean("flag"));
    root().types.set("num", "integer");
    // The key exists, so the default 7 is not used; empty text reads as 0.
    EXPECT_EQ(root().GetInteger("num", 7), 0);
    // The four type entries are bare, empty, flag and num.
    EXPECT_EQ(root().count(), 4);
}

TEST_F(NodeModel, SearchedHasThreeStatesPerKey) {
    root().types.set("fromFile", "string");
    root().values.set("fromFile", "x");
    EXPECT_FALSE(root().searched.hasKey("fromFile"));  // no entry at all

    root().SetString("set", "x");
    EXPECT_TRUE(root().searched.hasKey("set"));
    EXPECT_FALSE(root().searched.value("set"));

    root().searched.set("set", true);
    EXPECT_TRUE(root().searched.value("SET"));
    root().SetString("set", "y");  // every setter clears the flag
    EXPECT_TRUE(root().searched.hasKey("set"));
    EXPECT_FALSE(root().searched.value("set"));

    // A flag can exist for a key that has no entry.
    root().searched.set("ghost", true);
    EXPECT_FALSE(root().Exists("ghost"));
    EXPECT_TRUE(root().searched.hasKey("ghost"));
    // Only fromFile and set count; a flag alone does not make an entry.
    EXPECT_EQ(root().count(), 2);
}

TEST_F(NodeModel, FailuresDeepInTheTreeReachTheDocument) {
    plistDict& deep = root().child("a").child("b").child("c");
    EXPECT_EQ(deep.document(), doc.get());
    deep.SetString("k", "v");
    deep.SetBoolean("k", true);
    expectError("Type Mismatch: k is a string");
}

// With debug on, each failure is shown in the document's message boxes with a caution icon, while
// the error state still follows the last operation.
TEST(NodeModelDebug, DebugFlagShowsEachRecordedFailureInTheDocumentsMessageBoxes) {
    RecordingMessageBoxes boxes;
    auto doc = emptyDocument(boxes);
    EXPECT_EQ(&doc->messageBoxes(), &boxes);
    plistDict& root = *doc->root;
    root.SetString("s", "x");

    root.SetInteger("s", 1);  // debug off: recorded, not shown
    EXPECT_TRUE(doc->error);
    EXPECT_TRUE(boxes.shown.empty());

    doc->debug = true;
    root.SetInteger("s", 1);
    // A setter of the matching type succeeds and clears the error state, so nothing is shown for
    // it.
    root.SetString("s", "y");  // clears: nothing shown
    EXPECT_EQ(root.GetString("s"), "y");
    // The root is a dictionary, so appending fails with "root is not an array", naming the node.
    root.AppendString("z");  // dictionary: shown
    root.child("sub").SetBoolean("b", true);
    // Reading a boolean as an integer records no failure; because this last operation succeeded,
    // the error state ends up cleared.
    root.child("sub").GetInteger("b");  // a boolean reads as 0 without a failure

    ASSERT_EQ(boxes.shown.size(), 2u);
    EXPECT_EQ(boxes.shown[0].message, "Type Mismatch: s is a string");
    EXPECT_EQ(boxes.shown[0].icon, platform::AlertIcon::Caution);
    EXPECT_EQ(boxes.shown[1].message, "root is not an array");
    EXPECT_FALSE(doc->error);

    // With debug off again the failure is still recorded, and nothing more is shown.
    doc->debug = false;
    root.SetInteger("s", 1);
    EXPECT_TRUE(doc->error);
    EXPECT_EQ(doc->errorMessage, "Type Mismatch: s is a string");
    EXPECT_EQ(boxes.shown.size(), 2u);
}

// Runs the same sequence of operations on a document's root and on a detached node named "root",
// then compares the outputs line by line.
TEST(NodeModelStandalone, NodeWithoutDocumentBehavesTheSameAndRecordsNothing) {
    // The same operations on a node of a document and on a node without one give the same
    // results; the detached node just has nowhere to record.
    auto doc = emptyDocument();
    plistDict loose;
    loose.name = "root";

    auto run = [](plistDict& n) {
        std::vector<std::string> out;
        n.SetString("s", "text");
        n.SetInteger("s", 5);
        out.push_back(n.GetString("s"));
        out.push_back(std::to_string(n.GetInteger("s")));
        out.push_back(std::to_string(n.GetBoolean("s")));
        n.AddChild("d");
        n.AddChild("d");
        // Refused because the key d is already a dictionary, so this pushes "0".
        out.push_back(std::to_string(n.AddArray("d")));
        out.push_back(n.GetString("d"));
        out.push_back(std::to_string(n.GetInteger("d")));
        out.push_back(std::to_string(n.GetDate("d").has_value()));
        out.push_back(std::to_string(n.CheckArray()));
        n.AppendInteger(1);
        // child on the scalar key s returns a stray node, as in the earlier test.
        plistDict& stray = n.child("s");
        stray.SetString("x", "y");
        out.push_back(stray.GetString("x"));
        out.push_back(std::to_string(n.count()));
        out.push_back(std::to_string(n.childCount()));
        out.push_back(n.child("d").child("e").name);
        return out;
    };
    const auto withDoc = run(*doc->root);
    const auto without = run(loose);
    EXPECT_EQ(without, withDoc);
    EXPECT_EQ(loose.document(), nullptr);
    EXPECT_EQ(loose.child("d").document(), nullptr);
    // Even two levels below a detached node, rootClass finds no document.
    EXPECT_EQ(Access::rootClass(loose.child("d").child("e")), nullptr);
}

// Builds a chain of 100000 nested dictionaries, then destroys it from the top.
TEST(NodeModelStandalone, DeepTreeIsDestroyedWithoutRecursion) {
    // Nested far deeper than the reader takes from a file; recursion would overflow the stack.
    auto top = std::make_unique<plistDict>();
    plistDict* n = top.get();
    for (int i = 0; i < 100000; ++i) n = &n->child("n");
    n->SetString("leaf", "x");
    // The leaf's parent and its grandparent are both dictionaries named "n".
    EXPECT_EQ(n->parent->parent->name, "n");
    top.reset();
    SUCCEED();
}
