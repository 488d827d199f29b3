#include "app/Startup.h"

// First: the property-list headers it pulls in use names that Qt's keyword macros would take.
#include "settings/MainWindow.h"

#include "app/App.h"

int runVelarion(App& app, platform::Platform& platform)
{
    MainWindow window(platform);
    QObject::connect(&window, &MainWindow::quitRequested, &app, &QCoreApplication::exit);
    window.Open();
    window.show();
    if (!app.Open(platform))
        return 0;
    return app.exec();
}
