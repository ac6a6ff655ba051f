// Test-side helpers over the real windows.
#include "GameDriver.h"

namespace driver {

void startProgram()
{
    frmSetup &setup = toolkit::form<frmSetup>();
    stopTimer(setup.Timer1);
    setup.Show();
}

void stopTimer(toolkit::Timer &timer)
{
    timer.clock().stop();
}

void click(QWidget &control)
{
    QTest::mouseClick(&control, Qt::LeftButton, {}, control.rect().center());
}

void click(QWidget &control, QPoint at)
{
    QTest::mouseClick(&control, Qt::LeftButton, {}, at);
}

void startGame(int players)
{
    frmSetup &setup = toolkit::form<frmSetup>();
    for (int i = 1; i < players; ++i)
        click(setup.picPlayers);
    click(setup.picStart);
}

void clickSquare(int index)
{
    click(toolkit::form<frmBoard>().Grid[index]);
}

QString gamePicture(std::string_view literal)
{
    return Module1::GamePath + QLatin1StringView(literal.data(), qsizetype(literal.size()));
}

QString squareShows(int index)
{
    return toolkit::form<frmBoard>().Grid[index].picture().source();
}

QString pictureOfCode(rules::Code code)
{
    return gamePicture(code == 0 ? rules::emptySquarePicture() : rules::squarePicture(code));
}

} // namespace driver
