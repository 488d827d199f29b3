// The program's menu bar, attached to the settings window. Its one command of its own is
// AboutMenu; QuitMenu quits as the close button does.
#pragma once

#include <QMenuBar>

class QAction;

class Menu : public QMenuBar {
    Q_OBJECT
public:
    explicit Menu(QWidget* parent = nullptr);

    QAction* AboutMenu = nullptr;
    QAction* QuitMenu = nullptr;
};
