#include "app/App.h"
#include "app/Startup.h"
#include "platform/qt/QtSystem.h"
#include "app/RealPlatform.h"

int main(int argc, char** argv) {
    App app(argc, argv);
    // Without them the standard dialogs speak English; the program still works.
    platform::installJapaneseTranslations(app);
    platform::RealPlatform real;
    return runVelarion(app, real.platform());
}
