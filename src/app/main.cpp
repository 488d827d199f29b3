#include "app/App.h"
#include "app/Startup.h"
#include "platform/qt/RealPlatform.h"

int main(int argc, char** argv)
{
    App app(argc, argv);
    platform::RealPlatform real;
    return runVelarion(app, real.platform());
}
