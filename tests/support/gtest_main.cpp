// The one main of the GoogleTest programs: a home folder of their own, then every test.
#include "TestHome.h"

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    testutil::TestHome home;
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
