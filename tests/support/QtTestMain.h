// The one main of the Qt tests: offscreen unless a platform is named (discovery and direct runs
// have no display), a home folder of its own, then the test object run by Qt Test.
#pragma once

#include "TestHome.h"

#include <QApplication>
#include <QTest>

#include <cstdlib>

namespace testutil {

template <class Application, class TestObject>
int runQtTest(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM")) ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    TestHome home;
    Application app(argc, argv);
    TestObject test;
    return QTest::qExec(&test, argc, argv);
}

}  // namespace testutil

#define VELARION_QTEST_MAIN(Application, TestObject) \
    int main(int argc, char** argv) { return testutil::runQtTest<Application, TestObject>(argc, argv); }
