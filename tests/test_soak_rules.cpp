// Long random play through the rules alone: tens of thousands of whole games
// between biased players, each click checked against what the rules allow,
// and a million random cascades that must all settle.
#include "game/rules/rules.h"
#include "tests/support/BiasedPlayer.h"
#include "tests/support/RandomBoards.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <iostream>
#include <ostream>
#include <random>
#include <string>
#include <vector>

using namespace rules;

namespace {

// One game as the board window plays it, on plain values: the click test,
// the placed counter, the turn advance and the cascade; then the totals, the
// colours cleared off a full board, and the win or the skip of a player out.
class RulesGame {
public:
    explicit RulesGame(Player numPlayers)
        : m_numPlayers(numPlayers)
    {
    }

    const soak::GameState &state() const { return m_state; }

    void click(Square i)
    {
        Code &b = m_state.board[std::size_t(i)];
        if (accepts(b, m_state.turn)) {
            const Code placed = placedCode(b, m_state.turn);
            b = placed;
            m_state.turn = nextPlayer(m_state.turn, m_numPlayers);
            if (isCritical(placed))
                resolveCascade(m_state.board);
        }
        m_state.totals = countTotals(m_state.board);
        const bool hasEmpty = anyEmpty(m_state.board);
        if (!hasEmpty) {
            for (Player p = 1; p <= kColours; ++p) {
                if (m_state.totals[p] == 0)
                    m_state.isOut[p] = true;
            }
        }
        m_state.outCount = 0;
        for (Player p = 1; p <= m_numPlayers; ++p) {
            if (m_state.isOut[p])
                ++m_state.outCount;
        }
        if (!hasEmpty && m_state.outCount != m_numPlayers - 1 && m_state.isOut[m_state.turn])
            m_state.turn = nextNotOut(m_state.turn, m_numPlayers, m_state.isOut);
    }

private:
    Player m_numPlayers;
    soak::GameState m_state;
};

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
                     + " players, SOAK_SEED=" + std::to_string(seed));
        RulesGame game(shard.players);
        soak::BiasedPlayer player(seed, shard.players);
        soak::GameRecord record;
        ASSERT_TRUE(soak::playWholeGame(
            player, shard.players, [&] { return game.state(); }, [&](Square i) { game.click(i); },
            [](const soak::GameState &, const soak::GameState &, Square) { return ::testing::AssertionSuccess(); },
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
    SCOPED_TRACE("SOAK_SEED=" + std::to_string(seed));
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
