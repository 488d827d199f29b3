// Control-state persistence: windows, list boxes, popup menus, text fields, labels, checkboxes,
// radio buttons, colours and lists of texts, stored in a node through the typed setters and
// appends and restored from it. The controls are the library's small interfaces (Controls.h), so
// no Qt here.
//
// A window or control whose key a scalar holds (or a window's key an array) records
// "Type Mismatch: <key> is a <type>" and stores or restores nothing, so the state never goes into
// a node outside the tree while the error state reads as success. A list box, popup menu or list
// is rebuilt by removing its key as a key, so one under a key that reads as a number ("3") is
// replaced too. The rows GetListbox and GetPopup add go after any the control holds, and their
// cells and the selection are set on those added rows. SetColor writes upper-case hexadecimal
// digits.
#include "plistDict.h"

#include "platform/Decimal.h"

#include "CaseFold.h"
#include "Controls.h"

#include <charconv>
#include <string>
#include <vector>

namespace {

std::string controlKey(const plistcontrols::GroupedControl& c) { return c.name() + "." + platform::decimal(c.index()); }

// The window's four numbers, in the order they are stored and restored.
struct FrameField {
    std::string_view key;
    int (plistcontrols::Window::*get)() const;
    void (plistcontrols::Window::*set)(int);
};
const FrameField kFrame[] = {
    {"left", &plistcontrols::Window::left, &plistcontrols::Window::setLeft},
    {"top", &plistcontrols::Window::top, &plistcontrols::Window::setTop},
    {"width", &plistcontrols::Window::width, &plistcontrols::Window::setWidth},
    {"height", &plistcontrols::Window::height, &plistcontrols::Window::setHeight},
};

void storeWindow(plistDict& node, plistDict& pos, const plistcontrols::Window& w) {
    node.SetString("windowName", w.title());
    for (const FrameField& f : kFrame) pos.SetInteger(f.key, (w.*f.get)());
}

// A popup menu is a list box of one column: one set of steps stores and restores both.
class PopupRows : public plistcontrols::ListBox {
public:
    explicit PopupRows(const plistcontrols::PopupMenu& p) : menu_(p) {}
    explicit PopupRows(plistcontrols::PopupMenu& p) : menu_(p), writable_(&p) {}
    std::string name() const override { return menu_.name(); }
    int index() const override { return menu_.index(); }
    int columnCount() const override { return 1; }
    int rowCount() const override { return menu_.itemCount(); }
    std::string cell(int row, int) const override { return menu_.itemText(row); }
    std::string text() const override { return menu_.text(); }
    void addRow(const std::string& text) override {
        if (writable_) writable_->addItem(text);
    }
    void setCell(int, int, const std::string&) override {}  // one column: addRow sets it
    void selectRow(int row) override {
        if (writable_) writable_->selectItem(row);
    }

private:
    const plistcontrols::PopupMenu& menu_;
    plistcontrols::PopupMenu* writable_ = nullptr;  // null when made to be stored only
};

constexpr char kHexDigits[] = "0123456789ABCDEF";

std::string colorText(const plistcontrols::Color& c) {
    std::string s;
    for (const std::uint8_t v : {c.red, c.green, c.blue}) {
        s += kHexDigits[v >> 4];
        s += kHexDigits[v & 15];
    }
    return s;
}

// The leading hexadecimal digits of two characters, as a number; none gives 0.
std::uint8_t hexPair(std::string_view two) {
    unsigned value = 0;
    std::from_chars(two.data(), two.data() + two.size(), value, 16);
    return static_cast<std::uint8_t>(value);
}

// Texts first..last of list: last clamped to the list, a first past its end or below 0 is 0.
void appendTexts(plistDict& array, const std::vector<std::string>& list, std::int32_t first, std::int32_t last) {
    const auto u = static_cast<std::int64_t>(list.size()) - 1;
    const std::int64_t end = last > u ? u : last;
    const std::int64_t start = (first > u || first < 0) ? 0 : first;
    for (std::int64_t i = start; i <= end; ++i) array.AppendString(list[static_cast<std::size_t>(i)]);
}

}  // namespace

// The dictionary under key, or null when another type holds the key (the mismatch recorded).
plistDict* plistDict::controlNode(std::string_view key) {
    if (CheckType(key, "dict") == 0) return nullptr;
    return &child(key);
}

// ---- Windows ----

void plistDict::SetWindow(std::string_view key, const plistcontrols::Window& window) {
    if (!Exists(key)) AddChild(key);
    plistDict* node = controlNode(key);
    if (!node) return;
    searched.set(key, false);
    if (!node->Exists("WindowPos")) node->AddChild("WindowPos");
    plistDict* frame = node->controlNode("WindowPos");
    if (!frame) return;
    storeWindow(*node, *frame, window);
}

void plistDict::GetWindow(std::string_view key, plistcontrols::Window& window) {
    if (!Exists(key)) SetWindow(key, window);
    plistDict* node = controlNode(key);
    if (!node) return;
    window.setTitle(node->GetString("windowName"));
    plistDict* frame = node->controlNode("WindowPos");
    if (!frame) return;
    for (const FrameField& f : kFrame) (window.*f.set)(frame->GetInteger(f.key));
}

void plistDict::AppendWindow(const plistcontrols::Window& window) {
    if (!CheckArray()) return;
    AppendDict();
    plistDict& node = *children.back();
    node.AddChild("WindowPos");
    storeWindow(node, node.child("WindowPos"), window);
}

// ---- List boxes and popup menus ----

