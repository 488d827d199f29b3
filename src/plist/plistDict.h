// A node of a property-list tree: a dictionary or an array. Every scalar value is held as text
// inside the node that contains it; dictionary and array entries are child nodes of their own.
//
// Keys keep insertion order, so a file's entry order survives a read and a write and array
// elements are enumerated in index order. Key lookups in `values`, `types` and `searched` ignore
// letter case (ASCII only), as child names and type names do, so `types` and the child list
// never disagree about a key; a replaced entry keeps its first spelling and its place. How the
// entries are stored is the entry table's business (EntryTable.h).
#pragma once

#include "EntryTable.h"
#include "plistDate.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class plist;
class LineReader;
class LineWriter;
class plistDictTestAccess;

namespace plistdetail {
class TreeAccess;
}  // namespace plistdetail

namespace platform {
class Clipboard;
}  // namespace platform

namespace plistcontrols {
class Window;
class ListBox;
class PopupMenu;
class TextControl;
class StateControl;
struct Color;
}  // namespace plistcontrols

class plistDict {
public:
    // ---- The three maps of a node, as views over its entries. ----
    // `types` holds the key set; `values` the value text of scalar entries; `searched` the
    // per-key search flag with three states (no entry, false, true). A key may have a value or a
    // flag without a type (the reader and Remove can leave one); such keys are kept aside.
    class TypesMap {
    public:
        bool hasKey(std::string_view key) const;
        // The type name as spelled, or nothing when the key is absent.
        std::optional<std::string_view> lookup(std::string_view key) const;
        std::string value(std::string_view key) const;  // empty when absent
        // Adds the key at the end, or replaces the type of an existing key in place.
        void set(std::string_view key, std::string_view type);
        void remove(std::string_view key);
        int count() const;
        // The key at position i of the enumeration order (0-based).
        std::string_view key(int i) const;

    private:
        friend class plistDict;
        explicit TypesMap(plistDict& n) : node_(n) {}
        plistDict& node_;
    };

    class ValuesMap {
    public:
        bool hasKey(std::string_view key) const;
        std::optional<std::string_view> lookup(std::string_view key) const;
        std::string value(std::string_view key) const;  // empty when absent
        void set(std::string_view key, std::string_view text);
        void remove(std::string_view key);

    private:
        friend class plistDict;
        explicit ValuesMap(plistDict& n) : node_(n) {}
        plistDict& node_;
    };

    class SearchedMap {
    public:
        bool hasKey(std::string_view key) const;
        bool value(std::string_view key) const;  // false when absent
        void set(std::string_view key, bool flag);
        void remove(std::string_view key);

    private:
        friend class plistDict;
        explicit SearchedMap(plistDict& n) : node_(n) {}
        plistDict& node_;
    };

    // ---- Public fields ----
    ValuesMap values{*this};
    TypesMap types{*this};
    SearchedMap searched{*this};
    std::string name;
    std::int32_t indexOf = -1;
    bool isArray = false;
    plistDict* parent = nullptr;
    std::int32_t currentIndex = 0;
    bool eof = false;

    // ---- Construction and structure ----
    plistDict();
    ~plistDict();
    plistDict(const plistDict&) = delete;
    plistDict& operator=(const plistDict&) = delete;

    // The child dictionary or array called name, created as a dictionary when absent. Never
    // fails: when a scalar entry holds the name, a detached empty node that this node owns is
    // handed back (nothing is added to the tree, and the refusal is recorded).
    plistDict& child(std::string_view name);
    // The first child named by the decimal text of n, or nullptr. Records nothing.
    plistDict* index(std::int32_t n);
    void AddChild(std::string_view name);
    bool AddArray(std::string_view name);
    bool Exists(std::string_view key) const;
    std::int32_t count() const;
    std::string GetType(std::string_view key) const;
    // ---- Kinds and typed values for callers; nothing is created or recorded ----
    using ValueKind = plistdetail::ValueKind;
    // The kind of the entry under key (ignoring letter case, as `types`); nothing when absent.
    std::optional<ValueKind> kindOf(std::string_view key) const;
    // The value under key when its entry is of that kind and its text reads as one: a boolean
    // "true" or "false" in any letter case, an integer of the format's range that fits 64 bits.
    std::optional<bool> booleanValue(std::string_view key) const;
    std::optional<std::int64_t> integerValue(std::string_view key) const;
    bool CheckArray();
    void SetError(bool isError, std::string_view message);

    // Key walk, over the keys of `types` in their enumeration order.
    void MoveFirst();
    void MoveNext();
    void MoveLast();
    std::string CurrentKey();

    // ---- Typed reads; a missing key is first created holding the default ----
    std::string GetValue(std::string_view key, std::string_view defaultValue);
    std::string GetString(std::string_view key, std::string_view defaultValue);
    std::string GetData(std::string_view key, std::string_view defaultValue);
    std::int32_t GetInteger(std::string_view key, std::int32_t defaultValue);
    double GetDouble(std::string_view key, double defaultValue);
    double GetReal(std::string_view key, double defaultValue);
    bool GetBoolean(std::string_view key, bool defaultValue);
    std::optional<plistDate> GetDate(std::string_view key, const plistDate& defaultValue);

