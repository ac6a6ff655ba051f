// Tests of the rules of play: the cascade against hand-worked boards, the
// edges and corners of the board, and many random boards; then the click
// test, the placed code, the turn order, the totals and the picture names.
#include "game/rules/rules.h"
#include "tests/rules_fixture.h"
#include "tests/support/RandomBoards.h"
#include "tests/support/ReplaySeed.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <iostream>
#include <iterator>
#include <random>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

using namespace rules;
using boards::boardFromRows;
using boards::drawBoard;
using boards::randomBoard;
using boards::settledFor;

namespace {

const std::vector<Player> kAllPlayers = {1, 2, 3, 4};

// Boards below are drawn in Red; the same board in another colour moves
// every occupied square up by that colour's offset.
Cells inColour(Cells board, Player p)
{
    for (Code &c : board) {
        if (c != 0)
            c = static_cast<Code>(c + 4 * (p - 1));
    }
    return board;
}

Cells filledWith(Code c)
{
    Cells board;
    board.fill(c);
    return board;
}

void expectCascade(const Cells &before, const Cells &expectedAfter, int sweeps, int explosions,
                   Player mover)
{
    Cells board = before;
    const CascadeReport report = resolveCascade(board);
    EXPECT_EQ(drawBoard(board), drawBoard(expectedAfter));
    EXPECT_EQ(report.sweeps, sweeps);
    EXPECT_EQ(report.explosions, explosions);
    EXPECT_TRUE(settledFor(before, board, mover));
}

} // namespace

// ---------------------------------------------------------------- cascade

struct CascadeCase {
    const char *name;
    Cells before;
    Cells after;
    int sweeps;
    int explosions;
};

TEST(Cascade, WorkedBoardsInEveryColour)
{
    const std::vector<CascadeCase> cases = {
        {"chain along the top row",
         boardFromRows({"4 3 3 . . . . . . .",
                        ". . . . . . . . . .",
                        ". . . . . . . . . .",
                        ". . . . . . . . . .",
                        ". . . . . . . . . ."}),
         boardFromRows({"2 2 1 1 . . . . . .",
                        "1 1 1 . . . . . . .",
                        ". . . . . . . . . .",
                        ". . . . . . . . . .",
                        ". . . . . . . . . ."}),
         2, 3},
        // The square made critical lies behind the sweep, so it waits.
        {"critical behind the sweep",
         boardFromRows({". 3 4 . . . . . . .",
                        ". . . . . . . . . .",
                        ". . . . . . . . . .",
                        ". . . . . . . . . .",
                        ". . . . . . . . . ."}),
         boardFromRows({"1 1 2 1 . . . . . .",
                        ". 1 1 . . . . . . .",
                        ". . . . . . . . . .",
                        ". . . . . . . . . .",
                        ". . . . . . . . . ."}),
         3, 2},
        {"explosion reaching back a row",
         boardFromRows({". . 3 3 . . . . . .",
                        ". . 4 3 . . . . . .",
                        ". . . . . . . . . .",
                        ". . . . . . . . . .",
                        ". . . . . . . . . ."}),
         boardFromRows({". 1 1 1 . . . . . .",
                        ". 1 3 1 1 . . . . .",
                        ". . 1 1 . . . . . .",
                        ". . . . . . . . . .",
                        ". . . . . . . . . ."}),
         3, 3},
        {"block of four",
         boardFromRows({". . . . . . . . . .",
                        ". 4 3 . . . . . . .",
                        ". 3 3 . . . . . . .",
                        ". . . . . . . . . .",
                        ". . . . . . . . . ."}),
         boardFromRows({". 1 1 . . . . . . .",
                        "1 3 1 1 . . . . . .",
                        "1 1 1 . . . . . . .",
                        ". 1 . . . . . . . .",
                        ". . . . . . . . . ."}),
         2, 3},
        // Square 1 is critical too but is reset by square 0 before the
        // sweep reaches it, so only one explosion happens.
        {"waiting critical loses its explosion",
         boardFromRows({"4 4 . . . . . . . .",
                        ". . . . . . . . . .",
                        ". . . . . . . . . .",
                        ". . . . . . . . . .",
                        ". . . . . . . . . ."}),
         boardFromRows({"1 1 . . . . . . . .",
                        "1 . . . . . . . . .",
                        ". . . . . . . . . .",
                        ". . . . . . . . . .",
                        ". . . . . . . . . ."}),
         2, 1},
    };
    for (const CascadeCase &c : cases) {
        for (const Player p : kAllPlayers) {
            SCOPED_TRACE(std::string(c.name) + ", " + std::string(colourName(p)));
            expectCascade(inColour(c.before, p), inColour(c.after, p), c.sweeps, c.explosions, p);
        }
    }
}

