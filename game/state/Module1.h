// The shared game state: one board, whose turn it is, the totals and who is
// out, and the phase of the flashing labels. Every window reads and writes
// it directly, under the names the game has always used for it.
#pragma once

#include "game/rules/rules.h"
#include "toolkit/FilePath.h"

#include <cstdint>

namespace Module1 {

inline rules::Cells Board{};             // a cell code per square index
inline std::int16_t NumPlayers = 0;      // 1 until the players button is first clicked, then 2 to 4
inline rules::Player Turn = 0;           // the player to move
inline toolkit::FilePath GamePath;       // the current directory at start-up
inline bool HasEmpty = false;            // some square is empty
inline std::int16_t RedScore = 0;
inline std::int16_t BlueScore = 0;
inline std::int16_t YellowScore = 0;
inline std::int16_t GreenScore = 0;
inline rules::ByPlayer<bool> IsOut{};    // once true, true for the rest of the process
inline std::int16_t OutCount = 0;        // players in play marked out
inline std::int16_t FlashStep = 0;       // 0 before the first tick, then 1 to 4

} // namespace Module1
