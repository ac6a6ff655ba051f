#include "GameDriver.h"
#include "screens/frmAboutMe.h"
#include <gtest/gtest.h>
TEST(Smoke, startsAndOpensAbout)
{
    driver::startProgram();
    frmBoard &board = toolkit::form<frmBoard>();
    EXPECT_FALSE(board.isVisible());
    EXPECT_EQ(driver::squareShows(0), driver::gamePicture(rules::emptySquarePicture()));
    driver::click(toolkit::form<frmSetup>().lblAbout);
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(toolkit::form<frmAboutMe>().lastWaitCount(), 23 * 50000);
    EXPECT_EQ(toolkit::form<frmAboutMe>().lblName.top(), 2);
}
TEST(Smoke, startsGame)
{
    driver::startProgram();
    driver::startGame(2);
    frmBoard &board = toolkit::form<frmBoard>();
    EXPECT_TRUE(board.isVisible());
    EXPECT_FALSE(board.Label4.isVisible());
    driver::clickSquare(5);
    EXPECT_EQ(Module1::Board[5], 1);
    EXPECT_EQ(Module1::Turn, 2);
}
