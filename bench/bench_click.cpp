// The heaviest click of the game against its floor.
//
// The heaviest click: a full board of Red threes, Red clicks square 25 and
// sets off the longest cascade (48 explosions); Change then reads 50
// pictures, on top of the clicked square's and the indicator's, and the
// board window is repainted. It goes through the real click handler, by a
// QTest click on Grid[25] of the board window on the offscreen platform.
// Its floor is what no game can skip, since every picture is read from its
// file again: the same 52 files read as QImage, and one repaint of the board
// window. Between clicks the board is filled with threes again, untimed.
//
// Every benchmark runs 15 repetitions, interleaved at random so that the
// machine's ups and downs fall on both sides; the medians are compared at
// the end.
#include "BenchmarkSetup.h"
#include "GameBench.h"

#include "game/state/Module1.h"
#include "game/frmBoard.h"
#include "game/rules/rules.h"
#include "toolkit/Picture.h"

#include <QImage>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

using toolkit::form;

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kClicked = 25;
constexpr int kRepetitions = 15;

rules::Cells fullOfRedThrees()
{
    rules::Cells cells;
    cells.fill(3);
    return cells;
}

toolkit::FilePath gamePath(std::string_view literal)
{
    return Module1::GamePath + literal;
}

// The board as the click leaves it, and what its cascade did.
struct Outcome {
    rules::Cells board;
    rules::CascadeReport cascade;
};

Outcome heaviestClickOutcome()
{
    Outcome outcome{fullOfRedThrees(), {}};
    outcome.board[kClicked] = rules::criticalCode(1);
    outcome.cascade = rules::resolveCascade(outcome.board);
    return outcome;
}

// Red to move on a full board of Red threes, every square showing its three.
void setUpFullBoard()
{
    using namespace Module1;
    frmBoard &board = form<frmBoard>();
    Board = fullOfRedThrees();
    for (int i = 0; i < rules::kSquares; ++i)
        board.Grid[i].setPicture(toolkit::LoadPicture(gamePath(rules::squarePicture(3))));
    Turn = 1;
    IsOut.fill(false);
    OutCount = 0;
    HasEmpty = false;
    bench::settle();
}

// The squares show the settled board and the indicator shows Blue.
bool showsOutcome(const Outcome &outcome)
{
    const frmBoard &board = form<frmBoard>();
    if (Module1::Board != outcome.board)
        return false;
    for (int i = 0; i < rules::kSquares; ++i) {
        if (board.Grid[i].picture().source() != gamePath(rules::squarePicture(outcome.board[std::size_t(i)])).toString())
            return false;
    }
    return board.picTurn.picture().source() == gamePath(rules::indicatorPicture(2)).toString();
}

void HeaviestClick(benchmark::State &state)
{
    const Outcome outcome = heaviestClickOutcome();
    frmBoard &board = form<frmBoard>();
    double slowest = 0;
    bool checked = false;
    for (auto _ : state) {
        setUpFullBoard();
        const Clock::time_point start = Clock::now();
        bench::click(board.Grid[kClicked]);
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        state.SetIterationTime(seconds);
        slowest = std::max(slowest, seconds);
        if (!checked) {
            checked = true;
            if (!showsOutcome(outcome)) {
                state.SkipWithError("the click did not leave the settled board on the squares");
                break;
            }
        }
        bench::settle();
    }
    state.counters["explosions"] = outcome.cascade.explosions;
    state.counters["sweeps"] = outcome.cascade.sweeps;
    state.counters["slowest_ms"] = slowest * 1e3;
}

// The 52 files the heaviest click reads, in the order it reads them.
std::vector<QString> filesOfHeaviestClick()
{
    const Outcome outcome = heaviestClickOutcome();
    std::vector<QString> files{gamePath(rules::squarePicture(rules::oneCounter(1))).toString()};
    for (const rules::Code code : outcome.board)
        files.push_back(gamePath(rules::squarePicture(code)).toString());
    files.push_back(gamePath(rules::indicatorPicture(2)).toString());
    return files;
}

void ClickFloor(benchmark::State &state)
{
    const std::vector<QString> files = filesOfHeaviestClick();
    std::vector<QImage> images(files.size());
    // The board shows what the heaviest click leaves on it.
    const Outcome outcome = heaviestClickOutcome();
    frmBoard &board = form<frmBoard>();
    for (int i = 0; i < rules::kSquares; ++i)
        board.Grid[i].setPicture(toolkit::LoadPicture(gamePath(rules::squarePicture(outcome.board[std::size_t(i)]))));
    bench::settle();
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        for (std::size_t i = 0; i < files.size(); ++i)
            images[i] = QImage(files[i]);
        board.repaint();
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
        if (images.back().isNull()) {
            state.SkipWithError("a picture file did not load");
            break;
        }
        bench::settle();
    }
    state.counters["files"] = double(files.size());
}

BENCHMARK(HeaviestClick)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(kRepetitions)
    ->ComputeStatistics("min", bench::minimum)
    ->ComputeStatistics("max", bench::maximum);
BENCHMARK(ClickFloor)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(kRepetitions)
    ->ComputeStatistics("min", bench::minimum)
    ->ComputeStatistics("max", bench::maximum);

// The console report, and the min, median and max of each benchmark kept
// for the comparison at the end.
class Reporter : public benchmark::ConsoleReporter {
public:
    Reporter()
        : ConsoleReporter(OO_Tabular)
    {
    }

    void ReportRuns(const std::vector<Run> &runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &run : runs) {
            if (run.run_type == Run::RT_Aggregate && !run.error_occurred)
                m_figures[run.run_name.function_name + "/" + run.run_name.args][run.aggregate_name] =
                    run.GetAdjustedRealTime();
        }
    }

    void printComparison() const
    {
        const auto click = m_figures.find("HeaviestClick/");
        const auto floor = m_figures.find("ClickFloor/");
        if (click == m_figures.end() || floor == m_figures.end())
            return;
        const auto spread = [](const std::map<std::string, double> &f) {
            return QStringLiteral("min %1, median %2, max %3 us")
                .arg(f.at("min"), 0, 'f', 0)
                .arg(f.at("median"), 0, 'f', 0)
                .arg(f.at("max"), 0, 'f', 0);
        };
        const double ratio = click->second.at("median") / floor->second.at("median");
        const double milliseconds = click->second.at("median") / 1e3;
        std::printf("\nHeaviest click: %s\n", qPrintable(spread(click->second)));
        std::printf("Its floor:      %s\n", qPrintable(spread(floor->second)));
        std::printf("click / floor (medians): %.3f (target <= 1.25: %s)\n", ratio, ratio <= 1.25 ? "met" : "MISSED");
        std::printf("click median %.2f ms (target < 4 ms: %s)\n", milliseconds, milliseconds < 4 ? "met" : "MISSED");
    }

private:
    std::map<std::string, std::map<std::string, double>> m_figures;
};

} // namespace

int main(int argc, char **argv)
{
    if (!bench::initializeBenchmark(argc, argv))
        return 1;

    bench::enterBuildFolder();
    toolkit::Program program(toolkit::Platform::Offscreen);
    bench::startProgram();
    bench::startGame(2);

    Reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printComparison();
    benchmark::Shutdown();
    return 0;
}