    std::string GetValue(std::string_view key);
    std::string GetString(std::string_view key);
    std::string GetData(std::string_view key);
    std::int32_t GetInteger(std::string_view key);
    double GetDouble(std::string_view key);
    double GetReal(std::string_view key);
    bool GetBoolean(std::string_view key);  // default true
    std::optional<plistDate> GetDate(std::string_view key);

    // ---- Typed writes ----
    void SetString(std::string_view key, std::string_view value);
    void SetInteger(std::string_view key, double value);
    void SetDouble(std::string_view key, double value);
    void SetReal(std::string_view key, double value);
    void SetBoolean(std::string_view key, bool value);
    void SetDate(std::string_view key, const plistDate& value);
    void SetData(std::string_view key, std::string_view value);

    // ---- Appends to an array node ----
    void AppendInteger(std::int32_t value);
    void AppendDouble(double value);
    void AppendBoolean(bool value);
    void AppendString(std::string_view value);
    void AppendData(std::string_view value);
    void AppendDate(const plistDate& value);
    void AppendDict();
    void AppendArray();

    // ---- Reader and writer ----
    // Fills this node from the stream (which may be null when readContent is false).
    void Load(LineReader* stream, std::string_view name, bool isArray, plistDict* parent, plist* rootClass,
              bool readContent);
    // Writes this node's entries, each line indented by depth tabs.
    void Write(LineWriter& stream, int depth) const;

    // ---- Tree edits ----
    // By index: array nodes only; the later elements move down one index. A text that is a
    // whole decimal number ("2", "-1"; no sign "+", no spaces, no fraction) is an index too.
    // A removed child node is destroyed at once: references to it, or into it, end there.
    void Remove(std::int32_t index);
    void Remove(std::string_view key);
    // Copies the entry to destination (appended when it is an array, else set under newName, or
    // under key when newName is empty), then removes it here when removeSource is true. The
    // source stays whenever anything of it could not be copied.
    void Move(std::string_view key, plistDict* destination, bool removeSource, std::string_view newName);
    void Move(std::string_view key, plistDict* destination);
    void Copy(std::string_view key, plistDict* destination);
    void Rename(std::string_view oldKey, std::string_view newKey);
    // ":root:a:b" for the node b under a under the root.
    std::string AbsolutePath();

    // ---- Control-state persistence ----
    // A window under the caller's key: "windowName", and "WindowPos" holding left, top, width,
    // height. A key held by a scalar records the type mismatch and stores or restores nothing.
    void SetWindow(std::string_view key, const plistcontrols::Window& window);
    void GetWindow(std::string_view key, plistcontrols::Window& window);
    void AppendWindow(const plistcontrols::Window& window);
    // List boxes and popup menus under "name.index": "default" and the rows in "elements".
    // Get adds the stored rows after any the control holds, cells and selection on those rows.
    void SetListbox(const plistcontrols::ListBox& listBox);
    void GetListbox(plistcontrols::ListBox& listBox, bool selectDefault);
    void AppendListbox(const plistcontrols::ListBox& listBox);
    void SetPopup(const plistcontrols::PopupMenu& popup);
    void GetPopup(plistcontrols::PopupMenu& popup, bool selectDefault);
    void AppendPopup(const plistcontrols::PopupMenu& popup);
    // The texts from first to last (clamped to the list; a first past its end starts at 0, one
    // below 0 too) as an array under key.
    void SetList(std::string_view key, const std::vector<std::string>& list, std::int32_t first, std::int32_t last);
    // A new list in place of list: the stored texts, after one empty text when start is not 0.
    void GetList(std::string_view key, std::vector<std::string>& list, std::int32_t start);
    void AppendList(const std::vector<std::string>& list, std::int32_t first, std::int32_t last);
    void SetEditField(const plistcontrols::TextControl& field);
    void GetEditField(plistcontrols::TextControl& field);
    void SetStaticText(const plistcontrols::TextControl& label);
    void GetStaticText(plistcontrols::TextControl& label);
    void SetCheckbox(const plistcontrols::StateControl& checkbox);
    void GetCheckbox(plistcontrols::StateControl& checkbox);
    void SetRadio(const plistcontrols::StateControl& radio);
    void GetRadio(plistcontrols::StateControl& radio);
    // RRGGBB, upper-case digits; either case reads.
    void SetColor(std::string_view key, const plistcontrols::Color& color);
    plistcontrols::Color GetColor(std::string_view key, const plistcontrols::Color& defaultColor);
    plistcontrols::Color GetColor(std::string_view key);  // black by default
    void AppendColor(const plistcontrols::Color& color);

