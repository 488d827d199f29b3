// Windows and controls as the property-list library stores and restores them: small
// interfaces, so the library keeps no Qt. The Qt adapters are in plist/qt/QtControls.h.
//
// A list box or popup menu is stored under its name, ".", and its index among like-named
// controls. A control outside any group is the only member of its own and reports index 0, so
// its key is "Name.0".
#pragma once

#include <cstdint>
#include <string>

namespace plistcontrols {

// A colour as stored: red, green and blue, 0 to 255 each.
struct Color {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    friend bool operator==(const Color&, const Color&) = default;
};

// A top-level window: title, and position and size in screen pixels. left and top are the
// window's frame position, width and height its inside size: what the platform moves and
// resizes a window by, so a stored state comes back unchanged.
class Window {
public:
    virtual ~Window() = default;
    virtual std::string title() const = 0;
    virtual void setTitle(const std::string& title) = 0;
    virtual int left() const = 0;
    virtual int top() const = 0;
    virtual int width() const = 0;
    virtual int height() const = 0;
    virtual void setLeft(int left) = 0;
    virtual void setTop(int top) = 0;
    virtual void setWidth(int width) = 0;
    virtual void setHeight(int height) = 0;
};

// Name and group index of a list box or popup menu.
class GroupedControl {
public:
    virtual ~GroupedControl() = default;
    virtual std::string name() const = 0;
    virtual int index() const = 0;
};

// Rows of one or more columns; rows and columns count from 0.
class ListBox : public GroupedControl {
public:
    virtual int columnCount() const = 0;
    virtual int rowCount() const = 0;
    virtual std::string cell(int row, int column) const = 0;
    // The first cell of the selected row; empty when no row is selected.
    virtual std::string text() const = 0;
    // Adds a row at the end whose first cell holds text.
    virtual void addRow(const std::string& text) = 0;
    virtual void setCell(int row, int column, const std::string& text) = 0;
    virtual void selectRow(int row) = 0;
};

class PopupMenu : public GroupedControl {
public:
    virtual int itemCount() const = 0;
    virtual std::string itemText(int item) const = 0;
    // The selected item's text; empty when none is selected.
    virtual std::string text() const = 0;
    virtual void addItem(const std::string& text) = 0;
    virtual void selectItem(int item) = 0;
};

// A text field or a label, stored under its name.
class TextControl {
public:
    virtual ~TextControl() = default;
    virtual std::string name() const = 0;
    virtual std::string text() const = 0;
    virtual void setText(const std::string& text) = 0;
};

// A checkbox or a radio button, stored under its name.
class StateControl {
public:
    virtual ~StateControl() = default;
    virtual std::string name() const = 0;
    virtual bool checked() const = 0;
    virtual void setChecked(bool checked) = 0;
};

}  // namespace plistcontrols
