// The one main of the Qt tests: offscreen unless a platform is named (discovery and direct runs
// have no display), on a screen of a given size, a home folder of its own, then the test object
// run by Qt Test.
#pragma once

#include "TestHome.h"

#include <QApplication>
#include <QTest>

#include <charconv>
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

// A screen size "WIDTHxHEIGHT" from VELARION_TEST_SCREEN, for a test that ctest runs once per
// screen; `width` and `height` otherwise.
inline void screenFromEnvironment(int& width, int& height) {
    const char* asked = std::getenv("VELARION_TEST_SCREEN");
    if (!asked) return;
    const std::string size = asked;
    const std::size_t x = size.find('x');
    if (x == std::string::npos) return;
    int w = 0, h = 0;
    if (std::from_chars(size.data(), size.data() + x, w).ec != std::errc() ||
        std::from_chars(size.data() + x + 1, size.data() + size.size(), h).ec != std::errc() || w <= 0 || h <= 0)
        return;
    width = w;
    height = h;
}

template <class Application, class TestObject>
int runQtTest(int argc, char** argv, int screenWidth = 1280, int screenHeight = 1024) {
    TestHome home;
    screenFromEnvironment(screenWidth, screenHeight);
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
