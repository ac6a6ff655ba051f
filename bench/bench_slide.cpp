// One slide of the About window at full speed: the start window's About
// label is clicked, the About window is shown and, at its activation, its
// got-focus handler slides the credit lines in 23 steps, each a busy wait
// of 50,000 additions and a repaint. Timed from the activation reaching the
// window until the event loop is idle again; "Close" takes the players back
// to the start window between slides, untimed.
//
// With --once it opens the About window a single time and prints how many
// additions the busy wait made, for a run under callgrind.
#include "BenchmarkSetup.h"
#include "GameBench.h"

#include "game/frmSetup.h"
#include "screens/frmAboutMe.h"
#include "toolkit/TestInterface.h"

#include <QEvent>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <optional>
#include <vector>

using toolkit::testing::TimerAccess;

using toolkit::form;

namespace {

using Clock = std::chrono::steady_clock;

// Notes when an activation reaches the About window, before its handler runs.
class ActivationWatch : public QObject {
public:
    std::optional<Clock::time_point> seen;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::WindowActivate)
            seen = Clock::now();
        return QObject::eventFilter(watched, event);
    }
};

void openAbout()
{
    bench::click(form<frmSetup>().lblAbout);
    bench::settle();
}

void AboutSlide(benchmark::State &state)
{
    frmAboutMe &about = form<frmAboutMe>();
    TimerAccess::clock(about.Timer1).stop();
    ActivationWatch watch;
    about.installEventFilter(&watch);
    double slowest = 0;
    for (auto _ : state) {
        watch.seen.reset();
        bench::click(form<frmSetup>().lblAbout);
        bench::settle();
        const Clock::time_point end = Clock::now();
        if (!watch.seen) {
            state.SkipWithError("the About window was not activated");
            break;
        }
        const double seconds = std::chrono::duration<double>(end - *watch.seen).count();
        state.SetIterationTime(seconds);
        slowest = std::max(slowest, seconds);
        bench::click(about.lblBack);
        bench::settle();
    }
    about.removeEventFilter(&watch);
    state.counters["additions"] = about.lastWaitCount();
    state.counters["slowest_ms"] = slowest * 1e3;
}

BENCHMARK(AboutSlide)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(15)
    ->ComputeStatistics("min", bench::minimum)
    ->ComputeStatistics("max", bench::maximum);

} // namespace

int main(int argc, char **argv)
{
    const bool once = argc > 1 && std::strcmp(argv[1], "--once") == 0;
    if (!once && !bench::initializeBenchmark(argc, argv))
        return 1;
    bench::enterBuildFolder();
    toolkit::Program program(toolkit::Platform::Offscreen);
    bench::startProgram();
    if (once) {
        openAbout();
        std::printf("%d\n", int(form<frmAboutMe>().lastWaitCount()));
        return 0;
    }
    // The first opening runs the About window's Load; the slides measured
    // are the ones every later opening gives.
    openAbout();
    bench::click(form<frmAboutMe>().lblBack);
    bench::settle();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
