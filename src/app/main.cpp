#include "app/App.h"
#include "app/RealPlatform.h"
#include "app/Startup.h"
#include "platform/AccountHome.h"
#include "platform/Allocator.h"
#include "platform/qt/QtSystem.h"

int main(int argc, char** argv) {
    // Before Qt starts: Qt reads HOME for its own files and, without it, writes them under "/".
    platform::settleHome();
    platform::reuseFreedMemory();
    platform::keepNoQtSettings();
    App app(argc, argv);
    // Without them the standard dialogs speak English; the program still works.
    platform::installJapaneseTranslations(app);
    platform::RealPlatform real;
    return runVelarion(app, real.platform());
}
