// Long random play through the rules alone: tens of thousands of whole games
// between biased players, played by the model, each click checked against
// what the rules allow and every step of the game's rules held to the
// model's; and a million random cascades that must all settle.
#include "game/rules/rules.h"
#include "tests/support/BiasedPlayer.h"
#include "tests/support/GameModel.h"
#include "tests/support/RandomBoards.h"
#include "tests/support/ReplaySeed.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <iostream>
#include <ostream>
#include <random>
#include <string>
#include <vector>

using namespace rules;

namespace {

soak::GameState stateOf(const model::GameModel &game)
{
    return {.board = game.board(), .turn = game.turn(), .isOut = game.isOut(), .outCount = game.outCount(),
            .totals = game.totals()};
}

// The rules' own answers for one click, each held against the model's: the
// refusal, the placed counter, the turn advance, the cascade with its sweeps
// and explosions, the totals, the empty squares and the skip of a player out.
::testing::AssertionResult rulesAgree(const soak::GameState &before, Square i, const model::Click &step,
                                      const model::GameModel &game)
{
    const auto differ = [](const std::string &what) {
        return ::testing::AssertionFailure() << "the rules and the model differ on " << what;
    };
    const Code b = before.board[std::size_t(i)];
    if (accepts(b, before.turn) != step.accepted)
        return differ("accepting code " + std::to_string(b));
    if (step.accepted) {
        if (placedCode(b, before.turn) != step.placed)
            return differ("the code placed on " + std::to_string(b));
        if (nextPlayer(before.turn, game.numPlayers()) != step.advanced)
            return differ("the turn advance");
        Cells board = before.board;
        board[std::size_t(i)] = step.placed;
        const CascadeReport report = isCritical(step.placed) ? resolveCascade(board) : CascadeReport{};
        if (board != game.board())
            return differ("the cascade") << "; the rules give\n"
                                         << boards::drawBoard(board) << "and the model the game below";
        if (report.sweeps != step.cascade.sweeps || report.explosions != step.cascade.explosions)
            return differ("the cascade's length") << ": the rules take " << report.sweeps << " sweeps and "
                                                  << report.explosions << " explosions, the model "
                                                  << step.cascade.sweeps << " and " << step.cascade.explosions;
    }
    if (!(countTotals(game.board()) == game.totals()))
        return differ("the totals");
    if (anyEmpty(game.board()) != game.hasEmpty())
        return differ("whether a square is empty");
    if (game.turn() != step.advanced && nextNotOut(step.advanced, game.numPlayers(), game.isOut()) != game.turn())
        return differ("the player after those out");
    return ::testing::AssertionSuccess();
}

class RulesSoak : public ::testing::TestWithParam<soak::Shard> {};

} // namespace

TEST_P(RulesSoak, WholeGamesEndWithEveryClickWithinTheRules)
{
    const soak::Shard shard = GetParam();
    std::uint32_t replay = 0;
    const bool replaying = soak::replaySeed(replay);
    const int games = replaying ? 1 : shard.games / soak::kScale;
    soak::PlayStatistics statistics;
    for (int g = 0; g < games; ++g) {
        const std::uint32_t seed = replaying ? replay : soak::gameSeed(1, shard.players, shard.firstGame + g);
        SCOPED_TRACE("game " + std::to_string(shard.firstGame + g) + " of " + std::to_string(shard.players)
                     + " players: " + seeds::replayCommand(seed));
        model::GameModel game(shard.players);
        model::Click last;
        soak::BiasedPlayer player(seed, shard.players);
        soak::GameRecord record;
        ASSERT_TRUE(soak::playWholeGame(
            player, shard.players, [&] { return stateOf(game); }, [&](Square i) { last = game.click(i); },
            [&](const soak::GameState &before, const soak::GameState &, Square i) {
                return rulesAgree(before, i, last, game);
            },
            record));
        if (!soak::reportUnfinished(record, seed, shard.players))
            statistics.add(record);
    }
    statistics.report(shard.players);
}

// Blocks of games that CTest runs side by side, each in a process of its own.
INSTANTIATE_TEST_SUITE_P(Games, RulesSoak,
                         ::testing::ValuesIn(soak::shards(3350)),
                         soak::shardName);

// Any mix of codes with one critical square of the mover's colour: every
// cascade settles, and the longest found is reported.
TEST(CascadeSoak, AMillionRandomBoardsSettle)
{
    constexpr int kBoards = 1'000'000;
    std::uint32_t seed = 777'000'001u;
    soak::replaySeed(seed);
    SCOPED_TRACE(seeds::replayCommand(seed));
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> anyPlayer(1, kColours);
    CascadeReport longest;
    int longestBoard = 0;
    for (int n = 0; n < kBoards; ++n) {
        const auto mover = static_cast<Player>(anyPlayer(random));
        const Cells before = boards::randomBoard(random, mover);
        Cells board = before;
        const CascadeReport report = resolveCascade(board);
        ASSERT_TRUE(boards::settledFor(before, board, mover)) << "board " << n;
        ASSERT_GE(report.explosions, 1) << "board " << n;
        if (report.sweeps > longest.sweeps
            || (report.sweeps == longest.sweeps && report.explosions > longest.explosions)) {
            longest = report;
            longestBoard = n;
        }
    }
    RecordProperty("longestSweeps", longest.sweeps);
    RecordProperty("longestExplosions", longest.explosions);
    std::cout << "longest of " << kBoards << " random cascades (board " << longestBoard << "): "
              << longest.sweeps << " sweeps, " << longest.explosions << " explosions\n";
}
