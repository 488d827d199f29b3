#include "settings/LazyListMenu.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QEvent>

void LazyListMenu::changeEvent(QEvent* event) {
    if (event->type() == QEvent::FontChange && !listPrepared_) {
        // The menu itself follows now; the list takes the font when it is first opened. The menu
        // is placed by the window, never sized by its hint, so the hint Qt would forget here
        // matters to no one.
        QWidget::changeEvent(event);
        return;
    }
    QComboBox::changeEvent(event);
}

void LazyListMenu::prepareList() {
    if (listPrepared_) return;
    listPrepared_ = true;
    QEvent change(QEvent::FontChange);
    QComboBox::changeEvent(&change);
}

void LazyListMenu::showPopup() {
    prepareList();
    QComboBox::showPopup();
}

namespace {

// A menu heard by its name, then its value; its open list is its one child, as Qt's own has it.
class NamedMenuAccessible : public QAccessibleWidget {
public:
    explicit NamedMenuAccessible(QComboBox* menu) : QAccessibleWidget(menu, QAccessible::ComboBox) {}

    QComboBox* menu() const { return static_cast<QComboBox*>(object()); }

    QString text(QAccessible::Text t) const override {
        // Without a name of its own, as Qt's: its value.
        if (t == QAccessible::Name)
            return menu()->accessibleName().isEmpty() ? menu()->currentText() : menu()->accessibleName();
        if (t == QAccessible::Value) return menu()->currentText();
        return QAccessibleWidget::text(t);
    }
    int childCount() const override { return 1; }
    QAccessibleInterface* child(int index) const override {
        return index == 0 ? QAccessible::queryAccessibleInterface(menu()->view()) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        return child && child->object() == menu()->view() ? 0 : -1;
    }
    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        s.expandable = true;
        s.expanded = menu()->view()->isVisible();
        s.collapsed = !s.expanded;
        return s;
    }
    QStringList actionNames() const override {
        return QStringList{showMenuAction(), pressAction()} + QAccessibleWidget::actionNames();
    }
    void doAction(const QString& name) override {
        if (name == showMenuAction() || name == pressAction()) {
            if (menu()->view()->isVisible())
                menu()->hidePopup();
            else
                menu()->showPopup();
            return;
        }
        QAccessibleWidget::doAction(name);
    }
};

// Every menu of ours, named or not yet: Qt asks for the interface as soon as a menu gets its first
// row, before the window names it, and keeps the one it got.
QAccessibleInterface* namedMenu(const QString&, QObject* object) {
    auto* menu = dynamic_cast<LazyListMenu*>(object);
    return menu ? new NamedMenuAccessible(menu) : nullptr;
}

}  // namespace

void installMenuAccessibility() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    QAccessible::installFactory(namedMenu);
}