TEST(Cascade, BoardWithoutCriticalSquareTakesOneSweepAndStaysUnchanged)
{
    const std::vector<Cells> quiet = {
        Cells{},
        filledWith(3),
        filledWith(15),
        boardFromRows({" 1  2  3  5  6  7  9 10 11 13",
                       "14 15  .  3  7 11 15  .  .  1",
                       " 3  3  3  3  3  3  3  3  3  3",
                       " 7  7  7  7  7 11 11 11 11 11",
                       "15 15 15 15 15  .  .  .  .  ."}),
    };
    for (const Cells &board : quiet) {
        SCOPED_TRACE(drawBoard(board));
        expectCascade(board, board, 1, 0, 1);
    }
}

// A lone critical square on an empty board shows exactly which squares an
// explosion reaches: the edges and corners have fewer neighbours, and the
// last column of one row is not next to the first column of the next.
TEST(Cascade, LoneExplosionReachesExactlyItsNeighbours)
{
    struct Row {
        Square square;
        std::set<Square> reached;  // including the square itself
    };
    const std::vector<Row> rows = {
        {25, {15, 24, 25, 26, 35}},
        {0, {0, 1, 10}},
        {9, {8, 9, 19}},
        {40, {30, 40, 41}},
        {49, {39, 48, 49}},
        {5, {4, 5, 6, 15}},
        {45, {35, 44, 45, 46}},
        {10, {0, 10, 11, 20}},
        {19, {9, 18, 19, 29}},
        {20, {10, 20, 21, 30}},
        {29, {19, 28, 29, 39}},
        {30, {20, 30, 31, 40}},
        {39, {29, 38, 39, 49}},
    };
    for (const Row &row : rows) {
        for (const Player p : kAllPlayers) {
            SCOPED_TRACE("square " + std::to_string(row.square) + ", " + std::string(colourName(p)));
            Cells before{};
            before[row.square] = criticalCode(p);
            Cells after{};
            for (const Square s : row.reached)
                after[s] = oneCounter(p);
            expectCascade(before, after, 2, 1, p);
        }
    }
}

// Every code a neighbour can hold, against every exploding colour: the
// exploding colour's one or two counters gain one; everything else, any
// other colour at any count, an empty square, or a critical square still
// waiting, is left with one counter of the exploding colour. The neighbour
// sits after the exploding square so that a critical one is still waiting.
// Three of the exploding colour is left out: it explodes in turn, which the
// worked boards cover.
TEST(Cascade, NeighbourGainsACounterOrIsTakenOver)
{
    constexpr Square kExploding = 25;
    constexpr Square kNeighbour = 26;
    for (const Player p : kAllPlayers) {
        for (Code before = 0; before <= 16; ++before) {
            if (before == oneCounter(p) + 2)
                continue;
            SCOPED_TRACE(std::string(colourName(p)) + " explodes next to code " + std::to_string(before));
            Cells board{};
            board[kExploding] = criticalCode(p);
            board[kNeighbour] = before;
            const CascadeReport report = resolveCascade(board);
            const bool gains = before == oneCounter(p) || before == oneCounter(p) + 1;
            EXPECT_EQ(board[kNeighbour], gains ? before + 1 : oneCounter(p));
            EXPECT_EQ(report.sweeps, 2);
            EXPECT_EQ(report.explosions, 1);
        }
    }
}

// Every square three counters of the mover and one critical: explosions run
// across the whole board, with squares reset while waiting and chains that
// travel against the sweep.
TEST(Cascade, FullBoardOfThrees)
{
    struct Row {
        Square critical;
        int sweeps;
        int explosions;
        std::vector<std::string_view> after;  // in Red; empty when only the counts are known
    };
    const std::vector<Row> rows = {
        {0, 5, 39,
         {"3 2 3 2 3 2 3 2 3 1",
          "2 3 1 3 3 3 1 3 3 2",
          "3 1 3 2 1 2 3 2 1 2",
          "2 3 1 3 2 3 1 3 3 2",
          "2 2 3 1 2 1 3 2 3 1"}},
        {49, 15, 39, {}},
        {25, 10, 48, {}},
    };
    for (const Row &row : rows) {
        for (const Player p : kAllPlayers) {
            SCOPED_TRACE("critical at " + std::to_string(row.critical) + ", " + std::string(colourName(p)));
            const Cells before = [&] {
                Cells b = inColour(filledWith(3), p);
                b[row.critical] = criticalCode(p);
                return b;
            }();
            Cells board = before;
            const CascadeReport report = resolveCascade(board);
            EXPECT_EQ(report.sweeps, row.sweeps);
            EXPECT_EQ(report.explosions, row.explosions);
            EXPECT_TRUE(settledFor(before, board, p));
            if (!row.after.empty()) {
                const Cells expected = boardFromRows({row.after[0], row.after[1], row.after[2],
                                                      row.after[3], row.after[4]});
                EXPECT_EQ(drawBoard(board), drawBoard(inColour(expected, p)));
            }
        }
    }
}

