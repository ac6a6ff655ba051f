// Whole games on the real board window, from the first click to the win and
// a few clicks beyond, for two, three and four players. The players are
// seeded and biased so that a game ends in a few hundred clicks: the mover
// fires the square of three that leaves them the most squares, otherwise
// mostly adds to a square of their own or takes an empty one, and about one
// click in five lands on another colour and must be refused. After every
// click the window is held against a model of the game played with the
// rules alone, and every square and the indicator must show their pictures.
#include "GameDriver.h"
#include "game/state/Module1.h"
#include "game/frmBoard.h"
#include "game/frmInfo.h"
#include "tests/rules_fixture.h"
#include "tests/support/GameModel.h"
#include "tests/support/ReplaySeed.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <random>
#include <string>
#include <tuple>
#include <vector>

using namespace rules;
using toolkit::form;

namespace {

// Long enough for any game these players play; a game still going after it
// is a fault.
constexpr int kClickLimit = 3000;
constexpr int kClicksAfterWin = 3;
constexpr int kGamesPerPlayerCount = 6;

bool holds(Code c, Player p)
{
    return c >= oneCounter(p) && c <= oneCounter(p) + 2;
}

int squaresHeld(const Cells &board, Player p)
{
    int held = 0;
    for (const Code c : board)
        held += holds(c, p) ? 1 : 0;
    return held;
}

// What a total label must read: the colour's counters, or "Out".
QString totalCaption(const model::GameModel &game, Player p)
{
    return game.isOut()[p] ? QStringLiteral("Out") : QString::number(game.totals()[p]);
}

class BiasedPlayers {
public:
    explicit BiasedPlayers(std::uint32_t seed)
        : m_random(seed)
    {
    }

    Square choose(const model::GameModel &game)
    {
        std::vector<Square> threes, own, empty, others;
        for (Square i = 0; i < kSquares; ++i) {
            const Code c = game.board()[std::size_t(i)];
            if (c == 0)
                empty.push_back(i);
            else if (!holds(c, game.turn()))
                others.push_back(i);
            else if (c == oneCounter(game.turn()) + 2)
                threes.push_back(i);
            else
                own.push_back(i);
        }
        if (!others.empty() && chance(0.2))
            return pick(others);
        if (!threes.empty())
            return strongestFire(game, threes);
        if (!own.empty() && (empty.empty() || chance(0.7)))
            return pick(own);
        if (!empty.empty())
            return pick(empty);
        return pick(others);
    }

    Square anySquare() { return Square(std::uniform_int_distribution<int>(0, kSquares - 1)(m_random)); }

private:
    // Random firing rarely ends a game; the fire that takes the most
    // squares does, within a few hundred clicks.
    Square strongestFire(const model::GameModel &game, const std::vector<Square> &threes)
    {
        Square best = threes.front();
        int bestHeld = -1;
        for (const Square i : threes) {
            // The fire as the model plays it, on a copy of the game.
            model::GameModel trial = game;
            trial.click(i);
            const int held = squaresHeld(trial.board(), game.turn());
            if (held > bestHeld) {
                best = i;
                bestHeld = held;
            }
        }
        return best;
    }

    bool chance(double p) { return std::bernoulli_distribution(p)(m_random); }

    Square pick(const std::vector<Square> &squares)
    {
        return squares[std::uniform_int_distribution<std::size_t>(0, squares.size() - 1)(m_random)];
    }

    std::mt19937 m_random;
};

// KASKORN_SEED replays the game of a seed that a failure printed.
std::uint32_t seedFor(int players, int game)
{
    return seeds::givenOr(std::uint32_t(20'000 + 100 * players + game));
}

// What the window shows and holds against the model.
::testing::AssertionResult windowMatches(const model::GameModel &game, bool refused)
{
    if (Module1::Board != game.board())
        return ::testing::AssertionFailure() << "the board is\n"
                                             << boards::drawBoard(Module1::Board) << "where the rules give\n"
                                             << boards::drawBoard(game.board());
    if (Module1::Turn != game.turn())
        return ::testing::AssertionFailure() << "Turn is " << Module1::Turn << " where the rules give " << game.turn();
    if (::testing::AssertionResult shows = driver::boardShowsGame(); !shows)
        return shows;
    frmBoard &board = form<frmBoard>();
    const std::array<toolkit::Label *, 4> labels = {&board.lblRedScore, &board.lblBlueScore, &board.lblYellowScore,
                                                    &board.lblGreenScore};
    for (Player p = 1; p <= kColours; ++p) {
        if (labels[std::size_t(p - 1)]->caption() != totalCaption(game, p))
            return ::testing::AssertionFailure() << rules::colourName(p) << " total reads "
                                                 << labels[std::size_t(p - 1)]->caption().toStdString()
                                                 << " where the rules give " << totalCaption(game, p).toStdString();
    }
    if (Module1::OutCount != game.outCount())
        return ::testing::AssertionFailure() << "OutCount is " << Module1::OutCount;
    frmInfo *info = driver::messageWindowIfCreated();
    if (game.winner()) {
        const QString text = QString::fromLatin1(colourName(*game.winner())) + QStringLiteral(" Wins!");
        if (!info || !info->isVisible() || info->lblInfo.caption() != text || !info->picOK.isHidden()
            || info->picQuit.isHidden())
            return ::testing::AssertionFailure() << "the message window does not announce " << text.toStdString()
                                                 << " with the quit button alone";
    } else if (refused) {
        if (!info || !info->isVisible() || info->lblInfo.caption() != QStringLiteral("Not Your Colour"))
            return ::testing::AssertionFailure() << "the refusal is not shown";
    }
    return ::testing::AssertionSuccess();
}

class WholeGame : public ::testing::TestWithParam<std::tuple<int, int>> {};

TEST_P(WholeGame, playsToTheWinWithEveryPictureRight)
{
    const auto [players, game] = GetParam();
    const std::uint32_t seed = seedFor(players, game);
    SCOPED_TRACE("seed " + std::to_string(seed) + " (" + seeds::replayCommand(seed) + " replays it)");

    driver::startProgram();
    driver::startGame(players);
    model::GameModel model(static_cast<Player>(players));
    BiasedPlayers chooser(seed);

    int clicks = 0;
    while (!model.winner() && clicks < kClickLimit) {
        const Square square = chooser.choose(model);
        const bool accepted = model.click(square).accepted;
        driver::clickSquare(square);
        ++clicks;
        ASSERT_TRUE(windowMatches(model, !accepted)) << "after click " << clicks << " on square " << square;
    }
    ASSERT_TRUE(model.winner()) << "no win after " << clicks << " clicks";
    EXPECT_EQ(Module1::Turn, nextPlayer(*model.winner(), Player(players)));

    for (int n = 0; n < kClicksAfterWin; ++n) {
        const Square square = chooser.anySquare();
        ASSERT_FALSE(model.click(square).accepted);
        driver::clickSquare(square);
        ASSERT_TRUE(windowMatches(model, true)) << "after the click on square " << square << " after the win";
    }
}

INSTANTIATE_TEST_SUITE_P(Players, WholeGame,
                         ::testing::Combine(::testing::Values(2, 3, 4), ::testing::Range(0, kGamesPerPlayerCount)),
                         [](const ::testing::TestParamInfo<std::tuple<int, int>> &info) {
                             return std::to_string(std::get<0>(info.param)) + "players_game"
                                    + std::to_string(std::get<1>(info.param));
                         });

} // namespace
