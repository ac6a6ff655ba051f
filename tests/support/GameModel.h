// The game as the tests read it from the rules, on plain values: the refusal,
// the placed counter and the turn advance, the cascade by sweeps, the totals,
// the colours cleared off a full board, and the win or the skip of a player
// who is out. It takes the game's types but none of its rules functions, so
// a test that holds the game to this model holds it to a second, separate
// reading of the same rules.
#pragma once

#include "game/rules/rules.h"

#include <cstdint>
#include <optional>

namespace model {

// How long a cascade took.
struct Cascade {
    int sweeps = 0;
    int explosions = 0;
};

// Resolves every explosion on `board`, sweep after sweep in square order,
// every change made in place, until a sweep finds none.
Cascade cascade(rules::Cells &board);

// What one click did, step by step, for tests that hold the game's own steps
// against the model's.
struct Click {
    bool accepted = false;
    rules::Code placed = 0;      // the clicked square's code once the counter is on, critical if it fired
    rules::Player advanced = 0;  // Turn after the advance, or as it was on a refusal; before any skip
    Cascade cascade;             // nothing when no square became critical
};

class GameModel {
public:
    // A new game: an empty board and Red to move.
    explicit GameModel(rules::Player numPlayers);

    // One click on square `i`, refused or accepted, with all that follows it.
    Click click(rules::Square i);

    const rules::Cells &board() const { return m_board; }
    rules::Player numPlayers() const { return m_numPlayers; }
    rules::Player turn() const { return m_turn; }
    const rules::ByPlayer<std::int16_t> &totals() const { return m_totals; }
    bool hasEmpty() const { return m_hasEmpty; }
    const rules::ByPlayer<bool> &isOut() const { return m_isOut; }
    std::int16_t outCount() const { return m_outCount; }
    // The colour whose win message is up, from the winning click on.
    std::optional<rules::Player> winner() const { return m_winner; }

private:
    void doScore();
    void checkOut();
    void announceWinner();
    void skipPlayersOut();

    rules::Cells m_board{};
    rules::Player m_numPlayers;
    rules::Player m_turn = 1;
    rules::ByPlayer<std::int16_t> m_totals{};
    bool m_hasEmpty = true;
    rules::ByPlayer<bool> m_isOut{};
    std::int16_t m_outCount = 0;
    std::optional<rules::Player> m_winner;
};

} // namespace model
