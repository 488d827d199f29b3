#include "settings/LazyListMenu.h"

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
