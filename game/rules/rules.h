// The rules of play as plain functions over the fifty cell codes: what a
// click is allowed to do, what it places, how a cascade of explosions
// settles, and how the totals and the turn order follow from the board.
// Nothing here knows a window; the board window calls these on the shared
// game state and puts the results on its controls.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace rules {

using Code = std::int16_t;    // a square's cell code, 0 to 16
using Player = std::int16_t;  // 1 Red, 2 Blue, 3 Yellow, 4 Green
using Square = std::int16_t;  // 0 to 49, row = index / 10, column = index % 10

inline constexpr int kColumns = 10;
inline constexpr int kRows = 5;
inline constexpr int kSquares = kColumns * kRows;
inline constexpr Player kColours = 4;

using Cells = std::array<Code, kSquares>;

// Values kept per player number, indexed 1 to 4 as the game counts its
// players. An index outside 1 to 4 is a programming error and ends the
// program through std::array::at.
template <class T>
class ByPlayer {
public:
    T &operator[](Player p) { return m_values.at(static_cast<std::size_t>(p - 1)); }
    const T &operator[](Player p) const { return m_values.at(static_cast<std::size_t>(p - 1)); }
    void fill(const T &value) { m_values.fill(value); }
    bool operator==(const ByPlayer &) const = default;

private:
    std::array<T, kColours> m_values{};
};

// One counter of player p, and the critical code that a fourth counter makes.
constexpr Code oneCounter(Player p) { return static_cast<Code>(4 * (p - 1) + 1); }
constexpr Code criticalCode(Player p) { return static_cast<Code>(4 * p); }
constexpr bool isCritical(Code c) { return c == 4 || c == 8 || c == 12 || c == 16; }

// What a cascade did, for tests and measurements; the game ignores it.
struct CascadeReport {
    int sweeps = 0;
    int explosions = 0;
};

// Resolves every explosion on the board, sweep after sweep in square order,
// until a sweep has none. Updates are made in place during the sweep.
CascadeReport resolveCascade(Cells &board);

// The refusal test: an empty square, or one of the mover's colour.
bool accepts(Code b, Player turn);

// The code an accepted click leaves on the square: one more counter, and on
// a square of three the mover's critical code.
Code placedCode(Code b, Player turn);

// The player after `turn`, wrapping after `numPlayers` to 1.
Player nextPlayer(Player turn, Player numPlayers);

// The next player after `turn` in turn order whose IsOut entry is false.
// Only called while two or more players in play are not out.
Player nextNotOut(Player turn, Player numPlayers, const ByPlayer<bool> &isOut);

// Counters of each colour on the board; critical codes count for nobody.
ByPlayer<std::int16_t> countTotals(const Cells &board);

// True when some square is empty.
bool anyEmpty(const Cells &board);

// The literal appended to GamePath for a square's picture, such as
// "\graphics\red2.bmp", or an empty view for codes that have no picture of
// their own (0 and the critical codes).
std::string_view squarePicture(Code c);

// "\graphics\black.bmp"
std::string_view emptySquarePicture();

// "\graphics\redbl.bmp" and the others, by player number.
std::string_view indicatorPicture(Player p);

// "Red", "Blue", "Yellow", "Green".
std::string_view colourName(Player p);

} // namespace rules
