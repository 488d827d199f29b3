// The property-list library's control interfaces over real Qt widgets. Each adapter refers to
// its widget without owning it; make one where a state is stored or restored.
//
// The index of a list box or popup menu among like-named controls is the widget's dynamic
// property "controlIndex" (set where a group is built); a widget without it reports 0.
#pragma once

#include "plist/Controls.h"

class QAbstractButton;
class QColor;
class QComboBox;
class QLabel;
class QLineEdit;
class QTreeWidget;
class QWidget;

namespace plistcontrols {

Color fromQColor(const QColor& color);
QColor toQColor(const Color& color);

// A top-level widget: left and top are its frame's position (pos, move), width and height its
// inside size (size, resize).
class QtWindow : public Window {
public:
    explicit QtWindow(QWidget& window) : w_(window) {}
    std::string title() const override;
    void setTitle(const std::string& title) override;
    int left() const override;
    int top() const override;
    int width() const override;
    int height() const override;
    void setLeft(int left) override;
    void setTop(int top) override;
    void setWidth(int width) override;
    void setHeight(int height) override;

private:
    QWidget& w_;
};

// A list box of one or more columns: the top-level items of a tree widget are its rows.
class QtListBox : public ListBox {
public:
    explicit QtListBox(QTreeWidget& list) : list_(list) {}
    std::string name() const override;
    int index() const override;
    int columnCount() const override;
    int rowCount() const override;
    std::string cell(int row, int column) const override;
    std::string text() const override;
    void addRow(const std::string& text) override;
    void setCell(int row, int column, const std::string& text) override;
    void selectRow(int row) override;

private:
    QTreeWidget& list_;
};

class QtPopupMenu : public PopupMenu {
public:
    explicit QtPopupMenu(QComboBox& menu) : menu_(menu) {}
    std::string name() const override;
    int index() const override;
    int itemCount() const override;
    std::string itemText(int item) const override;
    std::string text() const override;
    void addItem(const std::string& text) override;
    void selectItem(int item) override;

private:
    QComboBox& menu_;
};

class QtTextField : public TextControl {
public:
    explicit QtTextField(QLineEdit& field) : field_(field) {}
    std::string name() const override;
    std::string text() const override;
    void setText(const std::string& text) override;

private:
    QLineEdit& field_;
};

class QtLabel : public TextControl {
public:
    explicit QtLabel(QLabel& label) : label_(label) {}
    std::string name() const override;
    std::string text() const override;
    void setText(const std::string& text) override;

private:
    QLabel& label_;
};

// A checkbox or a radio button. A radio button can be set off too: restoring a stored "off"
// must not be refused because it is the checked one of its group.
class QtToggle : public StateControl {
public:
    explicit QtToggle(QAbstractButton& button) : button_(button) {}
    std::string name() const override;
    bool checked() const override;
    void setChecked(bool checked) override;

private:
    QAbstractButton& button_;
};

}  // namespace plistcontrols
