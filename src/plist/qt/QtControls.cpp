/*
 * Adapts Qt widgets to the property-list library's control interfaces, converting between QString
 * and std::string at every call. A tree widget's top-level items act as list rows, a combo box as
 * a popup menu, and any abstract button as a checkbox or radio button. Adapters hold only
 * references, so each read and write reaches the live widget, which must outlive them.
 */
#include "plist/qt/QtControls.h"
#include "platform/qtcore/QtText.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QColor>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTreeWidget>
#include <QVariant>
#include <QWidget>

namespace plistcontrols {

namespace {

std::string utf8(const QString& s) { return s.toStdString(); }

std::string nameOf(const QObject& o) { return utf8(o.objectName()); }

// A missing property gives 0, and so does a value that cannot be converted, because
// QVariant::toInt returns 0 on failure.
int groupIndexOf(const QObject& o) {
    const QVariant v = o.property("controlIndex");
    return v.isValid() ? v.toInt() : 0;
}

}  // namespace

// Alpha is dropped; Qt's red, green and blue lie in 0 to 255, so each fits the uint8 without loss.
Color fromQColor(const QColor& c) { return {std::uint8_t(c.red()), std::uint8_t(c.green()), std::uint8_t(c.blue())}; }

QColor toQColor(const Color& c) { return QColor(c.red, c.green, c.blue); }

// ---- Window ----

std::string QtWindow::title() const { return utf8(w_.windowTitle()); }
void QtWindow::setTitle(const std::string& title) { w_.setWindowTitle(platform::qtText(title)); }
int QtWindow::left() const { return w_.pos().x(); }
int QtWindow::top() const { return w_.pos().y(); }
int QtWindow::width() const { return w_.width(); }
int QtWindow::height() const { return w_.height(); }
// Each setter passes the other coordinate or dimension back unchanged, so setting left keeps the
// current top.
void QtWindow::setLeft(int left) { w_.move(left, w_.pos().y()); }
void QtWindow::setTop(int top) { w_.move(w_.pos().x(), top); }
void QtWindow::setWidth(int width) { w_.resize(width, w_.height()); }
void QtWindow::setHeight(int height) { w_.resize(w_.width(), height); }

// ---- List box ----

std::string QtListBox::name() const { return nameOf(list_); }
int QtListBox::index() const { return groupIndexOf(list_); }
int QtListBox::columnCount() const { return list_.columnCount(); }
int QtListBox::rowCount() const { return list_.topLevelItemCount(); }

// A row out of range makes topLevelItem return null, so the result is an empty string.
std::string QtListBox::cell(int row, int column) const {
    const QTreeWidgetItem* item = list_.topLevelItem(row);
    return item ? utf8(item->text(column)) : std::string();
}

// Only the first column of the first selected item counts; with nothing selected the result is
// empty.
std::string QtListBox::text() const {
    const QList<QTreeWidgetItem*> selected = list_.selectedItems();
    return selected.isEmpty() ? std::string() : utf8(selected.front()->text(0));
}

void QtListBox::addRow(const std::string& text) {
    // Giving the tree as parent appends the item as the last top-level row.
    auto* item = new QTreeWidgetItem(&list_);  // the widget owns it
    item->setText(0, platform::qtText(text));
}

void QtListBox::setCell(int row, int column, const std::string& text) {
    if (QTreeWidgetItem* item = list_.topLevelItem(row)) item->setText(column, platform::qtText(text));
}

// Clearing first leaves only this row selected, even in a multi-selection list; a row out of range
// changes nothing.
void QtListBox::selectRow(int row) {
    if (QTreeWidgetItem* item = list_.topLevelItem(row)) {
        list_.clearSelection();
        list_.setCurrentItem(item);
        item->setSelected(true);
    }
}

// ---- Popup menu ----

std::string QtPopupMenu::name() const { return nameOf(menu_); }
int QtPopupMenu::index() const { return groupIndexOf(menu_); }
int QtPopupMenu::itemCount() const { return menu_.count(); }
std::string QtPopupMenu::itemText(int item) const { return utf8(menu_.itemText(item)); }
std::string QtPopupMenu::text() const { return menu_.currentIndex() < 0 ? std::string() : utf8(menu_.currentText()); }
void QtPopupMenu::addItem(const std::string& text) {
    // A combo box selects the first item added to it; a menu without a selection keeps none.
    const bool none = menu_.currentIndex() < 0;
    menu_.addItem(platform::qtText(text));
    // For example, an empty menu gets its first item, Qt makes index 0 current, and this line puts
    // the index back to -1.
    if (none) menu_.setCurrentIndex(-1);
}
void QtPopupMenu::selectItem(int item) { menu_.setCurrentIndex(item); }

// ---- Text field, label ----

std::string QtTextField::name() const { return nameOf(field_); }
std::string QtTextField::text() const { return utf8(field_.text()); }
void QtTextField::setText(const std::string& text) { field_.setText(platform::qtText(text)); }

std::string QtLabel::name() const { return nameOf(label_); }
std::string QtLabel::text() const { return utf8(label_.text()); }
void QtLabel::setText(const std::string& text) { label_.setText(platform::qtText(text)); }

// ---- Checkbox, radio button ----

std::string QtToggle::name() const { return nameOf(button_); }
bool QtToggle::checked() const { return button_.isChecked(); }

// Exclusivity is lifted only to uncheck, and each setting is then restored as found. Checking
// needs no such step, because Qt unchecks the previous button of the group itself.
void QtToggle::setChecked(bool checked) {
    // Qt keeps the checked button of an exclusive group checked; a stored "off" is honoured.
    QButtonGroup* group = button_.group();
    const bool groupExclusive = group && group->exclusive();
    const bool autoExclusive = button_.autoExclusive();
    if (!checked) {
        if (groupExclusive) group->setExclusive(false);
        button_.setAutoExclusive(false);
    }
    button_.setChecked(checked);
    if (!checked) {
        button_.setAutoExclusive(autoExclusive);
        if (groupExclusive) group->setExclusive(true);
    }
}

}  // namespace plistcontrols