    // ---- Debug dump: the writer's lines, a search mark after each key, CR after each line ----
    // Appends this node's entries to the clipboard's text.
    void Dump(platform::Clipboard& clipboard, int depth) const;
    // The same lines into a stream (the document's dump frames them).
    void WriteDump(LineWriter& stream, int depth) const;

    static std::string StripAll(std::string_view text);
    static std::string CodeToBrackets(std::string_view text);
    static std::string BracketsToCode(std::string_view text);

    // ---- Text <-> number, locale-independent; text without a number gives 0 ----
    static double textToNumber(std::string_view text);
    static std::int32_t numberToInt32(double value);
    static std::string numberToText(double value);     // shortest form that reads back
    static std::string wholeNumberText(double value);  // SetInteger's text: rounded, plain digits
    static std::string dateText(const plistDate& date);

    // Read access to the child lists (positions 0-based, parallel).
    std::size_t childCount() const { return children.size(); }
    plistDict& childAt(std::size_t i) const { return *children[i]; }
    const std::string& childNameAt(std::size_t i) const { return childrenNames[i]; }
    plist* document() const { return rootClass; }
    // Positions of the children named like `name` (ignoring case), in list order: the first,
    // then each next one; -1 when there is none. Indexed for nodes with many children.
    std::int64_t firstChildNamed(std::string_view name) const;
    std::int64_t nextChildNamed(std::size_t pos) const;

protected:
    bool TypeOK(std::string_view key);
    int CheckType(std::string_view key, std::string_view typeName);
    static std::string MakeTwo(std::int32_t n);

    // Child nodes live in the tree's arena: deleting one runs its destructor, and the arena
    // frees the room with the tree. The top node of a tree is never one of them.
    struct NodeDeleter {
        void operator()(plistDict* n) const noexcept { n->~plistDict(); }
    };
    using NodePtr = std::unique_ptr<plistDict, NodeDeleter>;
    std::vector<NodePtr> children;
    // The key of each child, parallel to `children`: each child's own `name`, so the two lists
    // can never disagree.
    class ChildNames {
    public:
        std::size_t size() const { return node_.children.size(); }
        const std::string& operator[](std::size_t i) const { return node_.children[i]->name; }
        const std::string& back() const { return node_.children.back()->name; }

    private:
        friend class plistDict;
        explicit ChildNames(const plistDict& n) : node_(n) {}
        const plistDict& node_;
    };
    ChildNames childrenNames{*this};
    plist* rootClass = nullptr;

private:
    friend class plistDictTestAccess;
    friend class plist;
    // Fills and walks trees for the binary form and the strict XML reader (TreeAccess.cpp).
    friend class plistdetail::TreeAccess;
    using Entry = plistdetail::Entry;

    explicit plistDict(plistdetail::TreeArena& arena);  // a child, in its tree's arena

    void BuildPath(const plistDict& node, const plistDict* ancestor, std::string& pathText);
    // The writer's frames, with the dump's search marks when asked.
    void writeEntries(LineWriter& stream, int depth, bool searchMarks) const;
    bool writtenUnder(const plistDict& child, std::string_view key) const;
    // Control-state persistence (plistControls.cpp).
    plistDict* controlNode(std::string_view key);
    // Tree edits (plistEdit.cpp).
    class Mover;
    void removeAt(std::int32_t index);
    void removeKey(std::string_view key);
    void releaseChild(std::size_t pos);                    // takes child pos out of the list and destroys it
    plistDict* containerChild(std::string_view key);       // attached child of a container entry
    bool addContainer(std::string_view name, bool array);  // AddChild, AddArray
    NodePtr newChildNode(std::string_view name, bool array);
    plistDict& attachChild(std::string_view name, bool array);
    std::string nextElementKey();
    void appendScalar(std::string_view type, std::string_view value);
    void appendContainer(bool array);

    // The lenient XML reader behind Load (plistLenientXmlReader.cpp) is a nested class of the
    // node: a handler per element kind, on a stack of parse states. It fills each node through
    // entries_ as EntryTable.h says (filling in bulk) and adds each container's child with
    // attachChild, which makes it in the tree's arena, names it and links it to its parent and
    // document.
    class LenientXmlReader;
    // Which line shapes the reader takes without cutting fields: the two everyday ones, or none
    // (the field rules alone, which the shortcut must agree with).
    enum class LineShapes : std::uint8_t { Shortcut, FieldRulesOnly };
    void beginLoad(std::string_view name, bool isArray, plistDict* parent, plist* document);
    // Reads this node's content after beginLoad. False when the file nests deeper than the
    // reader takes: the node is then left empty.
    bool readContent(LineReader& stream, LineShapes shapes);

    plistdetail::EntryTable entries_;
    plistdetail::ChildIndex childIndex_;
    // What few nodes need: the arena of a tree's top node, and nodes child() handed out when
    // it was refused.
    struct Extras {
        std::unique_ptr<plistdetail::TreeArena> ownArena;
        std::vector<NodePtr> detached;
    };
    std::unique_ptr<Extras> extras_;
};
