// Starting and driving the real windows for the benchmarks.
#include "GameBench.h"

#include "game/frmSetup.h"

#include <QCoreApplication>
#include <QTest>

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace bench {

namespace {

} // namespace

void prepareOffscreenProgram()
{
    if (::chdir(KASKORN_BUILD_DIR) != 0) {
        std::perror(KASKORN_BUILD_DIR);
        std::exit(1);
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
}

void startProgram()
{
    frmSetup &setup = toolkit::form<frmSetup>();
    setup.Timer1.clock().stop();
    setup.Show();
    settle();
}

void click(QWidget &control)
{
    QTest::mouseClick(&control, Qt::LeftButton, {}, control.rect().center());
}

std::vector<char *> benchmarkArguments(int argc, char **argv)
{
    static char color[] = "--benchmark_color=false";
    static char aggregates[] = "--benchmark_display_aggregates_only=true";
    static char interleave[] = "--benchmark_enable_random_interleaving=true";
    std::vector<char *> arguments(argv, argv + argc);
    arguments.insert(arguments.begin() + 1, {color, aggregates, interleave});
    arguments.push_back(nullptr);
    return arguments;
}

void settle()
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

void startGame(int players)
{
    frmSetup &setup = toolkit::form<frmSetup>();
    for (int i = 1; i < players; ++i)
        click(setup.picPlayers);
    click(setup.picStart);
    settle();
}

} // namespace bench