namespace {

std::uint32_t randomSeed()
{
    // KASKORN_SEED replays a failure printed by an earlier run.
    return seeds::givenOr(20240611u);
}

} // namespace

TEST(Cascade, RandomBoardsSettle)
{
    constexpr int kBoards = 100'000;
    const std::uint32_t seed = randomSeed();
    SCOPED_TRACE(seeds::replayCommand(seed));
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> anyPlayer(1, kColours);
    CascadeReport mostSweeps;
    CascadeReport mostExplosions;
    for (int n = 0; n < kBoards; ++n) {
        const auto mover = static_cast<Player>(anyPlayer(random));
        const Cells before = randomBoard(random, mover);
        Cells board = before;
        const CascadeReport report = resolveCascade(board);
        ASSERT_TRUE(settledFor(before, board, mover)) << "board " << n;
        ASSERT_GE(report.explosions, 1) << "board " << n;
        if (report.sweeps > mostSweeps.sweeps)
            mostSweeps = report;
        if (report.explosions > mostExplosions.explosions)
            mostExplosions = report;
    }
    RecordProperty("mostSweeps", mostSweeps.sweeps);
    RecordProperty("mostExplosions", mostExplosions.explosions);
    std::cout << "longest of " << kBoards << " random cascades: " << mostSweeps.sweeps << " sweeps ("
              << mostSweeps.explosions << " explosions); most explosions " << mostExplosions.explosions
              << " (" << mostExplosions.sweeps << " sweeps)\n";
}

// ---------------------------------------------------------------- a click

// A critical code only exists while a move is resolved, so no click meets
// one; the range check still lets the mover's own critical code through.
TEST(Click, AcceptsEmptyOrTheMoversOwnSquares)
{
    const std::vector<std::pair<Player, std::set<Code>>> accepted = {
        {1, {0, 1, 2, 3, 4}},
        {2, {0, 5, 6, 7, 8}},
        {3, {0, 9, 10, 11, 12}},
        {4, {0, 13, 14, 15, 16}},
    };
    for (const auto &[turn, codes] : accepted) {
        for (Code b = -1; b <= 17; ++b) {
            SCOPED_TRACE("turn " + std::to_string(turn) + ", code " + std::to_string(b));
            EXPECT_EQ(accepts(b, turn), codes.count(b) == 1);
        }
    }
}

TEST(Click, PlacesCountersUpToCritical)
{
    const std::vector<std::pair<Player, std::vector<Code>>> rows = {
        {1, {1, 2, 3, 4}},
        {2, {5, 6, 7, 8}},
        {3, {9, 10, 11, 12}},
        {4, {13, 14, 15, 16}},
    };
    for (const auto &[turn, expected] : rows) {
        SCOPED_TRACE("turn " + std::to_string(turn));
        std::vector<Code> placed;
        Code b = 0;
        for (int click = 0; click < 4; ++click)
            placed.push_back(b = placedCode(b, turn));
        EXPECT_EQ(placed, expected);
        EXPECT_TRUE(isCritical(b));
    }
}

// ---------------------------------------------------------------- turns

TEST(Turns, NextPlayerWrapsAfterTheLast)
{
    struct Row {
        Player turn, players, expected;
    };
    const std::vector<Row> rows = {
        {1, 2, 2}, {2, 2, 1},
        {1, 3, 2}, {2, 3, 3}, {3, 3, 1},
        {1, 4, 2}, {3, 4, 4}, {4, 4, 1},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE("turn " + std::to_string(row.turn) + " of " + std::to_string(row.players));
        EXPECT_EQ(nextPlayer(row.turn, row.players), row.expected);
    }
}

