// The program's menu bar, attached to the settings window: AboutMenu, the preview of the apply,
// the restore of iTunes as shipped, and QuitMenu, which quits as the close button does. The
// keyboard reaches them with F10 or Alt+V.
#pragma once

#include <QMenuBar>

class QAction;

class Menu : public QMenuBar {
    Q_OBJECT
public:
    explicit Menu(QWidget* parent = nullptr);

    QAction* AboutMenu = nullptr;
    QAction* PreviewMenu = nullptr;
    QAction* RestoreMenu = nullptr;
    QAction* QuitMenu = nullptr;
};
