// Test-side helpers over the real windows.
#include "GameDriver.h"
#include "toolkit/TestInterface.h"

using toolkit::testing::TimerAccess;

namespace driver {

// Plays the game through its own windows. Mouse clicks go through QTest to controls of the windows
// that toolkit::form hands out, and what shows comes back as picture paths, a caption and
// visibility. startProgram has to come first, as it shows the setup window whose buttons startGame
// presses to reach the board. Expected pictures are built from the rules and Module1::GamePath, so
// they compare as plain strings with what a control reports as its source.
void startProgram()
{
    frmSetup &setup = toolkit::form<frmSetup>();
    stopTimer(setup.Timer1);
    setup.Show();
}

void stopTimer(toolkit::Timer &timer)
{
    TimerAccess::clock(timer).stop();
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
    // Counting from 1 takes one player as already chosen: startGame(3) presses the players button
    // twice, startGame(1) not at all.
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
    return (Module1::GamePath + literal).toString();
}

QString squareShows(int index)
{
    return toolkit::form<frmBoard>().Grid[index].picture().source();
}

QString pictureOfCode(rules::Code code)
{
    return gamePicture(code == 0 ? rules::emptySquarePicture() : rules::squarePicture(code));
}

QString turnShows()
{
    return toolkit::form<frmBoard>().picTurn.picture().source();
}

::testing::AssertionResult boardShowsGame()
{
    bool ok = true;
    ::testing::AssertionResult faults = ::testing::AssertionFailure();
    // No early return on a mismatch, so that one failure lists all the wrong squares.
    for (int i = 0; i < rules::kSquares; ++i) {
        const rules::Code code = Module1::Board[std::size_t(i)];
        if (squareShows(i) != pictureOfCode(code)) {
            ok = false;
            faults << "square " << i << " (code " << code << ") shows " << squareShows(i).toStdString() << "\n";
        }
    }
    const QString indicator = gamePicture(rules::indicatorPicture(Module1::Turn));
    if (turnShows() != indicator) {
        ok = false;
        faults << "the indicator shows " << turnShows().toStdString() << " with Turn " << Module1::Turn << "\n";
    }
    return ok ? ::testing::AssertionSuccess() : faults;
}

frmInfo *messageWindowIfCreated()
{
    // Hidden top-level widgets are listed too, so a message window that was put away but not
    // destroyed is still found.
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (auto *info = dynamic_cast<frmInfo *>(window))
            return info;
    }
    return nullptr;
}

std::ostream &operator<<(std::ostream &out, const MessageWindow &m)
{
    return out << "message window \"" << m.text.toStdString() << '"' << (m.shown ? " shown" : " hidden")
               << (m.ok ? ", OK" : "") << (m.quit ? ", quit" : "");
}

MessageWindow messageWindow()
{
    frmInfo *info = messageWindowIfCreated();
    if (!info)
        return {QStringLiteral("(not created)")};
    // The buttons are asked isHidden rather than isVisible, because isVisible is false for any
    // child of a hidden window; this way their own state can be read while the window is down.
    return {info->lblInfo.caption(), info->isVisible(), !info->picOK.isHidden(), !info->picQuit.isHidden()};
}

} // namespace driver
