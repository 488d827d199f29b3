#include "app/Startup.h"

#include "app/App.h"
#include "app/Identity.h"
#include "app/Menu.h"
#include "app/SheetWindow.h"
#include "core/SettingsTexts.h"
#include "patcher/Leftovers.h"
#include "settings/MainWindow.h"

#include <QAction>

void attachMenu(MainWindow& window, platform::Platform& platform) {
    auto* menu = new Menu(&window);
    window.setMenuBar(menu);
    QObject::connect(menu->AboutMenu, &QAction::triggered, &window,
                     [&window, &platform] { SheetWindow::showAbout(&window, platform.folders.resources()); });
    QObject::connect(menu->PreviewMenu, &QAction::triggered, &window, &MainWindow::previewCommand);
    QObject::connect(menu->RestoreMenu, &QAction::triggered, &window, &MainWindow::restoreCommand);
    QObject::connect(menu->QuitMenu, &QAction::triggered, &window, &MainWindow::closeCommand);
}

int runVelarion(App& app, platform::Platform& platform) {
    presentApplication();
    // Without a home every file of the program would have nowhere to go but the root folder.
    if (platform.folders.home().empty()) {
        iconAtNextTurn(app, platform.folders.resources());
        platform.messages.show(dialogtexts::noHome());
        return 1;
    }
    MainWindow window(platform);
    attachMenu(window, platform);
    QObject::connect(&window, &MainWindow::quitRequested, &app, &QCoreApplication::exit);
    window.Open();
    window.show();
    // Not before: the opening yields to the event loop.
    iconAtNextTurn(app, platform.folders.resources());
    if (!app.Open(platform)) return 0;
    window.bundleLocated(*app.applFile);
    // Files an earlier run could not remove (it ended half-way) go before anything else runs.
    patcher::removeLeftovers(*app.applFile, platform.folders.preferences());
    window.cautionUnreadableSettings();
    return app.exec();
}
