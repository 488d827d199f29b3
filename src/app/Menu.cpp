#include "app/Menu.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>

Menu::Menu(QWidget* parent) : QMenuBar(parent) {
    setObjectName("Menu");
    // The Mac keeps these two in the application menu; here they get a menu of their own.
    QMenu* application = addMenu(QStringLiteral("Velarion"));
    AboutMenu = application->addAction(QStringLiteral("Velarion について..."));
    AboutMenu->setObjectName("AboutMenu");
    AboutMenu->setMenuRole(QAction::AboutRole);
    application->addSeparator();
    PreviewMenu = application->addAction(QStringLiteral("適用のプレビュー..."));
    PreviewMenu->setObjectName("PreviewMenu");
    RestoreMenu = application->addAction(QStringLiteral("iTunes を出荷時の状態に戻す..."));
    RestoreMenu->setObjectName("RestoreMenu");
    application->addSeparator();
    QuitMenu = application->addAction(QStringLiteral("Velarion を終了"));
    QuitMenu->setObjectName("QuitMenu");
    QuitMenu->setShortcut(QKeySequence::Quit);
    QuitMenu->setMenuRole(QAction::QuitRole);
}
