#include "app/Menu.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QShortcut>

Menu::Menu(QWidget* parent) : QMenuBar(parent) {
    setObjectName("Menu");
    // The Mac keeps these two in the application menu; here they get a menu of their own.
    // Alt+V opens it by its mnemonic.
    QMenu* application = addMenu(QStringLiteral("&Velarion"));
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

    // F10 opens the menu bar's first menu, as in GTK and KDE programs, with its first item lit
    // as the mnemonic opens it; the arrows then walk it and Return runs the item.
    auto* f10 = new QShortcut(QKeySequence(Qt::Key_F10), this);
    f10->setContext(Qt::WindowShortcut);
    connect(f10, &QShortcut::activated, this, [this, application] {
        setActiveAction(application->menuAction());
        application->setActiveAction(application->actions().front());
    });
}