TEST(Turns, NextNotOutSkipsPlayersWhoAreOut)
{
    struct Row {
        Player turn, players;
        std::string_view out;  // players 1 to 4, 'x' for out
        Player expected;
    };
    const std::vector<Row> rows = {
        {1, 2, "----", 2},
        {2, 2, "----", 1},
        {1, 4, "-x--", 3},
        {2, 4, "--xx", 1},
        {4, 4, "x---", 2},
        {4, 4, "xx--", 3},
        // The mover may already be out; the next one in play still follows.
        {2, 3, "-x--", 3},
        // An entry beyond the players in the game is never chosen.
        {3, 3, "x---", 2},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE("turn " + std::to_string(row.turn) + " of " + std::to_string(row.players) + ", out "
                     + std::string(row.out));
        ByPlayer<bool> isOut;
        for (Player p = 1; p <= kColours; ++p)
            isOut[p] = row.out[p - 1] == 'x';
        EXPECT_EQ(nextNotOut(row.turn, row.players, isOut), row.expected);
    }
}

// ---------------------------------------------------------------- board

TEST(Board, TotalsCountCountersOfEachColour)
{
    struct Row {
        const char *name;
        Cells board;
        std::vector<std::int16_t> totals;  // Red, Blue, Yellow, Green
    };
    const std::vector<Row> rows = {
        {"empty", Cells{}, {0, 0, 0, 0}},
        {"every settled code once",
         boardFromRows({" 1  2  3  5  6  7  9 10 11 13",
                        "14 15  .  .  .  .  .  .  .  .",
                        " .  .  .  .  .  .  .  .  .  .",
                        " .  .  .  .  .  .  .  .  .  .",
                        " .  .  .  .  .  .  .  .  .  ."}),
         {6, 6, 6, 6}},
        {"critical codes count for nobody",
         boardFromRows({" 4  8 12 16  .  .  .  .  .  .",
                        " .  .  .  .  .  .  .  .  .  .",
                        " .  .  .  .  .  .  .  .  .  .",
                        " .  .  .  .  .  .  .  .  .  .",
                        " .  .  .  .  .  .  .  .  .  1"}),
         {1, 0, 0, 0}},
        {"full board of Red threes", filledWith(3), {150, 0, 0, 0}},
        {"full board of Green threes", filledWith(15), {0, 0, 0, 150}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const ByPlayer<std::int16_t> totals = countTotals(row.board);
        for (const Player p : kAllPlayers)
            EXPECT_EQ(totals[p], row.totals[p - 1]) << colourName(p);
    }
}

TEST(Board, AnyEmptyFindsAnEmptySquareAnywhere)
{
    struct Row {
        Code fill;
        int emptySquare;  // -1 for none
        bool expected;
    };
    const std::vector<Row> rows = {
        {0, -1, true},
        {3, -1, false},
        {4, -1, false},  // critical is not empty
        {7, 0, true},
        {7, 27, true},
        {7, 49, true},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE("fill " + std::to_string(row.fill) + ", empty " + std::to_string(row.emptySquare));
        Cells board = filledWith(row.fill);
        if (row.emptySquare >= 0)
            board[row.emptySquare] = 0;
        EXPECT_EQ(anyEmpty(board), row.expected);
    }
}

// ---------------------------------------------------------------- pictures

TEST(Pictures, SquarePictureForEveryCode)
{
    const std::vector<std::pair<Code, std::string_view>> rows = {
        {-1, ""},
        {0, ""},
        {1, "\\graphics\\red1.bmp"},
        {2, "\\graphics\\red2.bmp"},
        {3, "\\graphics\\red3.bmp"},
        {4, ""},
        {5, "\\graphics\\blue1.bmp"},
        {6, "\\graphics\\blue2.bmp"},
        {7, "\\graphics\\blue3.bmp"},
        {8, ""},
        {9, "\\graphics\\yellow1.bmp"},
        {10, "\\graphics\\yellow2.bmp"},
        {11, "\\graphics\\yellow3.bmp"},
        {12, ""},
        {13, "\\graphics\\green1.bmp"},
        {14, "\\graphics\\green2.bmp"},
        {15, "\\graphics\\green3.bmp"},
        {16, ""},
        {17, ""},
    };
    for (const auto &[code, picture] : rows)
        EXPECT_EQ(squarePicture(code), picture) << "code " << code;
    EXPECT_EQ(emptySquarePicture(), "\\graphics\\black.bmp");
}

TEST(Pictures, IndicatorAndNameForEachPlayer)
{
    struct Row {
        Player p;
        std::string_view indicator, name;
    };
    const std::vector<Row> rows = {
        {1, "\\graphics\\redbl.bmp", "Red"},
        {2, "\\graphics\\bluebl.bmp", "Blue"},
        {3, "\\graphics\\yellowbl.bmp", "Yellow"},
        {4, "\\graphics\\greenbl.bmp", "Green"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE("player " + std::to_string(row.p));
        EXPECT_EQ(indicatorPicture(row.p), row.indicator);
        EXPECT_EQ(colourName(row.p), row.name);
    }
}
