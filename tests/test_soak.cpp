// Long random play on the real board window: hundreds of whole games between
// biased players, every click made with the mouse on a square, and after each
// one the board, the pictures, the totals, the indicator and the message
// window checked against what the rules allow.
#include "GameDriver.h"
#include "game/state/Module1.h"
#include "game/frmBoard.h"
#include "game/frmInfo.h"
#include "game/pictures.h"
#include "tests/support/BiasedPlayer.h"
#include "tests/support/ReplaySeed.h"

#include <QtGlobal>

#include <gtest/gtest.h>

#include <cstdint>
#include <iostream>
#include <ostream>
#include <string>

using namespace rules;
using toolkit::form;

namespace {

soak::GameState readGame()
{
    using namespace Module1;
    return {.board = Board, .turn = Turn, .isOut = IsOut, .outCount = OutCount,
            .totals = [] {
                ByPlayer<std::int16_t> totals;
                totals[1] = RedScore;
                totals[2] = BlueScore;
                totals[3] = YellowScore;
                totals[4] = GreenScore;
                return totals;
            }()};
}

using driver::MessageWindow;

// A process plays many games, but the game has no way back to a new game
// once the board window is up. Between games the test puts back by hand the
// values that the start window's load gives a new game, and the message
// window's OK state; the number of players stays that of the process.
void newGame()
{
    using namespace Module1;
    frmBoard &board = form<frmBoard>();
    Turn = 1;
    board.picTurn.setPicture(LoadGamePicture(indicatorPicture(1)));
    Board.fill(0);
    for (int i = 0; i < kSquares; ++i)
        board.Grid[i].setPicture(LoadGamePicture(emptySquarePicture()));
    IsOut.fill(false);
    OutCount = 0;
    for (toolkit::Label *total : {&board.lblRedScore, &board.lblBlueScore, &board.lblYellowScore, &board.lblGreenScore})
        total->setCaption(QStringLiteral("0"));
    frmInfo &info = form<frmInfo>();
    info.picOK.setVisible(true);
    info.picQuit.setVisible(false);
    info.Hide();
}

// What a player sees after a click: every square the picture of its code,
// the indicator that of the player to move, each total its counters or "Out",
// and the message window as the click leaves it.
class WhatThePlayerSees {
public:
    explicit WhatThePlayerSees(Player numPlayers)
        : m_numPlayers(numPlayers)
        , m_message(driver::messageWindow())
    {
    }

    ::testing::AssertionResult operator()(const soak::GameState &before, const soak::GameState &after, Square clicked)
    {
        frmBoard &board = form<frmBoard>();
        if (Module1::HasEmpty == soak::isFull(after.board))
            return ::testing::AssertionFailure() << "HasEmpty is wrong";
        for (int i = 0; i < kSquares; ++i) {
            if (driver::squareShows(i) != driver::pictureOfCode(after.board[i]))
                return ::testing::AssertionFailure()
                       << "square " << i << " shows " << driver::squareShows(i).toStdString();
        }
        if (board.picTurn.picture().source() != driver::gamePicture(indicatorPicture(after.turn)))
            return ::testing::AssertionFailure()
                   << "the indicator shows " << board.picTurn.picture().source().toStdString();
        const toolkit::Label *totals[] = {&board.lblRedScore, &board.lblBlueScore, &board.lblYellowScore,
                                          &board.lblGreenScore};
        for (Player p = 1; p <= kColours; ++p) {
            const QString expected = after.isOut[p] ? QStringLiteral("Out") : QString::number(after.totals[p]);
            if (totals[p - 1]->caption() != expected)
                return ::testing::AssertionFailure() << colourName(p) << " total reads "
                                                     << totals[p - 1]->caption().toStdString();
        }

        const MessageWindow message = driver::messageWindow();
        MessageWindow expected = m_message;
        if (soak::isWon(after, m_numPlayers)) {
            Player alone = 1;
            while (after.isOut[alone])
                ++alone;
            expected = {QString::fromLatin1(colourName(alone)) + QStringLiteral(" Wins!"), true, false, true};
        } else if (soak::refuses(before, clicked, m_numPlayers)) {
            expected = {QStringLiteral("Not Your Colour"), true, true, false};
        }
        if (!(message == expected))
            return ::testing::AssertionFailure() << message << ", expected " << expected;
        m_message = message;
        return ::testing::AssertionSuccess();
    }

private:
    Player m_numPlayers;
    MessageWindow m_message;
};

class WindowSoak : public ::testing::TestWithParam<soak::Shard> {};

} // namespace

TEST_P(WindowSoak, WholeGamesOnTheBoardWindow)
{
    const soak::Shard shard = GetParam();
    std::uint32_t replay = 0;
    const bool replaying = soak::replaySeed(replay);
    const int games = replaying ? 1 : shard.games / soak::kScale;
    driver::startProgram();
    driver::startGame(shard.players);
    ASSERT_EQ(Module1::NumPlayers, shard.players);
    soak::PlayStatistics statistics;
    for (int g = 0; g < games; ++g) {
        const std::uint32_t seed = replaying ? replay : soak::gameSeed(2, shard.players, shard.firstGame + g);
        SCOPED_TRACE("game " + std::to_string(shard.firstGame + g) + " of " + std::to_string(shard.players)
                     + " players: " + seeds::replayCommand(seed));
        if (g > 0)
            newGame();
        soak::BiasedPlayer player(seed, shard.players);
        soak::GameRecord record;
        ASSERT_TRUE(soak::playWholeGame(player, shard.players, readGame, driver::clickSquare,
                                        WhatThePlayerSees(shard.players), record));
        if (!soak::reportUnfinished(record, seed, shard.players))
            statistics.add(record);
    }
    statistics.report(shard.players);
}

// Blocks of games that CTest runs side by side, each in a process of its own.
INSTANTIATE_TEST_SUITE_P(Games, WindowSoak,
                         ::testing::ValuesIn(soak::shards(50)),
                         soak::shardName);