void plistDict::SetListbox(const plistcontrols::ListBox& listBox) {
    const std::string key = controlKey(listBox);
    if (Exists(key)) removeKey(key);  // always rebuilt from scratch
    AddChild(key);
    searched.set(key, false);
    plistDict& node = child(key);
    node.SetString("default", listBox.text());
    if (!node.AddArray("elements")) return;
    plistDict& elements = node.child("elements");
    const int columns = listBox.columnCount();
    for (int row = 0; row < listBox.rowCount(); ++row) {
        if (columns < 2) {
            elements.AppendString(listBox.cell(row, 0));
            continue;
        }
        elements.AppendArray();
        plistDict& cells = *elements.children.back();
        for (int column = 0; column < columns; ++column) cells.AppendString(listBox.cell(row, column));
    }
}

void plistDict::GetListbox(plistcontrols::ListBox& listBox, bool selectDefault) {
    const std::string key = controlKey(listBox);
    if (!Exists(key)) SetListbox(listBox);
    plistDict* node = controlNode(key);
    if (!node) return;
    const std::string stored = node->GetString("default");
    plistDict& elements = node->child("elements");
    const int columns = listBox.columnCount();
    const std::int32_t n = elements.count();
    for (std::int32_t i = 0; i < n; ++i) {
        const int row = listBox.rowCount();
        if (columns < 2) {
            listBox.addRow(elements.GetString(platform::decimal(i)));
        } else {
            listBox.addRow({});
            // A row stored as a single text stays empty.
            if (plistDict* cells = elements.index(i)) {
                const std::int32_t filled = cells->count();
                for (std::int32_t j = 0; j < filled && j < columns; ++j)
                    listBox.setCell(row, j, cells->GetString(platform::decimal(j)));
            }
        }
        if (selectDefault && casefold::equalsFold(listBox.cell(row, 0), stored)) listBox.selectRow(row);
    }
}

void plistDict::AppendListbox(const plistcontrols::ListBox& listBox) {
    if (CheckArray()) SetListbox(listBox);
}

void plistDict::SetPopup(const plistcontrols::PopupMenu& popup) { SetListbox(PopupRows(popup)); }

void plistDict::GetPopup(plistcontrols::PopupMenu& popup, bool selectDefault) {
    PopupRows rows(popup);
    GetListbox(rows, selectDefault);
}

void plistDict::AppendPopup(const plistcontrols::PopupMenu& popup) {
    if (CheckArray()) SetPopup(popup);
}

// ---- Lists of texts ----

void plistDict::SetList(std::string_view key, const std::vector<std::string>& list, std::int32_t first,
                        std::int32_t last) {
    if (Exists(key)) removeKey(key);
    if (!AddArray(key)) return;
    searched.set(key, false);
    appendTexts(child(key), list, first, last);
}

void plistDict::GetList(std::string_view key, std::vector<std::string>& list, std::int32_t start) {
    std::vector<std::string> texts;
    if (start != 0) texts.emplace_back();
    plistDict& array = child(key);
    const std::int32_t n = array.count();
    for (std::int32_t i = 0; i < n; ++i) texts.push_back(array.GetString(platform::decimal(i)));
    list = std::move(texts);
}

void plistDict::AppendList(const std::vector<std::string>& list, std::int32_t first, std::int32_t last) {
    if (!CheckArray()) return;
    AppendArray();
    appendTexts(*children.back(), list, first, last);
}

// ---- Simple controls: the control's own state is the default, so a missing entry keeps it ----

void plistDict::SetEditField(const plistcontrols::TextControl& field) { SetString(field.name(), field.text()); }
void plistDict::GetEditField(plistcontrols::TextControl& field) {
    field.setText(GetString(field.name(), field.text()));
}
void plistDict::SetStaticText(const plistcontrols::TextControl& label) { SetString(label.name(), label.text()); }
void plistDict::GetStaticText(plistcontrols::TextControl& label) {
    label.setText(GetString(label.name(), label.text()));
}
void plistDict::SetCheckbox(const plistcontrols::StateControl& box) { SetBoolean(box.name(), box.checked()); }
void plistDict::GetCheckbox(plistcontrols::StateControl& box) { box.setChecked(GetBoolean(box.name(), box.checked())); }
void plistDict::SetRadio(const plistcontrols::StateControl& radio) { SetBoolean(radio.name(), radio.checked()); }
void plistDict::GetRadio(plistcontrols::StateControl& radio) {
    radio.setChecked(GetBoolean(radio.name(), radio.checked()));
}

// ---- Colours ----

void plistDict::SetColor(std::string_view key, const plistcontrols::Color& color) { SetString(key, colorText(color)); }

plistcontrols::Color plistDict::GetColor(std::string_view key, const plistcontrols::Color& defaultColor) {
    if (!Exists(key)) SetColor(key, defaultColor);
    const std::string type = GetType(key);
    if (!casefold::equalsFold(type, "string")) {
        SetError(true, "Type Mismatch: " + std::string(key) + " is a " + type);
        return {};
    }
    const std::string v = GetValue(key);
    const std::string_view text(v);
    const auto piece = [&](std::size_t at) { return at < text.size() ? text.substr(at, 2) : std::string_view(); };
    return {hexPair(piece(0)), hexPair(piece(2)), hexPair(text.size() >= 2 ? text.substr(text.size() - 2) : text)};
}

plistcontrols::Color plistDict::GetColor(std::string_view key) { return GetColor(key, plistcontrols::Color{}); }

void plistDict::AppendColor(const plistcontrols::Color& color) {
    if (!CheckArray()) return;
    appendScalar("string", colorText(color));
}
