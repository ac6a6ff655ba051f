// The test runner for tests of the real windows: one QApplication on Qt's
// offscreen platform, shared by the tests of one process. CTest runs every
// test in a process of its own, so each starts from a new game.
#include "toolkit/Program.h"

#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    toolkit::Program program(argc, argv);
    return RUN_ALL_TESTS();
}
