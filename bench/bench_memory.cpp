// Peak memory after a whole game: the real windows on the offscreen
// platform, four players, a scripted game played through clicks on the
// board's squares until a colour wins, then VmHWM. The moves come from a
// fixed seed, so every run plays the same game: each player takes one of
// the squares open to them, and half the time one that explodes, which
// brings the win sooner. Everything pending (paints above all) is handled
// after each click, as the event loop would between two clicks of a player.
//
// Prints one line: VmHWM in KiB, the number of moves, the win message.
#include "GameBench.h"
#include "PeakMemory.h"

#include "game/state/Module1.h"
#include "game/frmBoard.h"
#include "game/frmInfo.h"

#include <cstdio>
#include <random>
#include <vector>

using namespace Module1;
using toolkit::form;

namespace {

constexpr int kMaxMoves = 20000;

int chooseSquare(std::mt19937 &random)
{
    std::vector<int> open;
    std::vector<int> exploding;
    for (int i = 0; i < rules::kSquares; ++i) {
        const rules::Code code = Board[std::size_t(i)];
        if (!rules::accepts(code, Turn))
            continue;
        open.push_back(i);
        if (code == rules::criticalCode(Turn) - 1)
            exploding.push_back(i);
    }
    const std::vector<int> &from = !exploding.empty() && random() % 2 == 0 ? exploding : open;
    return from[random() % from.size()];
}

} // namespace

int main()
{
    bench::enterBuildFolder();
    toolkit::Program program(toolkit::Platform::Offscreen);
    bench::startProgram();
    bench::startGame(4);

    std::mt19937 random(2026);
    int moves = 0;
    while (HasEmpty || OutCount != NumPlayers - 1) {
        if (++moves > kMaxMoves) {
            std::fprintf(stderr, "bench_memory: no winner after %d moves\n", kMaxMoves);
            return 1;
        }
        bench::click(form<frmBoard>().Grid[chooseSquare(random)]);
        bench::settle();
    }
    std::printf("%ld %d %s\n", bench::peakResidentKiB(), moves, qPrintable(form<frmInfo>().lblInfo.caption()));
    return 0;
}
