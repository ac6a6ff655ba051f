// The test runner for tests of the real windows: one QApplication on Qt's
// offscreen platform, shared by the tests of one process. CTest runs every
// test in a process of its own, so each starts from a new game.
#include "toolkit/Program.h"

#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    toolkit::Program program(toolkit::Platform::Offscreen);
    return RUN_ALL_TESTS();
}
