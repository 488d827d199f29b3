// The one main of the Qt tests: offscreen unless a platform is named (discovery and direct runs
// have no display), on a screen of a given size, a home folder of its own, then the test object
// run by Qt Test.
#pragma once

#include "TestHome.h"

#include <QApplication>
#include <QTest>

#include <cstdlib>
#include <fstream>
#include <string>

namespace testutil {

// Qt's offscreen screen is 800 x 600 unless told otherwise, smaller than the settings window: the
// tests get a screen with room for it unless they ask for another size.
inline void offscreenScreen(const TestHome& home, int width, int height) {
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    if (platform && std::string(platform) != "offscreen") return;
    const std::string config = (home.path() / "offscreen.json").string();
    std::ofstream(config) << "{\"screens\": [{\"name\": \"test\", \"x\": 0, \"y\": 0, \"width\": " << width
                          << ", \"height\": " << height
                          << ", \"logicalDpi\": 96, \"logicalBaseDpi\": 96, \"dpr\": 1}]}";
    ::setenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + config).c_str(), 1);
}

template <class Application, class TestObject>
int runQtTest(int argc, char** argv, int screenWidth = 1280, int screenHeight = 1024) {
    TestHome home;
    offscreenScreen(home, screenWidth, screenHeight);
    Application app(argc, argv);
    TestObject test;
    return QTest::qExec(&test, argc, argv);
}

}  // namespace testutil

#define VELARION_QTEST_MAIN(Application, TestObject) \
    int main(int argc, char** argv) { return testutil::runQtTest<Application, TestObject>(argc, argv); }

// The same on an offscreen screen of `width` x `height`.
#define VELARION_QTEST_MAIN_ON_SCREEN(Application, TestObject, width, height) \
    int main(int argc, char** argv) { return testutil::runQtTest<Application, TestObject>(argc, argv, width, height); }
