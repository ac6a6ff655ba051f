// Starting and driving the real windows for the benchmarks.
#include "GameBench.h"

#include "game/frmSetup.h"
#include "toolkit/TestInterface.h"

#include <QCoreApplication>
#include <QTest>

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

using toolkit::testing::TimerAccess;

namespace bench {

void enterBuildFolder()
{
    // The path is compiled in, so a benchmark can be started from any folder.
    if (::chdir(KASKORN_BUILD_DIR) != 0) {
        std::perror(KASKORN_BUILD_DIR);
        std::exit(1);
    }
}

void startProgram()
{
    frmSetup &setup = toolkit::form<frmSetup>();
    // Stopped before settle() below handles events, which could otherwise deliver a tick.
    TimerAccess::clock(setup.Timer1).stop();
    setup.Show();
    settle();
}

void click(QWidget &control)
{
    // Press and release are delivered before this returns, so a caller can time the handler by
    // timing the call.
    QTest::mouseClick(&control, Qt::LeftButton, {}, control.rect().center());
}

void settle()
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

void startGame(int players)
{
    frmSetup &setup = toolkit::form<frmSetup>();
    // Nothing resets the choice first: two players means one click from the window's opening
    // state.
    for (int i = 1; i < players; ++i)
        click(setup.picPlayers);
    click(setup.picStart);
    settle();
}

} // namespace bench
