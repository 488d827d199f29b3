#include "app/Menu.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>

Menu::Menu(QWidget* parent) : QMenuBar(parent)
{
    setObjectName("Menu");
    // The Mac keeps these two in the application menu; here they get a menu of their own.
    QMenu* application = addMenu(QStringLiteral("Velarion"));
    AboutMenu = application->addAction(QStringLiteral("Velarion について..."));
    AboutMenu->setObjectName("AboutMenu");
    AboutMenu->setMenuRole(QAction::AboutRole);
    application->addSeparator();
    QuitMenu = application->addAction(QStringLiteral("Velarion を終了"));
    QuitMenu->setObjectName("QuitMenu");
    QuitMenu->setShortcut(QKeySequence::Quit);
    QuitMenu->setMenuRole(QAction::QuitRole);
}
