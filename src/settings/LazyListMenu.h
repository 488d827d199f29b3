// A pop-up menu whose open list is made when it is first opened. Qt makes a menu's list, a window
// of its own with its view, at the menu's first font change, and the settings window gives each
// of its 28 menus its font while it is built: those lists were most of the time the window took
// to build, and most are never opened.
#pragma once

#include <QComboBox>

class LazyListMenu : public QComboBox {
public:
    using QComboBox::QComboBox;
    void showPopup() override;

protected:
    void changeEvent(QEvent* event) override;
    // Makes the list if it is not made yet and gives it the menu's font (whatever made it before,
    // a search by typing, made it in the application's font).
    void prepareList();

private:
    bool listPrepared_ = false;
};

// What a screen reader hears of one of these menus: its accessible name (the label it stands
// under), then its value. Qt's own combo box on Linux gives its value as its name and
// leaves the label to a relation only a label's buddy makes, one menu per label.
void installMenuAccessibility();
