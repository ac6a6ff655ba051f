// The rules of play over the fifty cell codes: the click test, the counter a
// click places, the cascade of explosions that follows, the turn order, the
// totals, and the picture and colour names that go with each code. Plain
// C++ with no window or Qt type, so the tests and the benchmark run it bare.
#include "game/rules/rules.h"

namespace rules {

namespace {

// One counter arriving from an explosion of colour p. A square holding one
// to three counters of p gains it, three turning critical; anything else,
// whatever it held, is taken over with a single counter. That includes a
// critical square of p still waiting for its turn in the sweep: it is reset,
// and its explosion never happens.
void receiveCounter(Code &c, Player p)
{
    const Code critical = criticalCode(p);
    if (c > critical - 4 && c < critical)
        ++c;
    else
        c = oneCounter(p);
}

// The square keeps one counter and throws one to each neighbour that exists,
// up, left, right, down. The board does not wrap: the first and last columns
// of neighbouring rows are not adjacent.
void explode(Cells &board, int i, Player p)
{
    board[i] = oneCounter(p);
    if (i >= kColumns)
        receiveCounter(board[i - kColumns], p);
    if (i % kColumns != 0)
        receiveCounter(board[i - 1], p);
    if (i % kColumns != kColumns - 1)
        receiveCounter(board[i + 1], p);
    if (i < kSquares - kColumns)
        receiveCounter(board[i + kColumns], p);
}

} // namespace

CascadeReport resolveCascade(Cells &board)
{
    CascadeReport report;
    bool sweepAgain = true;
    bool exploded = false;
    while (sweepAgain) {
        ++report.sweeps;
        // Squares change under the sweep, so each colour's test reads the
        // square afresh; a square changed behind the sweep waits for the next.
        for (int i = 0; i < kSquares; ++i) {
            for (Player p = 1; p <= kColours; ++p) {
                if (board[i] == criticalCode(p)) {
                    explode(board, i, p);
                    exploded = true;
                    ++report.explosions;
                }
            }
        }
        if (!exploded)
            sweepAgain = false;
        else
            exploded = false;
    }
    return report;
}

bool accepts(Code b, Player turn)
{
    const int first = 4 * turn - 3;
    const int last = 4 * turn;
    return (b >= first || b == 0) && b <= last;
}

Code placedCode(Code b, Player turn)
{
    return b == 0 ? oneCounter(turn) : static_cast<Code>(b + 1);
}

Player nextPlayer(Player turn, Player numPlayers)
{
    return turn < numPlayers ? static_cast<Player>(turn + 1) : Player(1);
}

Player nextNotOut(Player turn, Player numPlayers, const ByPlayer<bool> &isOut)
{
    for (Player p = nextPlayer(turn, numPlayers); p != turn; p = nextPlayer(p, numPlayers)) {
        if (!isOut[p])
            return p;
    }
    // Reached only if nobody else is in play, which the caller rules out;
    // stopping at turn keeps the loop from running forever.
    return turn;
}

ByPlayer<std::int16_t> countTotals(const Cells &board)
{
    ByPlayer<std::int16_t> totals;
    // The bounds are strict so that a critical code, which only exists while
    // a move is resolved, is counted for nobody.
    for (const Code c : board) {
        if (c < 4)
            totals[1] += c;
        if (c > 4 && c < 8)
            totals[2] += static_cast<Code>(c - 4);
        if (c > 8 && c < 12)
            totals[3] += static_cast<Code>(c - 8);
        if (c > 12 && c < 16)
            totals[4] += static_cast<Code>(c - 12);
    }
    return totals;
}

bool anyEmpty(const Cells &board)
{
    for (const Code c : board) {
        if (c == 0)
            return true;
    }
    return false;
}

std::string_view squarePicture(Code c)
{
    switch (c) {
    case 1: return "\\graphics\\red1.bmp";
    case 2: return "\\graphics\\red2.bmp";
    case 3: return "\\graphics\\red3.bmp";
    case 5: return "\\graphics\\blue1.bmp";
    case 6: return "\\graphics\\blue2.bmp";
    case 7: return "\\graphics\\blue3.bmp";
    case 9: return "\\graphics\\yellow1.bmp";
    case 10: return "\\graphics\\yellow2.bmp";
    case 11: return "\\graphics\\yellow3.bmp";
    case 13: return "\\graphics\\green1.bmp";
    case 14: return "\\graphics\\green2.bmp";
    case 15: return "\\graphics\\green3.bmp";
    default: return {};
    }
}

std::string_view emptySquarePicture()
{
    return "\\graphics\\black.bmp";
}

std::string_view indicatorPicture(Player p)
{
    switch (p) {
    case 1: return "\\graphics\\redbl.bmp";
    case 2: return "\\graphics\\bluebl.bmp";
    case 3: return "\\graphics\\yellowbl.bmp";
    case 4: return "\\graphics\\greenbl.bmp";
    default: return {};
    }
}

std::string_view colourName(Player p)
{
    switch (p) {
    case 1: return "Red";
    case 2: return "Blue";
    case 3: return "Yellow";
    case 4: return "Green";
    default: return {};
    }
}

} // namespace rules
