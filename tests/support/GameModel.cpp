// The model's move, written straight from the rules of play: each step in
// the order a click takes it, with the cell codes worked out here rather than
// asked of the game.
#include "GameModel.h"

#include <cstddef>

using rules::Cells;
using rules::Code;
using rules::Player;
using rules::Square;

namespace model {

namespace {

Code oneCounterOf(Player p)
{
    return Code(4 * (p - 1) + 1);
}

Code criticalOf(Player p)
{
    return Code(4 * p);
}

// A counter of colour p lands on a neighbour: one to three of p's counters
// gain one; an empty square, any other colour, and a critical square of p
// still waiting for its turn are all left with a single counter of p.
void receive(Code &c, Player p)
{
    if (c > 4 * (p - 1) && c < 4 * p)
        c = Code(c + 1);
    else
        c = oneCounterOf(p);
}

void explode(Cells &board, int i, Player p)
{
    board[std::size_t(i)] = oneCounterOf(p);
    const int column = i % 10;
    if (i > 9)
        receive(board[std::size_t(i - 10)], p);
    if (column != 0)
        receive(board[std::size_t(i - 1)], p);
    if (column != 9)
        receive(board[std::size_t(i + 1)], p);
    if (i < 40)
        receive(board[std::size_t(i + 10)], p);
}

} // namespace

Cascade cascade(Cells &board)
{
    Cascade done;
    bool sweepAgain = true;
    while (sweepAgain) {
        ++done.sweeps;
        bool exploded = false;
        for (int i = 0; i < rules::kSquares; ++i) {
            // Four separate tests, each reading the square afresh: once a
            // square has exploded it holds one counter and no later test
            // matches it in this sweep.
            for (Player p = 1; p <= rules::kColours; ++p) {
                if (board[std::size_t(i)] == criticalOf(p)) {
                    explode(board, i, p);
                    exploded = true;
                    ++done.explosions;
                }
            }
        }
        sweepAgain = exploded;
    }
    return done;
}

GameModel::GameModel(Player numPlayers)
    : m_numPlayers(numPlayers)
{
}

Click GameModel::click(Square i)
{
    Click step;
    Code &b = m_board.at(std::size_t(i));
    const Player t = m_turn;
    step.accepted = (b >= 4 * t - 3 || b == 0) && b <= 4 * t;
    if (step.accepted) {
        b = b == 0 ? oneCounterOf(t) : Code(b + 1);
        step.placed = b;
        m_turn = m_turn < m_numPlayers ? Player(m_turn + 1) : Player(1);
        if (b == criticalOf(t))
            step.cascade = cascade(m_board);
    }
    step.advanced = m_turn;

    doScore();
    checkOut();
    if (!m_hasEmpty) {
        if (m_outCount == m_numPlayers - 1)
            announceWinner();
        else if (m_isOut[m_turn])
            skipPlayersOut();
    }
    return step;
}

// Strict bounds, so that an empty square adds nothing to Red and a critical
// code would count for nobody.
void GameModel::doScore()
{
    int red = 0;
    int blue = 0;
    int yellow = 0;
    int green = 0;
    for (const Code c : m_board) {
        if (c < 4)
            red += c;
        if (c > 4 && c < 8)
            blue += c - 4;
        if (c > 8 && c < 12)
            yellow += c - 8;
        if (c > 12 && c < 16)
            green += c - 12;
    }
    m_totals[1] = std::int16_t(red);
    m_totals[2] = std::int16_t(blue);
    m_totals[3] = std::int16_t(yellow);
    m_totals[4] = std::int16_t(green);
}

// Colours not in play are tested too: on a full board they hold nothing and
// are out, but only players in play are counted.
void GameModel::checkOut()
{
    m_hasEmpty = false;
    for (const Code c : m_board) {
        if (c == 0)
            m_hasEmpty = true;
    }
    if (!m_hasEmpty) {
        for (Player p = 1; p <= rules::kColours; ++p) {
            if (m_totals[p] == 0)
                m_isOut[p] = true;
        }
    }
    m_outCount = 0;
    for (Player p = 1; p <= m_numPlayers; ++p) {
        if (m_isOut[p])
            ++m_outCount;
    }
}

// Every colour not out puts up its message; when the game is won that is
// exactly one.
void GameModel::announceWinner()
{
    for (Player p = 1; p <= rules::kColours; ++p) {
        if (!m_isOut[p])
            m_winner = p;
    }
}

// The next player in turn order who is not out. Two players or more are in
// play here, so one is found within a round; the bound keeps a fault from
// looping for ever.
void GameModel::skipPlayersOut()
{
    Player p = m_turn;
    for (int tried = 0; tried < m_numPlayers; ++tried) {
        p = p < m_numPlayers ? Player(p + 1) : Player(1);
        if (!m_isOut[p]) {
            m_turn = p;
            return;
        }
    }
}

} // namespace model
